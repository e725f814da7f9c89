// The engine's steps that keep a stack slot per element under wide values:
// JSON.parse and spread calls refuse what the script stack cannot hold with a
// RangeError instead of writing past it, and give what they gave for every
// value that fits.
#include "replacedbuiltins.h"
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
var arity = function () { return arguments.length; };
function Arity(a, b) { this.n = arguments.length; }
// The arguments of a call of n arguments spread, applied or bound once more.
var spreadArguments = function () { return arity(...arguments); };
var constructArguments = function () { return new Arity(...arguments).n; };
var applyArguments = function () { return arity.apply(null, arguments); };
class Base { constructor() { this.n = arguments.length; } }
class Derived extends Base { constructor() { super(...arguments); } }
)";

// GoogleTest makes a new fixture for each test, so tests do not share an engine. The cases inside
// one test do, and a case that damaged the engine would disturb those after it.
class ScriptWidthGuardsTest : public ::testing::Test {
protected:
    ScriptResult run(const std::string& body)
    {
        // The function around the script lets a body use return and keeps the variables of the
        // prelude and the body local to one run, so cases do not see each other's names. The
        // std::string at the front is needed because two character pointers cannot be added.
        return runText(engine, "t", QString::fromStdString(std::string("(function () {") + prelude + body + "})()"));
    }

    // Declared as a member so that run() and the direct runText() calls work on the same engine.
    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
};

// The scripts go through many different built-ins because each has its own way of putting a list
// on the stack; a limit kept by one of them says nothing about the others.
TEST_F(ScriptWidthGuardsTest, ValuesWiderThanTheStackAreRangeErrors)
{
    // Both texts are fragments. The first stops before the element count, which may differ from
    // row to row; the second starts at the colon, so it matches whichever step of the iterator is
    // named before it, as in "A call of next: more values than the script stack holds".
    const std::string parse = "RangeError: JSON.parse: a text with ";
    // A spread is refused at the step of its iterator that finds the stack
    // full (its next, or a getter the step calls).
    const std::string spread = ": more values than the script stack holds";
    // error is searched for inside the message, not compared with the whole of it. A row that
    // gives just "RangeError" leaves the wording open.
    struct Case {
        std::string body;
        std::string error;
    };
    // 600000 values are too many in one go. 300000 fit once, but a forwarding or bound function
    // has its own arguments on the stack while it passes them on, which makes 600000 again. In the
    // nested text, slice drops the first array's closing bracket, so the second array lies inside
    // it: 1 + 300001 + 300000 = 600002 elements on one path. The list of length 1e15 has no
    // elements at all, so it has to be refused by its length, before copying starts.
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
        // Every road that copies a list of arguments onto the stack.
        { "return Reflect.apply(Math.max, null, wide(600000));", "RangeError" },
        { "return Reflect.apply(arity, null, { length: 600000 });", "RangeError" },
        { "return Reflect.construct(Arity, wide(600000)).n;",
            "RangeError: Reflect.construct: a list of 600000 arguments, more than the script stack holds" },
        { "return Reflect.construct(Arity, { length: 1e15 }, Object).n;",
            "RangeError: Reflect.construct: a list of 1000000000000000 arguments" },
        { "return spreadArguments.apply(null, wide(300000));", spread },
        { "return Reflect.apply(spreadArguments, null, wide(300000));", spread },
        { "return spreadArguments(...wide(300000));", spread },
        { "return constructArguments.apply(null, wide(300000));", spread },
        { "return new Derived(...wide(300000)).n;", spread },
        { "return applyArguments.apply(null, wide(300000));", "RangeError" },
        { "return arity.bind(null).apply(null, wide(300000));",
            "RangeError: A bound function: a list of 300000 arguments, more than the script stack holds" },
        { "return arity.bind(null, 1, 2)(...wide(300000));", "RangeError: A bound function: a list of 300000" },
        { "return arity.bind(null).bind(null, 1).call(null, ...wide(300000));", "RangeError: A bound function" },
        { "return arity.call.apply(arity.bind(null), wide(300000));", "RangeError: A bound function" },
        { "return Reflect.apply(arity.bind(null), null, wide(300000));", "RangeError: A bound function" },
        { "return new (Arity.bind(null))(...wide(300000)).n;", "RangeError: A bound function" },
        { "return Reflect.construct(Arity.bind(null), wide(300000)).n;", "RangeError: A bound function" },
        { "return arity.bind.apply(arity, wide(600000))();", "RangeError" },
        { "return Array.prototype.push.apply([], wide(600000));", "RangeError" },
        { "return String.fromCharCode.apply(null, wide(600000)).length;", "RangeError" },
    };
    for (const Case& c : cases) {
        // Adds the script to every failure reported in this pass of the loop, since the checks
        // themselves do not say which row they belong to.
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the full
        // message is printed because the search alone would not show what was found.
        EXPECT_NE(result.error.toStdString().find(c.error), std::string::npos) << result.error.toStdString();
        // The engine goes on.
        EXPECT_EQ(runText(engine, "next", "1 + 1").returnValue, QVariant(2));
    }
}

