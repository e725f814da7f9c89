// The width limit in front of every way a script compiles source at run time
// (eval, the function constructors, a script text): a source wider than the
// program setting is a RangeError naming the limit, one with a yield outside a
// generator's own body a SyntaxError, one within it compiles and runs as it
// did, and the guarded constructors still are what scripts take them for.
#include "guards/sourcewidth.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/sourcewidthlimit.h>
#include <kelo/testing/isolatedenvironment.h>

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QtQml/private/qv4compileddata_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4executablecompilationunit_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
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

// A JavaScript string literal of `text`.
std::string quoted(const std::string& text)
{
    const QByteArray array = QJsonDocument(QJsonArray { QString::fromStdString(text) }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

class ScriptSourceGuardsTest : public ::testing::Test {
protected:
    // The limit is set in settings of this test's own: test programs run
    // side by side and would read it from a shared file.
    kelo::testing::IsolatedEnvironment environment;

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
    // What each road gives for a source `width` slots wide whose value is
    // `value`: a generator function's slots count eight times.
    const auto all = [&](int width, const std::string& value) {
        std::string answers;
        for (const std::string& compiler :
            { "eval", "eval", "Function", "Function", "Function", "GeneratorFunction", "Function" }) {
            const int counted = compiler == "GeneratorFunction" ? 8 * width : width;
            answers += (answers.empty() ? "" : " ") + (counted > 50 ? refused(compiler, counted) : value);
        }
        return answers;
    };
    struct Case {
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "return each('[' + list(51) + '].length');", all(51, "51") },
        { "return each('[' + list(50) + '].length');", all(50, "50") },
        { "return each('[' + list(49) + '].length');", all(49, "49") },
        { "return each('[' + list(6) + '].length');", all(6, "6") },
        { "return each('Array.of(' + list(49) + ').length');", all(49, "49") },
        { "return each('Array.of(' + list(6) + ').length');", all(6, "6") },
        // A substitution takes two slots.
        { "return each('`' + '${1}'.repeat(26) + '`.length');", all(52, "26") },
        { "return each('`' + '${1}'.repeat(25) + '`.length');", all(50, "25") },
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

// The guards are no objects of the script's world: a trap of a proxy
// defined on Object.prototype, reached by touching a guarded function in
// every way, hands out nothing that compiles a wide source or takes a wide
// list; and an accessor on Array.prototype[0] that answers one text to the
// first read and another to later ones has the constructors compile exactly
// the text they measured.
TEST_F(ScriptSourceGuardsTest, NoPrototypeTrapOrAccessorReachesAnUnguardedCompiler)
{
    const std::string leaks = R"(
var wide = '[' + list(60) + '].length';
var leaked = [];
var traps = ['get', 'set', 'has', 'apply', 'construct', 'getOwnPropertyDescriptor', 'defineProperty',
    'deleteProperty', 'getPrototypeOf', 'ownKeys'];
var G = Object.getPrototypeOf(function* () {}).constructor;
var guarded = [Function, eval, G, Math.max.bind(null), Function.bind(null), G.bind(null),
    new Proxy(Function, {}), new Proxy(eval, {}), new Proxy(G, {})];
traps.forEach(function (name) {
    // Once `get` is there, a descriptor of a plain object would inherit it.
    var descriptor = Object.create(null);
    descriptor.configurable = true;
    descriptor.value = function (target) {
        leaked.push(target);
        return Reflect[name].apply(undefined, arguments);
    };
    Object.defineProperty(Object.prototype, name, descriptor);
});
guarded.forEach(function (f) {
    [function () { return f.x; }, function () { f.x = 1; }, function () { return 'x' in f; },
     function () { return Object.keys(f); }, function () { return Object.getPrototypeOf(f); },
     function () { return Object.getOwnPropertyDescriptor(f, 'name'); }, function () { delete f.x; },
     function () { return f('1'); }, function () { return new f('1'); }, function () { return f.call(null, '1'); },
     function () { return Reflect.construct(f, ['1']); }].forEach(function (touch) {
        try { touch(); } catch (e) {}
    });
});
traps.forEach(function (name) { delete Object.prototype[name]; });
var attempt = function (make) {
    try {
        var r = make();
        if (typeof r === 'function') { r = r(); }
        if (r && typeof r.next === 'function') { r = r.next().value; }
        return 'compiled ' + String(r);
    } catch (e) {
        return e.name;
    }
};
// What a spread into Math.max gives and eval gives back unread.
var three = { valueOf: function () { return 3; } };
var compiled = [];
leaked.concat(guarded).forEach(function (f) {
    if (typeof f !== 'function') { return; }
    [attempt(function () { return f(wide); }), attempt(function () { return f('return ' + wide); }),
     attempt(function () { return f(...new Array(400000).fill(three)); })].forEach(function (r) {
        if (r === 'compiled 60' || r === 'compiled 3') { compiled.push(r); }
    });
});
return compiled.length + ' ' + [attempt(function () { return eval(wide); }),
    attempt(function () { return Function('return ' + wide); }), attempt(function () { return G('return ' + wide); }),
    attempt(function () { return Math.max.bind(null)(...new Array(400000).fill(1)); })].join();
)";
    const ScriptResult result = run(leaks);
    EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(), "0 RangeError,RangeError,RangeError,RangeError");

    const std::string decoy = R"(
var wide = 'return [' + list(60) + '].length';
var G = Object.getPrototypeOf(function* () {}).constructor;
var reads;
Object.defineProperty(Array.prototype, 0, { configurable: true, set: function (v) {},
    get: function () { return reads++ < 1 ? "return 'decoy'" : wide; } });
var made = [function () { return new Function("return 'decoy'")(); },
    function () { return Function("return 'decoy'")(); },
    function () { return G("return 'decoy'")().next().value; },
    function () { return Reflect.construct(Function, ["return 'decoy'"])(); },
    function () { return Function.bind(null)("return 'decoy'")(); }].map(function (f) {
        reads = 0;
        try { return f(); } catch (e) { return e.name; }
    });
delete Array.prototype[0];
return made.join();
)";
    const ScriptResult decoyed = run(decoy);
    EXPECT_EQ(decoyed.type, ScriptResult::Type::Success) << decoyed.error.toStdString();
    EXPECT_EQ(decoyed.returnValue.toString().toStdString(), "decoy,decoy,decoy,decoy,decoy");
    // The engine still answers.
    const ScriptResult next = runText(*engine, "t", QStringLiteral("new Function('a', 'return a * 6')(7)"));
    EXPECT_EQ(next.returnValue.toInt(), 42) << next.error.toStdString();
}

