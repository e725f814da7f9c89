// The script engine's stacks checked at every native step that can lead to
// another call: native code calling native code, spreads fed by any
// iterator, proxies nested by their targets, prototypes or handlers, and the
// largest step between two checks on a nearly full stack, each refused with
// a RangeError where the bare engine would write past its stacks, and run as
// the bare engine runs it where it fits.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::repeated;
using kelo::testing::runText;

// A function whose frame holds `keys` numeric keys of an object literal,
// three slots each: 10,662 keys make the largest frame the compiler's count
// lets through (32,000 slots).
std::string framed(const std::string& name, int keys)
{
    return "function " + name + "() { var o = {" + repeated("#: 1", keys, ", ") + "}; return Object.keys(o).length; } ";
}

// A chain of 150,000 objects that `made` makes (of a kind whose table no
// object has before the script's first, say) as `o`: each object's
// prototype set to the next, which keeps every step of the setting short.
std::string chainOf(const std::string& made)
{
    return "var a = []; for (var i = 0; i < 150000; i++) { a.push(" + made
        + "); } for (var i = 0; i + 1 < a.length; i++) { Object.setPrototypeOf(a[i], a[i + 1]); } var o = a[0]; ";
}

// `body` (statements that set `result`) run where the script stack is full
// to within a few slots of its limit: in the deepest catch of a recursion of
// frames of a few slots, itself in the deepest catch of one of frames of
// 2,000. What it throws is its result. `setup` runs first, on an empty stack.
std::string nearlyFull(const std::string& setup, const std::string& body)
{
    return setup
        + " var result; function small(d) { try { return small(d + 1); } catch (e) { if (result === undefined) { try { "
        + body + " } catch (x) { result = x.name + ': ' + x.message; } } return 0; } } function big(d) { var pad = ["
        + repeated("0", 2000, ",")
        + "]; try { return big(d + 1) + pad.length; } catch (e) { return small(0); } } big(0); return String(result);";
}

class ScriptStackGuardsTest : public ::testing::Test {
protected:
    ScriptResult run(const std::string& body)
    {
        return runText(engine, "t", QString::fromStdString("(function () {" + body + "})()"));
    }

    // A RangeError whose message starts with `start` and ends with `end`,
    // then the engine goes on.
    void expectRefused(const std::string& body, const std::string& start, const std::string& end)
    {
        SCOPED_TRACE(body.substr(0, 300));
        const ScriptResult result = run(body);
        const std::string error = result.type == ScriptResult::Type::Error
            ? result.error.toStdString()
            : result.returnValue.toString().toStdString();
        const std::size_t at = error.find(start);
        EXPECT_NE(at, std::string::npos) << error;
        EXPECT_TRUE(error.size() >= end.size() && error.rfind(end) != std::string::npos && at != std::string::npos
            && error.rfind(end) > at)
            << error;
        EXPECT_EQ(run("return 1 + 1;").returnValue, QVariant(2));
    }

    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
};

// Each built-in that calls on, by whatever road, nests without a script
// frame: the chain is refused where a stack runs out (the thread's stack or
// the script stack, whichever first), not written past its end.
TEST_F(ScriptStackGuardsTest, NativeStepsThatCallOnAreRefusedWhereTheStacksRunOut)
{
    const std::string seven = "var f = function () { return 7; }; ";
    struct Case {
        std::string body;
        std::string start;
    };
    const std::vector<Case> cases {
        { chainOf("new Date(0)") + "o.y = 1; return o.y;", "RangeError: An assignment along a prototype chain" },
        { chainOf("new Float64Array(1)") + "return 'x' in o;", "RangeError: A lookup along a prototype chain" },
        { seven + "for (var i = 0; i < 200000; i++) { f = Function.prototype.call.bind(f); } return f();",
            "RangeError: A call of " },
        { seven + "for (var i = 0; i < 200000; i++) { f = Function.prototype.apply.bind(f); } return f();",
            "RangeError: A call of " },
        { seven + "for (var i = 0; i < 200000; i++) { f = Reflect.apply.bind(null, f, null, []); } return f();",
            "RangeError: A call of " },
        { seven
                + "for (var i = 0; i < 200000; i++) { f = new Proxy(Function.prototype.call.bind(f), {}); } return "
                  "f();",
            "RangeError: A " },
        { seven
                + "for (var i = 0; i < 200000; i++) { f = Function.prototype.call.bind(new Proxy(f, {})); } return "
                  "f();",
            "RangeError: A " },
        // Getters that are built-ins reading the getter again.
        { "var o = {}; Object.defineProperty(o, 'x', { get: Reflect.get.bind(null, o, 'x') }); return o.x;",
            "RangeError: A " },
        { "var o = {}; Object.defineProperty(o, Symbol.toStringTag, { get: Object.prototype.toString }); "
          "return String(o);",
            "RangeError: A call of toString" },
        // A spread fed by an iterator of its own that hands out the engine's.
        { "function* g(k) { for (var i = 0; i < k; i++) { yield 1; } } var it = {}; "
          "it[Symbol.iterator] = function () { return g(600000); }; return Math.max(...it);",
            "RangeError: A call of next" },
        { "var a = new Array(600000).fill(1); var it = {}; "
          "it[Symbol.iterator] = function () { return Array.prototype.values.call(a); }; return "
          "Array.of(...it).length;",
            "RangeError: A call of next" },
        { "var s = 'x'.repeat(600000); var it = {}; it[Symbol.iterator] = function () { return s[Symbol.iterator](); "
          "}; "
          "var [...all] = it; return all.length;",
            "RangeError: A call of next" },
        // A chain of proxies whose depth no creation saw: each target's
        // prototype set after its proxy was made.
        { "var p = {}; for (var i = 0; i < 100000; i++) { var o = {}; var q = new Proxy(o, {}); "
          "Object.setPrototypeOf(o, p); p = q; } return ['x' in p, p.x];",
            "RangeError: A " },
    };
    for (const Case& c : cases) {
        expectRefused(c.body, c.start, " holds");
    }
}