// The counterpart to the refusals: a guard that measures too strictly, reads its input twice or
// changes how a built-in behaves fails here.
TEST_F(ScriptWidthGuardsTest, ValuesThatFitGiveWhatTheyGave)
{
    // Unlike the error fragments above, expected is the whole result as text, so the scripts turn
    // numbers and booleans into strings themselves, with String or join.
    struct Case {
        std::string body;
        std::string expected;
    };
    // The counter n in the toString row must end at 1: a guard that converted the text once to
    // measure it and again to parse it would give 2. The string holding 600000 pairs of comma and
    // bracket counts as one element and has 1200000 characters. Both long loops add 0 to 599999,
    // which is 600000 * 599999 / 2 = 179999700000. "5000100000" is two numbers side by side, 5000
    // and 100000. In the bound rows, B.length is 2 - 1 = 1, b.n is 1 + 2 = 3, and two bound
    // arguments plus 100000 spread ones give 100002.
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
        { "return [Reflect.apply(Math.max, null, [1, 5, 3]), Reflect.apply(arity, null, { length: 3 }), "
          "Reflect.apply(arity, null, wide(200000)), Reflect.construct(Arity, wide(200000)).n].join();",
            "5,3,200000,200000" },
        { "class X {} var made = Reflect.construct(Arity, { length: 2, 0: 'a' }, X); "
          "return [made instanceof X, made.n, Reflect.construct(Date, [2020, 1]).getMonth()].join();",
            "true,2,1" },
        { "return [[1, null, []], [arity, null, undefined], [arity, null, 5]].map(function (a) { "
          "try { Reflect.apply(a[0], a[1], a[2]); return 'called'; } catch (e) { return e.name; } }).join() + ' ' + "
          "[[arity, 5], [function () {}.bind(null), []], [Arity, [], 5]].map(function (a) { "
          "try { Reflect.construct.apply(Reflect, a); return 'made'; } catch (e) { return e.name; } }).join();",
            "TypeError,TypeError,TypeError TypeError,made,TypeError" },
        { "return [spreadArguments.apply(null, wide(100000)), Reflect.apply(constructArguments, null, wide(100000)), "
          "new Derived(...wide(100000)).n, (function () { return [...arguments].length; }).apply(null, wide(500000)), "
          "(function () { var s = 0; for (var x of arguments) { s += x; } return s; })(1, 2, 3)].join();",
            "100000,100000,100000,500000,6" },
        // Bound functions behave as the engine's own.
        { "var B = Arity.bind(null, 1); var b = new B(2, 3); "
          "return [b.n, b instanceof Arity, b instanceof B, B.length, typeof B, B.hasOwnProperty('prototype'), "
          "Object.getPrototypeOf(B) === Function.prototype, String(B) === String(Arity.bind(null))].join();",
            "3,true,true,1,function,false,true,true" },
        { "var o = { x: 5 }; var f = function (a, b) { return [this === o, a, b, arguments.length].join(); }; "
          "return f.bind(o, 1)(2) + ' ' + f.bind(o).bind({}, 1).bind(null, 2)(3) + ' ' + "
          "arity.bind(null, 1, 2)(...wide(100000)) + ' ' + arity.bind(null).bind(null).apply(null, wide(250000));",
            "true,1,2,2 true,1,2,3 100002 250000" },
        // A new target given with a bound function is kept, as the language
        // has it (the engine's own bound functions dropped it).
        { "class Sub extends Arity {} var S = Sub.bind(null, 1); class Later {} "
          "var made = Reflect.construct(S, [2], Later); "
          "return [new S(2).n, new S() instanceof Sub, made instanceof Later, made.n].join();",
            "2,true,true,2" },
        { "var trapped = new Proxy(arity, { apply: function (t, self, list) { return 'trap' + list.length; } }); "
          "return trapped.bind(null, 1)(2) + ' ' + Math.max.bind(null, 5)(1, 9);",
            "trap2 9" },
        { "try { new ((function () {}).bind(null).bind(null))(); return 'made'; } catch (e) { return 'no'; }", "made" },
        { "try { new ((() => 1).bind(null))(); return 'made'; } catch (e) { return e.name; }", "TypeError" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        // The script's error is printed with the failure, because a refused or broken script has
        // no return value that would explain the mismatch below.
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), c.expected);
    }
}