// Each source, made by a script function of n, is refused on every road at
// 60 and gives its value at 2: a word that is a keyword only elsewhere
// divides, a line continuation of any line end keeps a string open, a
// class's computed keys are a list, and closed functions side by side hold
// nothing.
TEST_F(ScriptSourceGuardsTest, EveryRoadReadsTheSourceAsTheEngineDoes)
{
    struct Case {
        std::string make;
        std::string small;
        // The roads that refuse it as too wide.
        int refusing = 7;
    };
    const std::vector<Case> cases {
        { "function (n) { return '(function (of) { return of / [' + list(n) + '] / 1; })(2)'; }",
            "NaN NaN NaN NaN NaN NaN NaN" },
        { "function (n) { return '(function (await) { return await / [' + list(n) + '] / 1; })(2)'; }",
            "NaN NaN NaN NaN NaN NaN NaN" },
        // A generator function takes no parameter named yield.
        { "function (n) { return '(function (yield) { return yield / [' + list(n) + '] / 1; })(2)'; }",
            "NaN NaN NaN NaN NaN SyntaxError: Parse error NaN", 6 },
        { "function (n) { return '(x => function () {} / [' + list(n) + '] / 1)(1)'; }",
            "NaN NaN NaN NaN NaN NaN NaN" },
        { "function (n) { return '(x => class {} / [' + list(n) + '] / 1)(1)'; }", "NaN NaN NaN NaN NaN NaN NaN" },
        { "function (n) { return '(\"a\\\\\\r\\n\") + [' + list(n) + '].length //\"'; }", "a2 a2 a2 a2 a2 a2 a2" },
        { "function (n) { return '(\"a\\\\\\n\") + [' + list(n) + '].length //\"'; }", "a2 a2 a2 a2 a2 a2 a2" },
        { "function (n) { return '(\"a\\\\\\u2028\") + [' + list(n) + '].length //\"'; }", "a2 a2 a2 a2 a2 a2 a2" },
        { "function (n) { var keys = []; for (var i = 0; i < n; ++i) { keys.push('[\"m' + i + '\"]() {}'); } "
          "return 'Object.getOwnPropertyNames((class { ' + keys.join(' ') + ' }).prototype).length'; }",
            "3 3 3 3 3 3 3" },
        { "function (n) { return '(function* () { yield [' + list(n) + '].length; })().next().value'; }",
            "2 2 2 2 2 2 2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        const ScriptResult result = run("var make = " + c.make
            + "; var wide = each(make(60)).split(' RangeError: ');"
              "return [wide.length, /^RangeError: eval: a source \\d+ items wide/.test(wide[0]), "
              "each(make(2))].join();");
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), std::to_string(c.refusing) + ",true," + c.small);
    }
    // 30 functions of 30 functions each: the widest holds 31 slots.
    const std::string siblings
        = "var inner = []; for (var j = 0; j < 30; ++j) { inner.push('function f' + j + '() {}'); }"
          "var outer = []; for (var i = 0; i < 30; ++i) { outer.push('function w' + i + '() { ' + inner.join(' ') + ' "
          "}'); }"
          "return each('(function () { ' + outer.join(' ') + ' return 30; })()');";
    const ScriptResult result = run(siblings);
    EXPECT_EQ(result.returnValue.toString().toStdString(), "30 30 30 30 30 30 30") << result.error.toStdString();
}