// Functions the engine makes while a script runs take the check from the
// table of their kind, whenever they are made: the element functions of
// Promise.all, each calling the one made before it through its capability,
// and class constructors without code, each calling its parent's; and
// objects of those kinds as the links of a prototype chain.
TEST_F(ScriptStackGuardsTest, FunctionsTheEngineMakesWhileAScriptRunsAreChecked)
{
    const std::string elements
        = "var res = function () { return 1; }; var noop = function () {}; for (var i = 0; i < 100000; i++) { "
          "(function (prev) { var C = function (ex) { ex(prev, noop); }; C.resolve = function (v) { return v; }; "
          "Promise.all.call(C, [{ then: function (ok) { res = ok; } }]); })(res); } ";
    const std::string classes = "var C = class {}; var up = function (B) { return class extends B {}; }; "
                                "for (var i = 0; i < 120000; i++) { C = up(C); } ";
    const std::string resolver = "(function () { var r; new Promise(function (f) { r = f; }); return r; })()";
    const std::string executor = "(function () { var x; Promise.resolve.call(function (e) { x = e; e(Object, Object); "
                                 "}, 1); return x; })()";
    struct Case {
        std::string body;
        std::string start;
    };
    const std::vector<Case> cases {
        { elements + "return res(1);", "RangeError: A call of " },
        { classes + "return new C() instanceof C;", "RangeError: A call of " },
        { chainOf(resolver) + "o.y = 1; return o.y;", "RangeError: An assignment along a prototype chain" },
        { chainOf(executor) + "o.y = 1; return o.y;", "RangeError: An assignment along a prototype chain" },
    };
    for (const Case& c : cases) {
        expectRefused(c.body, c.start, " holds");
    }
    // Short chains run.
    EXPECT_EQ(run("var C = class {}; for (var i = 0; i < 100; i++) { C = (function (B) { return class extends B {}; "
                  "})(C); } return new C() instanceof C;")
                  .returnValue,
        QVariant(true));
}

// What fits runs as the engine runs it: short chains, short spreads of every
// kind of iterator, proxies of bound functions, getters that are built-ins;
// and the guarded functions are the engine's own, no script functions in
// their place.
TEST_F(ScriptStackGuardsTest, NativeStepsThatFitRunAsTheEngineRunsThem)
{
    struct Case {
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "var f = function () { return 7; }; for (var i = 0; i < 2000; i++) { f = Function.prototype.call.bind(f); "
          "f = new Proxy(f, {}); f = Function.prototype.apply.bind(f); } return String(f());",
            "7" },
        { "var o = { y: 3 }; Object.defineProperty(o, 'x', { get: Reflect.get.bind(null, o, 'y') }); "
          "var t = {}; Object.defineProperty(t, Symbol.toStringTag, { get: function () { return 'T'; } }); "
          "return o.x + String(t);",
            "3[object T]" },
        { "var m = new Map([[1, 'a'], [2, 'b']]); var s = new Set([3, 4]); var it = function (i) { var o = {}; "
          "o[Symbol.iterator] = function () { return i; }; return o; }; "
          "return [Math.max(...it(Map.prototype.keys.call(m))), Array.of(...it(s.values())).join(), "
          "[...it('ab'[Symbol.iterator]())].join(), Math.max(...it((function* () { yield 5; yield 6; })())), "
          "Math.max(...it(new Float64Array([7, 8]).values()))].join(' ');",
            "2 3,4 a,b 6 8" },
        { "var s = 0; for (var x of new Array(600000).fill(1)) { s += x; } return String(s);", "600000" },
        { "var p = new Proxy({ a: 1 }, { get: function (t, k) { return k === 'b' ? 2 : Reflect.get(t, k); } }); "
          "return [p.a, p.b, 'a' in p, Array.isArray(new Proxy([], {})), JSON.stringify(new Proxy([1, 2], {}))]"
          ".join();",
            "1,2,true,true,[1,2]" },
        { "return [Proxy.hasOwnProperty('prototype'), [].values.name, [][Symbol.iterator] === [].values, "
          "Reflect.construct.length, Reflect.apply.length, String(Proxy).indexOf('[native code]') > 0, "
          "String(Object.getPrototypeOf([][Symbol.iterator]()).next).indexOf('[native code]') > 0].join();",
            "false,values,true,2,3,true,true" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), c.expected);
    }
}