// JSON numbers beyond the range of a double read as their nearest double,
// an infinity or a zero of their sign, wherever they stand; a text with
// another fault stays a SyntaxError.
TEST_F(ScriptWidthGuardsTest, NumbersBeyondTheRangeOfADoubleReadAsInfinityOrZero)
{
    // String() gives "0" for both zeros, so the sign is read from 1 / x, which is -Infinity for
    // -0. Values that are not numbers go through JSON.stringify and keep their quotes, so the
    // string "1e999" cannot pass for a number.
    const std::string show = "var show = function (x) { return typeof x !== 'number' ? JSON.stringify(x) "
                             ": x === 0 ? (1 / x > 0 ? '0' : '-0') : String(x); };";
    // As in the test before, expected is the complete text of the result.
    struct Case {
        std::string body;
        std::string expected;
    };
    // 1e309 lies above the largest double, about 1.8e308, and becomes Infinity. 2e-324 is less
    // than half the smallest positive double, about 4.9e-324, and rounds to 0, while 1e-310 can
    // still be represented and stays. The 1 with 400 zeros is out of range without an exponent. In
    // the strings, an escaped quote does not end the text but the quote after an escaped backslash
    // does. Four of the five faulty texts contain 1e999 as well, so reading it as Infinity must
    // not hide a leading zero, a missing bracket, a trailing comma or a second exponent.
    const std::vector<Case> cases {
        { "return JSON.parse('[1e-400, -1e-400, 1e309, -1e309, 1E+400, 1' + '0'.repeat(400) + ', 2e-324, 1e-310]')"
          ".map(show).join();",
            "0,-0,Infinity,-Infinity,Infinity,Infinity,0,1e-310" },
        { "return show(JSON.parse('1e999')) + show(JSON.parse(' -1e-999 '));", "Infinity-0" },
        { "var v = JSON.parse('{\"a\": [1e999, {\"b\": -1e-999, \"c\": \"1e999\"}], \"d\": 1.5, \"e\": [[[1e400]]]}'); "
          "return [show(v.a[0]), show(v.a[1].b), show(v.a[1].c), show(v.d), show(v.e[0][0][0]), "
          "Object.keys(v).join('')].join();",
            "Infinity,-0,\"1e999\",1.5,Infinity,ade" },
        // Numbers inside strings are text.
        { R"(return JSON.parse('["\\"1e999", 1e999, "a\\\\", -1e999]').map(show).join();)",
            R"("\"1e999",Infinity,"a\\",-Infinity)" },
        { "return ['[1e999, 01]', '[1e999', '{\"a\": 1e999,}', '[1e999e5]', '[-]'].map(function (t) { "
          "try { JSON.parse(t); return 'parsed'; } catch (e) { return e.name; } }).join();",
            "SyntaxError,SyntaxError,SyntaxError,SyntaxError,SyntaxError" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // show goes in front of the body, inside the function that run() builds, so each script
        // can call it.
        const ScriptResult result = run(show + c.body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), c.expected);
    }
}