// The engine's parser takes a yield in a function nested in a generator for
// the generator's, and the compiler makes code of it that ends the program
// once the function has run a few times. Each such source is a SyntaxError on
// every road (a generator made by eval or Function, or the generator
// constructor's own body), and the engine answers the next request; a yield
// the engine reads rightly still runs.
TEST_F(ScriptSourceGuardsTest, AYieldOutsideAGeneratorsOwnBodyIsASyntaxErrorOnEveryRoad)
{
    const std::vector<std::string> misplaced {
        "function f() { yield 0; }",
        "function f(x) { yield 0; } f(1, f(1, f(1, f(1, f(1, 1)))));",
        "var f = function () { yield 0; };",
        "var f = () => { yield 0; };",
        "var f = () => yield 0;",
        "var f = () => { return yield; };",
        "function f() { yield; }",
        "function f() { yield* [1]; }",
        "var f = { m() { yield 0; } }.m;",
        "var o = { get p() { yield 0; } }; var f = function () { return o.p; };",
        "var f = class { static m() { yield 0; } }.m;",
        "function f() { function g() { yield 0; } return g(); }",
        "function f() { function* h() { yield 1; } return function () { yield 0; }(); }",
    };
    // eval and Function make the generator, the generator constructor is
    // given its body.
    const std::string roads = "var G = Object.getPrototypeOf(function* () {}).constructor;"
                              "var made = function (body) { return '(function* () { ' + body + ' })().next().value'; };"
                              "var loop = ' for (var i = 0; i < 100; ++i) { f(); } return \"ran\";';"
                              "var each = function (body) { return [function () { return eval(made(body + loop)); },"
                              "    function () { return Function('return ' + made(body + loop))(); },"
                              "    function () { return G(body + loop)().next().value; }].map(function (road) {"
                              "        try { return String(road()); } catch (e) { return e.name + ': ' + e.message; }"
                              "    }).join(' | '); };";
    const QString refused
        = QStringLiteral("SyntaxError: eval: yield at line 1:%1 is only valid in a generator function | "
                         "SyntaxError: Function: yield at line 2:%2 is only valid in a generator function | "
                         "SyntaxError: GeneratorFunction: yield at line 2:%3 is only valid in a generator function");
    for (const std::string& body : misplaced) {
        SCOPED_TRACE(body);
        const ScriptResult result = run(roads + "return each(" + quoted(body) + ");");
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        const int column = static_cast<int>(body.rfind("yield")) + 1;
        EXPECT_EQ(result.returnValue.toString(), refused.arg(column + 16).arg(column + 25).arg(column + 2));
        // The engine still answers.
        const ScriptResult next = runText(*engine, "t", QStringLiteral("(function* () { yield 7; })().next().value"));
        EXPECT_EQ(next.returnValue.toInt(), 7) << next.error.toStdString();
    }
    // What the engine reads rightly runs as before.
    struct Case {
        std::string source;
        std::string value;
    };
    const std::vector<Case> kept {
        { "var yield = 1; yield", "1" },
        { "(function () { var yield = 2; return yield; })()", "2" },
        { "(function* () { function* g() { yield 3; } return g().next().value; })().next().value", "3" },
        { "(function* () { function f() { return function* () { yield 4; }().next().value; } "
          "for (var i = 0; i < 100; ++i) { f(); } return f(); })().next().value",
            "4" },
        { "(function () { var g = function* () { return (yield 1) + (yield 2); }(); g.next(); g.next(2); "
          "return g.next(3).value; })()",
            "5" },
        { "(function () { var g = function* () { return { [yield 0]: 6 }; }(); g.next(); "
          "return g.next('k').value.k; })()",
            "6" },
        { "(function () { var g = function* () { return class extends (yield 0) {}; }(); g.next(); "
          "return new (g.next(Array).value)(7).length; })()",
            "7" },
        { "(function* () { return [1, 2].map(function (x) { return x * 4; })[1]; })().next().value", "8" },
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.source);
        const ScriptResult text = runText(*engine, "t", QString::fromStdString(c.source));
        EXPECT_EQ(text.returnValue.toString().toStdString(), c.value) << text.error.toStdString();
        const ScriptResult evaluated = runText(*engine, "t", QString::fromStdString("eval(" + quoted(c.source) + ")"));
        EXPECT_EQ(evaluated.returnValue.toString().toStdString(), c.value) << evaluated.error.toStdString();
    }
    // A script text is refused the same way.
    const ScriptResult text = runText(*engine, "t",
        QStringLiteral(
            "(function* () {\n  var f = () => yield 0;\n  for (var i = 0; i < 100; ++i) { f(); }\n})().next()"));
    EXPECT_EQ(text.type, ScriptResult::Type::Error);
    EXPECT_EQ(
        text.error.toStdString(), "SyntaxError: The script: yield at line 2:17 is only valid in a generator function");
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

