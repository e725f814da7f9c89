// The width limit in front of every way a script compiles source at run time
// (eval, the function constructors, a script text): a source wider than the
// program setting is a RangeError naming the limit, one within it compiles
// and runs as it did, and the guarded constructors still are what scripts
// take them for.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/sourcewidthlimit.h>

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// list(n): the text of n ones separated by commas; roads: each way to compile
// an expression. A function's body is one list inside its own.
const char* prelude = R"(
var list = function (n) { return new Array(n).fill("1").join(","); };
var roads = [
    function (e) { return eval(e); },
    function (e) { return (0, eval)(e); },
    function (e) { return Function("return " + e)(); },
    function (e) { return new Function("return " + e)(); },
    function (e) { return (() => 0).constructor("return " + e)(); },
    function (e) { return Object.getPrototypeOf(function* () {}).constructor("return " + e)().next().value; },
    function (e) { return Reflect.construct(Function, ["return " + e])(); },
];
var each = function (body) {
    return roads.map(function (road) {
        try { return String(road(body)); } catch (e) { return e.name + ": " + e.message; }
    }).join(" ");
};
)";

class ScriptSourceGuardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings settings;
        settings.setValue(kelo::backend::maxSourceWidthSettingKey, 50);
        settings.sync();
        engine = std::make_unique<MainScriptEngine>(false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 });
    }

    void TearDown() override
    {
        QSettings settings;
        settings.remove(kelo::backend::maxSourceWidthSettingKey);
        settings.sync();
    }

    ScriptResult run(const std::string& body)
    {
        return runText(*engine, "t", QString::fromStdString(std::string("(function () {") + prelude + body + "})()"));
    }

    std::unique_ptr<MainScriptEngine> engine;
};

TEST_F(ScriptSourceGuardsTest, TheSettingLimitsEveryRoadAndWhatItLetsThroughRunsAsBefore)
{
    const auto refused = [](const std::string& compiler, int width) {
        return "RangeError: " + compiler + ": a source " + std::to_string(width)
            + " items wide, more than the limit of 50 (program setting script/max_source_width)";
    };
    const auto all = [&](int width) {
        return refused("eval", width) + " " + refused("eval", width) + " " + refused("Function", width + 1) + " "
            + refused("Function", width + 1) + " " + refused("Function", width + 1) + " "
            + refused("GeneratorFunction", width + 1) + " " + refused("Function", width + 1);
    };
    struct Case {
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "return each('[' + list(51) + '].length');", all(51) },
        { "return each('[' + list(50) + '].length');",
            "50 50 " + refused("Function", 51) + " " + refused("Function", 51) + " " + refused("Function", 51) + " "
                + refused("GeneratorFunction", 51) + " " + refused("Function", 51) },
        { "return each('[' + list(49) + '].length');", "49 49 49 49 49 49 49" },
        { "return each('Array.of(' + list(49) + ').length');", "49 49 49 49 49 49 49" },
        { "return each('`' + '${1}'.repeat(49) + '`.length');", "49 49 49 49 49 49 49" },
        // The parameters of the function made are measured with its body.
        { "try { new Function(list(51).replace(/1/g, 'p'), 'return 1'); } catch (e) { return e.message; }",
            "Function: a source 51 items wide, more than the limit of 50 (program setting script/max_source_width)" },
        { "return new Function('a', 'b', 'return a + b')(2, 3) + Function('a, b', 'return a * b')(2, 3);", "11" },
        // Each argument is read once, as the constructor reads it.
        { "var n = 0; var p = { toString: function () { ++n; return 'a'; }, valueOf: function () { return 'v'; } }; "
          "return new Function(p, 'return a')(7) + ' ' + n;",
            "7 1" },
        // eval of no string gives it back; every eval is one of the global scope.
        { "var x = 'local'; return [eval(5), eval(), typeof eval({}), eval('typeof x')].join();",
            "5,,object,undefined" },
        { "return [Function('x', 'return x')(1), typeof Function('return this')()].join();", "1,object" },
        // The constructors are still what scripts take them for.
        { "var G = Object.getPrototypeOf(function* () {}).constructor; "
          "return [(function () {}) instanceof Function, (() => 0).constructor === Function, "
          "Function.prototype.constructor === Function, Object.getPrototypeOf(G) === Function.prototype, "
          "new G('yield 1') instanceof G, G.prototype.constructor === G, Function.name, Function.length, eval.name, "
          "eval.length, typeof Function, ({}) instanceof Function].join();",
            "true,true,true,true,true,true,Function,1,eval,1,function,false" },
        { "class Made extends Function {} var m = new Made('return 4'); "
          "return [m(), m instanceof Made, m instanceof Function].join();",
            "4,true,true" },
        { "return [[function () { return new eval('1'); }], [function () { return Function(Symbol()); }], "
          "[function () { return Function('{'); }], [function () { return eval('{'); }]].map(function (f) { "
          "try { f[0](); return 'made'; } catch (e) { return e.name; } }).join();",
            "TypeError,TypeError,SyntaxError,SyntaxError" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), c.expected);
    }
}

TEST_F(ScriptSourceGuardsTest, AScriptTextTooWideIsRefusedBeforeItCompiles)
{
    const QString wide = QStringLiteral("[") + QString(QStringLiteral("1,")).repeated(50) + QStringLiteral("1].length");
    const ScriptResult refused = runText(*engine, "t", wide);
    EXPECT_EQ(refused.type, ScriptResult::Type::Error);
    EXPECT_EQ(refused.error.toStdString(),
        "RangeError: The script: a source 51 items wide, more than the limit of 50 (program setting "
        "script/max_source_width)");
    const ScriptResult fits = runText(
        *engine, "t", QStringLiteral("[") + QString(QStringLiteral("1,")).repeated(49) + QStringLiteral("1].length"));
    EXPECT_EQ(fits.returnValue.toInt(), 50) << fits.error.toStdString();
}

} // namespace
