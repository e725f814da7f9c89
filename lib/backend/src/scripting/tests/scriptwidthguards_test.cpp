// The engine's steps that keep a stack slot per element under wide values:
// JSON.parse and spread calls refuse what the script stack cannot hold with a
// RangeError instead of writing past it, and give what they gave for every
// value that fits.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// wide(n): an array of n numbers 0, 1, 2, …; text(n): the JSON text of n ones.
const char* prelude = R"(
var wide = function (n) { var a = new Array(n); for (var i = 0; i < n; ++i) { a[i] = i; } return a; };
var text = function (n) { return "[" + new Array(n).fill("1").join(",") + "]"; };
var count = function* (n) { for (var i = 0; i < n; ++i) { yield i; } };
)";

class ScriptWidthGuardsTest : public ::testing::Test {
protected:
    ScriptResult run(const std::string& body)
    {
        return runText(engine, "t", QString::fromStdString(std::string("(function () {") + prelude + body + "})()"));
    }

    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
};

TEST_F(ScriptWidthGuardsTest, ValuesWiderThanTheStackAreRangeErrors)
{
    const std::string parse = "RangeError: JSON.parse: a text with ";
    const std::string spread = "RangeError: A spread of more than ";
    struct Case {
        std::string body;
        std::string error;
    };
    const std::vector<Case> cases {
        { "return JSON.parse(text(600000)).length;", parse },
        { "return JSON.parse('[' + text(600000) + ']').length;", parse },
        // Arrays of the path count together.
        { "return JSON.parse('[' + text(300000).slice(0, -1) + ',' + text(300000) + ']]').length;", parse },
        { "return JSON.parse(text(2000000), function (k, v) { return v; }).length;", parse },
        { "return JSON.parse('{\"a\": ' + text(600000) + '}').a.length;", parse },
        { "return Math.max.apply(Math, wide(600000));", "RangeError" },
        { "return Math.max(...wide(600000));", spread },
        { "return Array.of(...wide(600000)).length;", spread },
        { "return String.fromCharCode(...'x'.repeat(600000)).length;", spread },
        { "return Math.max(...new Float64Array(600000));", spread },
        { "return Math.max(...count(600000));", spread },
        { "return Math.max(...wide(600000).keys());", spread },
        { "return [].concat(...[wide(600000)]).push(...wide(600000));", spread },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        EXPECT_NE(result.error.toStdString().find(c.error), std::string::npos) << result.error.toStdString();
        // The engine goes on.
        EXPECT_EQ(runText(engine, "next", "1 + 1").returnValue, QVariant(2));
    }
}

TEST_F(ScriptWidthGuardsTest, ValuesThatFitGiveWhatTheyGave)
{
    struct Case {
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "return String(JSON.parse(text(200000)).length);", "200000" },
        // The members of an object are kept one at a time.
        { "return JSON.stringify(JSON.parse('{' + new Array(600000).fill('\"k\": [1]').join(',') + '}'));",
            R"({"k":[1]})" },
        // Commas, brackets and escaped quotes inside strings are no elements.
        { R"(var s = JSON.parse('["\\\\", "a\\"[,", "' + ',['.repeat(600000) + '"]'); return s[0] + s[1] + s[2].length;)",
            R"(\a"[,1200000)" },
        { "return JSON.stringify(JSON.parse('{\"a\": [1, {\"b\": null}], \"c\": \"x\"}'));",
            R"({"a":[1,{"b":null}],"c":"x"})" },
        { "var n = 0; var t = { toString: function () { ++n; return '[7]'; } }; return JSON.parse(t)[0] + ' ' + n;",
            "7 1" },
        { "try { JSON.parse('[1,'); return 'parsed'; } catch (e) { return e.name; }", "SyntaxError" },
        { "return String(JSON.parse(5)) + JSON.parse('\"s\"') + JSON.parse(' null ');", "5snull" },
        { "return String(Math.max(...wide(100000)));", "99999" },
        // This engine's sets and maps look keys up one by one: a few thousand make a long one.
        { "return String(Array.of(...new Set(wide(5000))).length);", "5000" },
        { "return [...'ab'].join('-') + Array.of(...new Map([[1, 2]])).join(';');", "a-b1,2" },
        { "return String(Math.max(...count(50000)));", "49999" },
        // Loops over long iterables keep nothing on the stack.
        { "var s = 0; for (var x of wide(600000)) { s += x; } return String(s);", "179999700000" },
        { "var s = 0; for (var x of count(600000)) { s += x; } return String(s);", "179999700000" },
        { "var s = 0; for (var [k, v] of new Map(wide(5000).map(function (i) { return [i, 1]; }))) { s += v; } "
          "return String(s) + [...wide(100000)].length;",
            "5000100000" },
        { "var it = wide(10000)[Symbol.iterator](); it.next(); var a = []; for (var x of it) { if (x > 3) break; "
          "a.push(x); } return a.join();",
            "1,2,3" },
        { "function* g() { try { yield 1; yield 2; } finally { closed = true; } } var closed = false; "
          "for (var x of g()) { break; } return String(closed);",
            "true" },
        { "return String(Array.prototype.values === Array.prototype[Symbol.iterator]);", "true" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), c.expected);
    }
}

} // namespace