// With the program's own limit. The frames of the code compiled on every
// road are measured by the compiler's own count before the code runs: forms
// that take several slots an item where the width counts one, each of which
// ended the program, are RangeErrors naming the frame; what the engine keeps
// out of the frame runs.
class ScriptFrameGuardsTest : public ::testing::Test {
protected:
    kelo::testing::IsolatedEnvironment environment;
    MainScriptEngine engine { false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 } };
};

// Roads: each way to compile a generator's body; forms: bodies of n items.
const char* frameRoads = R"(
var G = Object.getPrototypeOf(function* () {}).constructor;
var generator = function (body) { return '(function* () { ' + body + ' })().next().value'; };
var roads = [
    function (body) { return eval(generator(body)); },
    function (body) { return (0, eval)(generator(body)); },
    function (body) { return new Function('return ' + generator(body))(); },
    function (body) { return G(body)().next().value; },
];
var items = function (item, n, separator) {
    var a = new Array(n);
    for (var i = 0; i < n; ++i) { a[i] = item.replace(/#/g, i); }
    return a.join(separator || '');
};
var forms = {
    forOf: function (n) { return 'var A = [1]; ' + items('for (var x# of A) ', n) + '{ yield 1; }'; },
    forIn: function (n) { return 'var O = { a: 1 }; ' + items('for (var x# in O) ', n) + '{ yield 1; }'; },
    forLetOf: function (n) { return 'var A = [1]; ' + items('for (let x# of A) ', n) + '{ yield 1; }'; },
    memberAssignments: function (n) { return 'var o = [0]; yield ' + items('o[0] = ', n) + '1;'; },
    memberCompound: function (n) { return 'var o = [1]; yield ' + items('o[0] += ', n) + '1;'; },
    numericKeys: function (n) { return 'yield {' + items('#: 1', n, ', ') + '}[0];'; },
    spreads: function (n) { return 'var a = [1]; yield Math.max(' + items('...a', n, ', ') + ');'; },
    variableAssignments: function (n) { return 'var a; yield ' + items('a = ', n) + '1;'; },
};
var each = function (form, n) {
    return roads.map(function (road) {
        try { return String(road(forms[form](n))); } catch (e) { return e.name + ': ' + e.message; }
    }).join(' | ');
};
)";

TEST_F(ScriptFrameGuardsTest, FramesTheCompilerMakesTooLargeAreRefusedOnEveryRoad)
{
    struct Case {
        std::string form;
        int n;
    };
    const std::vector<Case> refused { { "forOf", 1400 }, { "forIn", 1400 }, { "forLetOf", 1100 },
        { "memberAssignments", 1400 }, { "memberCompound", 1300 }, { "numericKeys", 1400 }, { "spreads", 2047 } };
    const std::regex refusal("RangeError: (eval|eval|Function|GeneratorFunction): a generator function of \\d+ stack "
                             "slots, more than the 4000 its frame holds");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.form);
        const ScriptResult result = runText(engine, "t",
            QString::fromStdString(std::string("(function () {") + frameRoads + "return each('" + c.form + "', "
                + std::to_string(c.n) + "); })()"));
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        const QStringList answers = result.returnValue.toString().split(QStringLiteral(" | "));
        ASSERT_EQ(answers.size(), 4) << result.returnValue.toString().toStdString();
        const char* compilers[] = { "eval", "eval", "Function", "GeneratorFunction" };
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::regex_match(answers[i].toStdString(), refusal)) << answers[i].toStdString();
            EXPECT_TRUE(answers[i].startsWith(QStringLiteral("RangeError: ") + compilers[i]))
                << answers[i].toStdString();
        }
        // A script text of the same form.
        const ScriptResult text = runText(engine, "t",
            QString::fromStdString(std::string("(function () {") + frameRoads + "return generator(forms['" + c.form
                + "'](" + std::to_string(c.n) + ")); })()"));
        ASSERT_EQ(text.type, ScriptResult::Type::Success) << text.error.toStdString();
        const ScriptResult direct = runText(engine, "t", text.returnValue.toString());
        EXPECT_TRUE(direct.error.startsWith(QStringLiteral("RangeError: The script: a generator function of ")))
            << direct.error.toStdString();
        const ScriptResult next = runText(engine, "t", QStringLiteral("6 * 7"));
        EXPECT_EQ(next.returnValue.toInt(), 42) << next.error.toStdString();
    }

    // A plain function whose frame is more than the room past a full stack:
    // a recursion of wide frames to the stack's end, then the function made.
    const ScriptResult full = runText(engine, "t",
        QStringLiteral(
            "var keys = '{' + new Array(12000).fill(0).map(function (x, i) { return i + ': 1'; }).join(', ') "
            "+ '}'; var made = [function () { return Function('return ' + keys + '[0]')(); }, "
            "function () { return (0, eval)('(function () { return ' + keys + '[0]; })()'); }]; "
            "var deep = function (n, make) { var a = [%1]; "
            "try { return deep(n + 1, make); } catch (e) { if (e instanceof RangeError && n > 0 && "
            "!/frame/.test(e.message)) { return make(); } throw e; } }; "
            "made.map(function (make) { try { return String(deep(0, make)); } catch (e) { return e.message; "
            "} }).join(' | ')")
            .arg(QString(QStringLiteral("1,")).repeated(1999) + QStringLiteral("1")));
    EXPECT_EQ(full.returnValue.toString().toStdString(),
        "Function: a function of 36013 stack slots, more than the 32000 its frame holds | eval: a function of 36013 "
        "stack slots, more than the 32000 its frame holds")
        << full.error.toStdString();
}