// The room past the value stack's limit holds the largest step taken
// between two checks: a copy a check lets stand past the limit, then the
// largest frame the compiler's count lets through. On a stack full to
// within a few slots of its limit, frames and bound copies up to those sizes
// are refused by the engine's own check of the frame, and what keeps few
// values runs as on an empty stack.
TEST_F(ScriptStackGuardsTest, TheLargestStepOnANearlyFullStackIsRefusedAndWhatFitsRuns)
{
    const std::string frameRefused = "RangeError: Maximum call stack size exceeded.";
    struct Case {
        std::string setup;
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases {
        // A frame of 31,817 slots, and the largest, of 32,000.
        { framed("keys", 10600), "result = keys();", frameRefused },
        { framed("keys", 10662), "result = keys();", frameRefused },
        // A bound function whose copy of 4,000 values lands past the limit,
        // its target's frame after it; and the largest copy the slack holds
        // before the largest frame.
        { framed("keys", 10000)
                + "var b = Function.prototype.bind.apply(keys, [null].concat(new Array(4000).fill(0)));",
            "result = b();", frameRefused },
        { framed("keys", 10662)
                + "var b = Function.prototype.bind.apply(keys, [null].concat(new Array(4090).fill(0)));",
            "result = b();", frameRefused },
        { framed("keys", 10662)
                + "var b = Function.prototype.bind.apply(keys, [null].concat(new Array(5000).fill(0)));",
            "result = b();",
            "RangeError: A bound function: a list of 0 arguments and 5000 bound ones, more than the script stack "
            "holds" },
        { "var f = function () { return 7; }; for (var i = 0; i < 12000; i++) { f = Function.prototype.call.bind(f); }",
            "result = f();", "RangeError: A call of " },
        // An assignment and `in` go up a prototype chain a native step a
        // link.
        { "var o = {}; for (var i = 0; i < 12000; i++) { o = Object.create(o); }", "o.y = 1; result = o.y;",
            "RangeError: An assignment along a prototype chain: more values than the script stack holds" },
        { "var o = {}; for (var i = 0; i < 12000; i++) { o = Object.create(o); }", "result = 'x' in o;",
            "RangeError: A lookup along a prototype chain: more values than the script stack holds" },
        // The iterator's own Symbol.iterator is a built-in: a script
        // function's frame would not fit.
        { "var m = new Map(); for (var i = 0; i < 40000; i++) { m.set(i, i); } var it = {}; "
          "it[Symbol.iterator] = Map.prototype.keys.bind(m);",
            "result = Math.max(...it);", "RangeError: A call of next: more values than the script stack holds" },
        // What keeps few values on the stack runs.
        { "", "var c = 0; for (var i = 0; i < 3000; i++) { for (var x of [1]) { c++; } } result = c;", "3000" },
        { "", "var [" + repeated("a# = 1", 1300, ", ") + "] = []; result = a1299;", "1" },
        { "var a = []; for (var i = 0; i < 100; i++) { a.push(i); }", "result = Math.max(...a);", "99" },
        { "",
            "result = Reflect.apply(Math.max, null, [1, 2, 3]) + ',' + Math.max.bind(null, 4, 5)(6) + ',' + "
            "Reflect.construct(Array, [1, 2]).length;",
            "3,6,2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup.substr(0, 100) + " | " + c.body.substr(0, 200));
        const ScriptResult result = run(nearlyFull(c.setup, c.body));
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString().substr(0, c.expected.size()), c.expected)
            << result.returnValue.toString().toStdString();
        EXPECT_EQ(run("return 1 + 1;").returnValue, QVariant(2));
    }
}

// A proxy's depth is read from the engine's own objects, whatever its target
// or its handler answers: a revoked proxy at the bottom, an object whose
// prototype is one, a trap that throws or answers every key.
TEST_F(ScriptStackGuardsTest, ProxyDepthsAreReadFromTheEnginesObjects)
{
    const std::string refused = "RangeError: Proxy: a value nested deeper than 1000 levels";
    struct Case {
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "var rv = Proxy.revocable({}, {}); rv.revoke(); var h = { get: function () { throw 0; } }; "
          "var p = Object.create(rv.proxy); for (var i = 0; i < 1000000; i++) { p = new Proxy(p, h); } "
          "return 'x' in p;",
            refused },
        { "var h = { get: function () { return 0; }, has: function () { return false; } }; var p = {}; "
          "for (var i = 0; i < 1000000; i++) { p = new Proxy(p, h); } return 'x' in p;",
            refused },
        { "var h = { get: function () { return 0; } }; var p = {}; "
          "for (var i = 0; i < 1000000; i++) { p = Proxy.revocable(p, h).proxy; } return 'x' in p;",
            refused },
        { "var h = {}; for (var i = 0; i < 1000000; i++) { var r = Proxy.revocable({}, h); r.revoke(); "
          "h = Object.create(r.proxy); } return 1;",
            refused },
        // Through a prototype: 999 levels below an ordinary object.
        { "var p = {}; for (var i = 0; i < 999; i++) { p = new Proxy(p, {}); } var q = new Proxy(Object.create(p), "
          "{}); "
          "try { new Proxy(q, {}); return 'made'; } catch (e) { return q.a === undefined ? e.message : 'read'; }",
            "Proxy: a value nested deeper than 1000 levels" },
        { "var p = {}; for (var i = 0; i < 1000; i++) { p = Proxy.revocable(p, {}).proxy; } return String(p.a);",
            "undefined" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        const std::string given = result.type == ScriptResult::Type::Error
            ? result.error.toStdString()
            : result.returnValue.toString().toStdString();
        EXPECT_NE(given.find(c.expected), std::string::npos) << given;
        EXPECT_EQ(run("return 1 + 1;").returnValue, QVariant(2));
    }
}

// A built-in's own guard sits behind the check of its entry, so that every
// road to the built-in reaches it: a call by another name, call, apply,
// Reflect, a bound function, a proxy, a getter that is the built-in. The
// guard of Array.prototype.copyWithin refuses a copy of more elements than
// the script stack holds, and of String.prototype.split by a regular
// expression more pieces, by each road.
TEST_F(ScriptStackGuardsTest, ABuiltInsGuardIsReachedByEveryRoad)
{
    const std::string copy = "var a = new Array(600000); var f = Array.prototype.copyWithin; ";
    const std::string split = "var s = 'x'.repeat(600000); var f = String.prototype.split; var r = /(?:)/; ";
    struct Case {
        std::string body;
        std::string start;
    };
    const std::string copyRefused = "RangeError: Array.prototype.copyWithin: a copy of ";
    const std::string splitRefused = "RangeError: String.prototype.split: more than ";
    const std::vector<Case> cases {
        { copy + "var g = f; return g.call(a, 0, 1).length;", copyRefused },
        { copy + "return f.apply(a, [0, 1]).length;", copyRefused },
        { copy + "return Reflect.apply(f, a, [0, 1]).length;", copyRefused },
        { copy + "return Function.prototype.call.call(f, a, 0, 1).length;", copyRefused },
        { copy + "return f.bind(a, 0)(1).length;", copyRefused },
        { copy + "return new Proxy(f, {}).call(a, 0, 1).length;", copyRefused },
        { copy + "return new Proxy(f, { apply: Reflect.apply }).call(a, 0, 1).length;", copyRefused },
        { copy + "Object.defineProperty(a, 'x', { get: f }); return a.x.length;", copyRefused },
        { split + "return Reflect.apply(f, s, [r]).length;", splitRefused },
        { split + "return f.bind(s)(r).length;", splitRefused },
        { split + "return new Proxy(f, {}).call(s, r).length;", splitRefused },
    };
    for (const Case& c : cases) {
        expectRefused(c.body, c.start, "more than the script stack holds");
    }
}

// The engine keeps a slot of its mark stack for each link of a chain of
// bound functions while it collects; a chain longer than its default stack
// holds is collected.
TEST_F(ScriptStackGuardsTest, LongChainsOfBoundFunctionsAreCollected)
{
    const ScriptResult result = run("var f = function () { return 7; }; for (var i = 0; i < 400000; i++) { "
                                    "f = Function.prototype.call.bind(f); } var t = []; for (var j = 0; j < 3000000; "
                                    "j++) { t.push({ a: j }); } return typeof f;");
    EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(), "function");
}

} // namespace