// A script may replace any built-in, the ones the guards use among them; the
// guards keep measuring with the engine's own. Each case replaces built-ins
// for the length of one call and puts them back.
TEST_F(ScriptWidthGuardsTest, GuardsUseTheirOwnBuiltInsWhateverAScriptReplaces)
{
    // The replacements return usable but wrong values instead of throwing, so a guard that called
    // one would go on quietly. With done in place of call, for example, a spread would end at its
    // first step with 0 elements instead of 10000. Fake returns an array, and since that is an
    // object, new Fake() yields this array too.
    const std::string helpers = R"(
var nothing = function () { return 0; };
var done = function () { return { done: true }; };
function Fake() { return []; }
)";
    // The list given to replacing is read in threes: object, name of the member, replacement. The
    // last field of a row is true where a RangeError is expected and false where a result is. The
    // wide array a is built before the replacement, since wide() itself needs the real Array. In
    // the loop over keys(), 0 to 9999 add up to 10000 * 9999 / 2 = 49995000.
    const std::vector<kelo::testing::ReplacedBuiltInsCase> cases {
        // Room is measured with the engine's own apply and lists.
        { "var a = wide(600000); return replacing([Function.prototype, 'apply', nothing], function () { "
          "return Math.max(...a); });",
            "RangeError: A call of next: more values than the script stack holds", true },
        { "var a = wide(600000); return replacing([global, 'Array', Fake], function () { "
          "return Reflect.construct(Arity, a).n; });",
            "RangeError: Reflect.construct: a list of 600000 arguments", true },
        { "var a = wide(600000); return replacing([global, 'RangeError', Fake, Math, 'min', nothing], function () { "
          "return Reflect.construct(Arity, a).n; });",
            "RangeError: Reflect.construct: a list of 600000 arguments", true },
        { "var a = wide(300000); return replacing([Function.prototype, 'call', nothing, Reflect, 'apply', nothing], "
          "function () { return arity.bind(null, 1)(...a); });",
            "RangeError: A bound function", true },
        // What fits still gives what it gave.
        { "var a = wide(10000); return replacing([Function.prototype, 'call', done, Function.prototype, 'apply', "
          "done], function () { return [[...a].length, Array.of(...new Set(wide(5000))).length].join(); });",
            "10000,5000", false },
        { "var s = 0; var a = wide(10000); replacing([Function.prototype, 'call', done, Object, 'create', nothing], "
          "function () { for (var x of a.keys()) { s += x; } }); return String(s);",
            "49995000", false },
        { "return replacing([Array.prototype, 'push', nothing, Array.prototype, 'pop', nothing, String.prototype, "
          "'indexOf', nothing, String.prototype, 'slice', nothing, Object, 'keys', Fake, global, 'Number', nothing], "
          "function () { var v = JSON.parse('[1e999, {\"a\": [-1e999]}]'); return [v[0], v[1].a[0]].join(); });",
            "Infinity,-Infinity", false },
    };
    // The callbacks capture this because run() belongs to the fixture, so they may be used only
    // while the test is running.
    kelo::testing::expectReplacedBuiltInsCases([this](const std::string& body) { return run(body); }, helpers, cases,
        [this] {
            // An ordinary spread outside replacing(): it gives 5000 only if the replaced built-ins
            // are back and the engine still works.
            EXPECT_EQ(run("return String([...wide(5000)].length);").returnValue.toString().toStdString(), "5000");
        });
}

} // namespace