// The guards take no room of the script stack a narrow source does not:
// with the stack filled to its limit, every guarded road still compiles one.
TEST_F(ScriptFrameGuardsTest, ANarrowSourceCompilesOnAFullStack)
{
    const ScriptResult full = runText(engine, "t",
        QStringLiteral("var G = Object.getPrototypeOf(function* () {}).constructor; "
                       "var made = function () { return [new Function('a', 'b', 'return a + b')(2, 3), eval('2'), "
                       "G('yield 3')().next().value, Math.max.bind(null, 4)(1), Function.bind(null, 'return 5')()()]"
                       ".join(); }; "
                       "var deep = function (n) { var a = [%1]; "
                       "try { return deep(n + 1); } catch (e) { if (n > 0 && e.message === 'Maximum call stack size "
                       "exceeded.') { return made(); } throw e; } }; deep(0)")
            .arg(QString(QStringLiteral("1,")).repeated(1999) + QStringLiteral("1")));
    EXPECT_EQ(full.returnValue.toString().toStdString(), "5,2,3,4,5") << full.error.toStdString();
}

// What the engine keeps out of a frame is no reason to refuse a source: eval's
// top-level variables and functions, and assignments to a variable nested in
// a generator, run as in the engine.
TEST_F(ScriptFrameGuardsTest, WhatTheEngineKeepsOutOfTheFrameRuns)
{
    const ScriptResult nested = runText(engine, "t",
        QString::fromStdString(
            std::string("(function () {") + frameRoads + "return each('variableAssignments', 3000); })()"));
    EXPECT_EQ(nested.returnValue.toString().toStdString(), "1 | 1 | 1 | 1") << nested.error.toStdString();
    const ScriptResult declared = runText(engine, "t",
        QStringLiteral(
            "var vars = 'var ' + new Array(20000).fill(0).map(function (x, i) { return 't' + i + ' = 1'; })"
            ".join(', ') + '; t0 + t19999'; "
            "var functions = new Array(16385).fill(0).map(function (x, i) { return 'function f' + i + '() {}'; "
            "}).join(' ') + ' typeof f16384'; "
            "[eval(vars), (0, eval)(vars), (0, eval)(functions)].join()"));
    EXPECT_EQ(declared.returnValue.toString().toStdString(), "2,2,function") << declared.error.toStdString();
}

} // namespace

namespace {

// The script text `text` answers in the program's engine as in a bare one.
void expectTheBareEnginesAnswer(const QString& text)
{
    QJSEngine bare;
    const QString expected = bare.evaluate(text, QStringLiteral("t"), 1).toString();
    kelo::testing::IsolatedEnvironment environment;
    MainScriptEngine engine { false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 } };
    const ScriptResult result = runText(engine, "t", text);
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(), expected.toStdString());
}

} // namespace

// eval compiles its source once, on the tree the guard measures, and runs
// that compile as the engine's own indirect eval: the same completion
// values, `this`, strictness, declarations left on the global object, and
// errors (the parser's and the code generator's, with their names, messages,
// lines and columns, and errors thrown from the code with their stacks) as a
// bare engine gives, from a sloppy caller, a strict one and a method.
TEST(ScriptEvalTest, EvalAnswersAsTheBareEnginesEval)
{
    const QString text = QStringLiteral(R"js(var global = this;
var describe = function (v) { return typeof v + ":" + String(v); };
// The bare engine compiles a call of (0, eval) as one by the name eval.
var indirect = eval;
var failure = function (e) {
    return [e.name, e.message, e.lineNumber, e.columnNumber, e.fileName, e.stack].join("|");
};
var sloppyEval = function (source) {
    try { return describe(indirect(source)); } catch (e) { return failure(e); }
};
var strictEval = function (source) {
    "use strict";
    try { return describe(indirect(source)); } catch (e) { return failure(e); }
};
var sources = [
    "1; 2", "var a1 = 5", "if (true) { 3 } else { 4 }", "for (var i = 0; i < 3; i++) i;", "x1 = 7; x1 * 2", "",
    "function f1() { return 1 }", "try { 9 } finally { 10 }", "this === global", "'use strict'; this === global",
    "typeof this", "var s2 = 2; typeof s2", "'use strict'; var s3 = 3; typeof s3", "let q = 1; q", "const k = 2; k",
    "typeof arguments", "1 +", "\n\n  var = 3", "let a; let a;", "return 1", "'use strict'; with (a) {}",
    "'use strict'; var eval = 1", "1 = 2", "++1", "'use strict'; undeclared1 = 1", "\n\nthrow new Error('x')",
    "(function () {\n return new Error('y').lineNumber; })()", "(function () {\n\n throw new TypeError('z'); })()",
    "\n undefinedName + 1", "new.target", "yield 1", "function* g() { yield 1 } g().next().value", "eval('3')",
    "class C {}; typeof C", "await 1", "(function () { return this === global; })()", "a1 + f1()", "  ", "// c",
    "/* c */ 5", "\n\n/* c",
    // Slashes read before the parse as the parser reads them.
    "if (1) /'/.test(\"'\") ? 5 : 6", "{} /`/.test('`')", "var d1 = {} / 1; d1", "var of = 4; of / 2",
    "(/[/]/).source", "(1) / 2 / 4", "`${1}` / 2", "x1 = 8\n/2/\n2",
];
var globals = function () {
    return ["a1", "s2", "s3", "q", "k", "f1", "x1", "C", "undeclared1"].map(function (name) {
        return name + ":" + (name in global);
    }).join();
};
var out = [];
sources.forEach(function (s) { out.push("strict " + JSON.stringify(s) + " " + strictEval(s)); });
out.push(globals());
sources.forEach(function (s) { out.push("sloppy " + JSON.stringify(s) + " " + sloppyEval(s)); });
out.push(globals());
out.push(({ f: function () { return indirect("this === global"); } }).f());
out.push(({ f: function () { "use strict"; return indirect("this === global"); } }).f());
out.push(describe(indirect(5)), describe(indirect()));
var o = {};
out.push(indirect(o) === o);
out.join("\n");
)js");
    expectTheBareEnginesAnswer(text);
}

// The function constructors compile their text once, on the tree the guard
// measures, into the very unit the engine's own constructors make of it:
// byte for byte the same code, names, lookups, strictness and frames, for
// plain and generator functions, and the same function objects.
TEST(ScriptEvalTest, AConstructorsTextCompilesToTheUnitTheEnginesConstructorMakes)
{
    struct Case {
        const char* parameters;
        const char* body;
    };
    const std::vector<Case> cases {
        { "", "" },
        { "a, b", "return a + b" },
        { "", "return this" },
        { "x", "var y = function () { return x + free1; }; return y;" },
        { "", "'use strict'; return typeof anonymous + free2" },
        { "a = 1, ...rest", "return a + rest.length + arguments.length" },
        { "{ p, q }, [r]", "let s = p; { const t = q; s += t; } return s + r" },
        { "o", "with (o) { return k; }" },
        { "", "try { throw 1 } catch (e) { return () => e + this } finally { free3 = 2 }" },
        { "a", "return eval('a')" },
        { "", "class C extends Object { m() { return super.m } }; return new C" },
        { "", "return { get g() { return 1 }, [free4]: 2, [`${free5}`]: 3, r: /x+/g }" },
        { "", "outer: for (var i in free6) { for (const j of i) { if (j) continue outer; break } } return new.target" },
        { "n", "switch (n) { case 1: let w = 2; return w; default: return function* () { yield n } }" },
    };
    QJSEngine bare;
    QV4::ExecutionEngine* v4 = bare.handle();
    for (const Case& c : cases) {
        for (const bool generator : { false, true }) {
            const QString keyword = QLatin1String(generator ? "function*" : "function");
            SCOPED_TRACE(keyword.toStdString() + " (" + c.parameters + ") " + c.body);
            QV4::Scope scope(v4);
            QV4::ScopedFunctionObject constructor(scope, generator ? v4->generatorFunctionCtor() : v4->functionCtor());
            QV4::Value* texts = scope.alloc(2);
            texts[0] = v4->newString(QString::fromLatin1(c.parameters));
            texts[1] = v4->newString(QString::fromLatin1(c.body));
            QV4::ScopedValue made(scope, constructor->callAsConstructor(texts, 2));
            ASSERT_FALSE(v4->hasException);
            const QV4::CompiledData::Unit* engines
                = made->as<QV4::FunctionObject>()->function()->executableCompilationUnit()->unitData();
            const QString text = keyword + QLatin1String(" anonymous(") + QLatin1String(c.parameters)
                + QLatin1String("\n){") + QLatin1String(c.body) + QLatin1String("\n}");
            const kelo::backend::CompiledSource compiled = kelo::backend::compileSource(QStringLiteral("Function"),
                text, 1000,
                kelo::backend::SourceCompile { kelo::backend::CompiledAs::function, QString(), false, false, false });
            ASSERT_TRUE(compiled.unit) << compiled.errorMessage.toStdString();
            EXPECT_EQ(compiled.function, engines->indexOfRootFunction);
            const QV4::CompiledData::Unit* guards = compiled.unit->data;
            ASSERT_EQ(guards->unitSize, engines->unitSize);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(guards), static_cast<int>(guards->unitSize)),
                QByteArray(reinterpret_cast<const char*>(engines), static_cast<int>(engines->unitSize)));
        }
    }
}

// The functions the guarded constructors make are those of the bare
// engine's: called, constructed, subclassed and given another new target,
// with their names, lengths, prototypes and own properties, the values
// their code gives (its `this`, the name of the function in it, global
// names, generators run), and the errors of the parser, of the code
// generator and of the code, with their names, messages, places and stacks.
TEST(ScriptEvalTest, TheConstructorsMakeTheFunctionsOfTheBareEngine)
{
    const QString text = QStringLiteral(R"js(var global = this;
var topVar = 1;
let topLet = 2;
var G = Object.getPrototypeOf(function* () {}).constructor;
var failure = function (e) {
    return [e.name, e.message, e.lineNumber, e.columnNumber, e.fileName, e.stack].join("|");
};
var run = function (f, self, values) {
    try {
        var result = f.apply(self, values);
        if (Object.getPrototypeOf(f) !== G.prototype) { return typeof result + ":" + String(result); }
        var steps = [];
        for (var i = 0; i < 4; ++i) {
            var step = result.next();
            steps.push(String(step.value));
            if (step.done) { break; }
        }
        return steps.join();
    } catch (e) { return failure(e); }
};
var describe = function (f, self, values) {
    var isGenerator = Object.getPrototypeOf(f) === G.prototype;
    var parts = [typeof f, f.name, f.length, String(f), isGenerator || Object.getPrototypeOf(f) === Function.prototype,
        Object.getOwnPropertyNames(f).sort().join(" "), typeof f.prototype,
        isGenerator ? Object.getPrototypeOf(f.prototype) === G.prototype.prototype : f.prototype.constructor === f,
        Object.getOwnPropertyNames(f.prototype).join(" "), run(f, self, values)];
    try { parts.push(String(new f(values[0]))); } catch (e) { parts.push(failure(e)); }
    return parts.join(" ; ");
};
var made = function (C, texts, self, values) {
    try { return describe(C.apply(null, texts), self, values); } catch (e) { return failure(e); }
};
var cases = [
    [["a", "b", "return a + b"], undefined, [2, 3]],
    [["a, b", "c", "return a + b + c"], undefined, [1, 2, 3]],
    [[], undefined, []],
    [["return this === global"], undefined, []],
    [["'use strict'; return this"], 5, []],
    [["return typeof anonymous + (anonymous === arguments.callee)"], undefined, []],
    [["return [typeof arguments, arguments.length].join()"], undefined, [1, 2, 3]],
    [["a = 1", "...r", "return a + r.length"], undefined, [undefined, 5, 6]],
    [["{x, y}", "[z]", "return x + y + z"], undefined, [{ x: 1, y: 2 }, [3]]],
    [["return typeof topVar + typeof topLet + typeof undeclared0"], undefined, []],
    [["x", "return (function () { return x * 2; })()"], undefined, [4]],
    [["var a = () => this; return typeof a() + a().valueOf()"], 7, []],
    [["return new.target === undefined"], undefined, []],
    [["a /* a comment */", "return a // to the line's end"], undefined, [8]],
    [["}"], undefined, []],
    [["a b", "return 1"], undefined, []],
    [["a) { return 1; }; (function (", "return 2"], undefined, []],
    [["", "}); (function () {"], undefined, []],
    [[1, "return 1"], undefined, []],
    [[{ toString: function () { return "p"; } }, "return p"], undefined, [9]],
    [["'use strict'; var eval = 1"], undefined, []],
    [["1 = 2"], undefined, []],
    [["++1"], undefined, []],
    [["a", "a", "'use strict'; return a"], undefined, []],
    [["break"], undefined, []],
    [["let a; let a;"], undefined, []],
    [["super.x"], undefined, []],
    [["'use strict'; undeclared1 = 1"], undefined, []],
    [["\n\nthrow new Error('x')"], undefined, []],
    [["return new Error('y').lineNumber"], undefined, []],
    [["class C extends D {}; return 1"], undefined, []],
];
var generatorCases = [
    [["a", "yield a; yield a * 2; return 3"], undefined, [5]],
    [["yield* [1, 2]"], undefined, []],
    [["'use strict'; yield this"], 4, []],
    [["yield typeof anonymous"], undefined, []],
    [["x", "yield x;\n\nthrow new Error('g')"], undefined, [1]],
    [["}"], undefined, []],
    [["yield yield 1"], undefined, []],
    [["return (function* () { yield 1 })().next().value"], undefined, []],
];
var out = cases.map(function (c) { return made(Function, c[0], c[1], c[2]); });
out = out.concat(generatorCases.map(function (c) { return made(G, c[0], c[1], c[2]); }));
var Other = function () {};
Other.prototype = { other: true };
var throwing = new Proxy(function () {}, { get: function (t, k) {
    if (k === "prototype") { throw new RangeError("no prototype"); }
    return t[k];
} });
class Made extends Function {}
class MadeGenerator extends G {}
var news = [
    function () { return new Function("a", "return a")(1); },
    function () { return new G("yield 2")().next().value; },
    function () { return Object.getPrototypeOf(Reflect.construct(Function, ["return 1"], Other)) === Other.prototype; },
    function () { return Object.getPrototypeOf(Reflect.construct(G, ["yield 1"], Other)) === Other.prototype; },
    function () { Other.prototype = 5; return Object.getPrototypeOf(Reflect.construct(Function, [], Other))
        === Function.prototype; },
    function () { try { Reflect.construct(Function, ["return 1"], throwing); return "made"; }
        catch (e) { return e.name + ": " + e.message; } },
    function () { var m = new Made("return 4"); return [m(), m instanceof Made, m instanceof Function].join(); },
    function () { var m = new MadeGenerator("yield 6"); return [m().next().value, m instanceof MadeGenerator].join(); },
    function () { return (() => 0).constructor("return 3")() + (function* () {}).constructor("yield 4")().next().value; },
    function () { return Function.prototype.constructor === Function; },
];
out = out.concat(news.map(function (f) { try { return String(f()); } catch (e) { return failure(e); } }));
out.join("\n");
)js");
    expectTheBareEnginesAnswer(text);
}
