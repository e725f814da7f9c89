// The engine's recursive built-ins under deeply nested values: refused with a
// RangeError instead of overflowing the stack, and unchanged for every value
// they can take.
#include "replacedbuiltins.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptapimoduledocs.h>
#include <kelo/scripting/scriptengine.h>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// Builds nested values without recursion: arrays or objects `levels` deep.
const char* prelude = R"(
var deepArray = function (levels) { var a = []; for (var i = 1; i < levels; ++i) { a = [a]; } return a; };
var deepObject = function (levels) { var o = {}; for (var i = 1; i < levels; ++i) { o = { a: o }; } return o; };
)";

class ScriptDepthGuardsTest : public ::testing::Test {
protected:
    ScriptResult run(const std::string& body)
    {
        return runText(engine, "t", QString::fromStdString(std::string("(function () {") + prelude + body + "})()"));
    }

    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
};

TEST_F(ScriptDepthGuardsTest, ValuesNestedTooDeeplyAreRangeErrors)
{
    struct Case {
        std::string body;
        std::string error; // empty: the call succeeds
    };
    const std::vector<Case> cases {
        { "return JSON.stringify(deepObject(200000)).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "return JSON.stringify(deepArray(200000)).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "return JSON.stringify([deepObject(1001)], null, 2).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        // What a toJSON method or a replacer makes counts as well.
        { "return JSON.stringify({ toJSON: function () { return deepArray(200000); } }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "return JSON.stringify(1, function (k, v) { return k === '' ? deepArray(200000) : v; }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        // toJSON is looked for on functions too: own ones, their prototype's,
        // an arrow's, a class's, a proxy's.
        { "var f = function () {}; f.toJSON = function () { return deepArray(300000); }; "
          "return JSON.stringify({ a: f }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "Object.defineProperty(Function.prototype, 'toJSON', { configurable: true, writable: true, value: "
          "function () { return deepObject(300000); } }); "
          "try { return JSON.stringify([1, function () {}]).length; } finally { delete Function.prototype.toJSON; }",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "var f = () => 1; f.toJSON = function () { return deepObject(300000); }; return JSON.stringify(f).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "class C { static toJSON() { return deepArray(300000); } } return JSON.stringify({ c: [C] }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "var p = new Proxy(function () {}, { get: function (t, k) { return k === 'toJSON' ? function () { "
          "return deepArray(300000); } : undefined; } }); return JSON.stringify({ p: p }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "var f = function () {}; f.toJSON = function () { return deepArray(300000); }; "
          "return JSON.stringify({ a: 1 }, function (k, v) { return k === 'a' ? [f] : v; }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "var f = function () {}; f.toJSON = function () { return deepArray(300000); }; "
          "return JSON.stringify({ a: f }, ['a'], 2).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        // Plain data is serialised without a copy; whatever could hand the
        // built-in a value of its own while it serialises is copied first:
        // getters, toJSON methods of prototypes, holes read through the array
        // prototype, proxies as members or as prototypes.
        { "return JSON.stringify({ a: 1, get g() { return deepArray(200000); } }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "var P = { toJSON: function () { return deepArray(200000); } }; "
          "return JSON.stringify({ a: [Object.create(P)] }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, get: function () { "
          "return this.deep ? function () { return deepArray(200000); } : undefined; } }); "
          "try { return JSON.stringify({ a: { deep: 1 } }).length; } finally { delete Object.prototype.toJSON; }",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "Object.defineProperty(Array.prototype, '1', { configurable: true, get: function () { "
          "return deepArray(200000); }, set: function (v) { Object.defineProperty(this, '1', { value: v, "
          "writable: true, enumerable: true, configurable: true }); } }); "
          "try { return JSON.stringify({ a: [1, , 3] }).length; } finally { delete Array.prototype[1]; }",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "var p = new Proxy({ x: 1 }, { get: function () { return deepArray(200000); } }); "
          "return JSON.stringify({ a: p }).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { "var o = Object.create(new Proxy({}, { get: function (t, k) { return k === 'toJSON' ? function () { "
          "return deepArray(200000); } : undefined; } })); return JSON.stringify([o]).length;",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        // A toJSON that answers a plain value once and a deep one after: the
        // built-in must not find it again on the copy.
        { "var calls = 0; Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, writable: true, "
          "value: function () { return calls++ === 0 ? {} : deepArray(200000); } }); "
          "try { return JSON.stringify({}); } finally { delete Object.prototype.toJSON; }",
            "" },
        { "var o = { a: 1 }; Object.defineProperty(o, 'hidden', { value: deepArray(200000) }); "
          "o[Symbol('s')] = deepArray(200000); return JSON.stringify(o);",
            "" },
        // join and toString call each other natively, each call checked
        // (the stack check of every built-in's entry): stopped where the
        // thread's stack runs out.
        { "return deepArray(200000).join(',').length;", ": calls nested deeper than the thread's stack holds" },
        { "return String(deepArray(200000)).length;", ": calls nested deeper than the thread's stack holds" },
        { "return deepArray(200000).toLocaleString().length;",
            "RangeError: Array.prototype.toLocaleString: a value nested deeper than 1000 levels" },
        { "var p = {}; for (var i = 0; i < 200000; ++i) { p = new Proxy(p, {}); } return p.a;",
            "RangeError: Proxy: a value nested deeper than 1000 levels" },
        { "var h = {}; for (var i = 0; i < 200000; ++i) { h = Proxy.revocable({}, h).proxy; } return 1;",
            "RangeError: Proxy: a value nested deeper than 1000 levels" },
        { "return JSON.stringify(deepObject(1000)).length;", "" },
        { "return JSON.stringify(deepArray(1000)).length;", "" },
        { "return deepArray(1000).join(',').length;", "" },
        { "var p = {}; for (var i = 0; i < 1000; ++i) { p = new Proxy(p, {}); } return p.a === undefined;", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        if (c.error.empty()) {
            EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        } else {
            EXPECT_EQ(result.type, ScriptResult::Type::Error);
            EXPECT_NE(result.error.toStdString().find(c.error), std::string::npos) << result.error.toStdString();
        }
        // The engine goes on.
        EXPECT_EQ(runText(engine, "next", "1 + 1").returnValue, QVariant(2));
    }
}

// Every argument of a native method is read by one walk of its members,
// which refuses a value nested deeper than 1000 levels on every road that
// reads arguments: what it would make would have every later conversion
// recurse as deeply. A refused call changes nothing.
TEST_F(ScriptDepthGuardsTest, ArgumentsNestedTooDeeplyForANativeMethodAreRangeErrors)
{
    const std::string tooDeep = "A value nested deeper than 1000 levels";
    struct Case {
        std::string body;
        std::string error; // empty: the call succeeds
    };
    const std::vector<Case> cases {
        { "kelo.sharedData.write({ x: deepObject(1000) });", "RangeError: sharedData.write(): " + tooDeep },
        { "kelo.sharedData.write([deepArray(1000)]);", "RangeError: sharedData.write(): " + tooDeep },
        { "kelo.sharedData.write({ x: deepObject(200000) });", "RangeError: sharedData.write(): " + tooDeep },
        { "kelo.sharedData.write({ x: [deepArray(400000)] });", "RangeError: sharedData.write(): " + tooDeep },
        // Bytes at depth are read where they stand.
        { "var o = new Uint8Array(4); for (var i = 0; i < 1001; ++i) { o = { a: o }; } kelo.sharedData.write(o);",
            "RangeError: sharedData.write(): " + tooDeep },
        // A getter that nests a fresh object without end: no cycle to see.
        { "var endless = function () { var o = {}; Object.defineProperty(o, 'a', { enumerable: true, get: endless }); "
          "return o; }; kelo.sharedData.write(endless());",
            "RangeError: sharedData.write(): " + tooDeep },
        { "kelo.tables.setInternalTable({ type: 'sheet', content: [deepObject(1000)] });",
            "RangeError: tables.setInternalTable(): " + tooDeep },
        { "kelo.tables.setExternalTable({ type: 'sheet', content: [[deepArray(1000)]] });",
            "RangeError: tables.setExternalTable(): " + tooDeep },
        // 1000 levels are read.
        { "kelo.sharedData.write(deepObject(1000)); var o = kelo.sharedData.read(); var n = 0; "
          "while (o.a !== undefined) { o = o.a; ++n; } if (n !== 999) { throw new Error(String(n)); }",
            "" },
        { "var o = new Uint8Array(4); for (var i = 0; i < 1000; ++i) { o = { a: o }; } kelo.sharedData.write(o);", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(runText(engine, "before", "kelo.sharedData.write({ kept: 1 }); 1").type, ScriptResult::Type::Success);
        const ScriptResult result = run(c.body);
        if (c.error.empty()) {
            EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
            continue;
        }
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        EXPECT_NE(result.error.toStdString().find(c.error), std::string::npos) << result.error.toStdString();
        // The script catches it as the RangeError it is, and the refused
        // write kept the data as they were.
        const ScriptResult caught = run("try { " + c.body
            + " return 'no error'; } catch (e) { return (e instanceof "
              "RangeError) + ' ' + kelo.sharedData.read().kept; }");
        EXPECT_EQ(caught.returnValue, QVariant("true 1")) << caught.error.toStdString();
        EXPECT_EQ(runText(engine, "next", "kelo.sharedData.write({ b: [1] }); kelo.sharedData.read().b[0]").returnValue,
            QVariant(1));
    }
}

// Every method of the script API takes its arguments where the engine hands
// them to native code, and a value nested deeper than 1000 levels is refused
// there, before the method reads or does anything: the methods as the API's
// table lists them (a method added later is in it), the deep value in each
// place, as nested arrays, nested objects and a mix of both. The console's
// functions that write arrays natively refuse such arrays too, and none of
// its functions ends the engine. Each refusal is a RangeError the script
// catches; the engine goes on.
TEST_F(ScriptDepthGuardsTest, ADeepValueIntoAnyNativeMethodOfTheApiIsARangeError)
{
    const std::vector<std::string> deepValues {
        "deepArray(5000)",
        "deepObject(1001)",
        "(function () { var v = 1; for (var i = 0; i < 3000; ++i) { v = i % 2 ? [v] : { a: v }; } return v; })()",
    };
    int methods = 0;
    for (const kelo::backend::ScriptApiModuleDoc& module : kelo::backend::scriptApiModuleDocs()) {
        for (const kelo::backend::ScriptApiFunctionDoc& function : module.functions) {
            const std::size_t count = function.parameters.size();
            if (count == 0) {
                continue;
            }
            ++methods;
            const std::string name = module.path + '.' + function.name;
            for (const std::string& deep : deepValues) {
                for (std::size_t place = 0; place < count; ++place) {
                    std::string arguments;
                    for (std::size_t i = 0; i < count; ++i) {
                        arguments += (i == 0 ? "" : ", ") + (i == place ? std::string("d") : std::string("1"));
                    }
                    SCOPED_TRACE(name + "(" + arguments + ") of " + deep);
                    const ScriptResult result = run("var d = " + deep + "; try { kelo." + name + "(" + arguments
                        + "); return 'ran'; } catch (e) { return e.name + ': ' + e.message; }");
                    EXPECT_EQ(result.returnValue.toString().toStdString(),
                        "RangeError: " + name + "(): A value nested deeper than 1000 levels")
                        << result.error.toStdString();
                }
            }
        }
    }
    EXPECT_GT(methods, 100);

    // Those that write their arguments refuse the array; the others write
    // its own text, which the checked join refuses to make.
    const ScriptResult console
        = run("var writers = ['log', 'debug', 'info', 'warn', 'error', 'exception']; "
              "var names = Object.getOwnPropertyNames(console).filter(function (n) { "
              "return typeof console[n] === 'function'; }); var wrong = []; "
              "names.forEach(function (n) { var outcome = 'ran'; try { console[n]('x', deepArray(200000)); } "
              "catch (e) { outcome = e.message; } "
              "if ((writers.indexOf(n) >= 0) !== (outcome === 'console.' + n + "
              "': a value nested deeper than 1000 levels')) { wrong.push(n + ' ' + outcome); } }); "
              "return (names.length > 5) + ' ' + wrong.join(', ');");
    EXPECT_EQ(console.returnValue.toString().toStdString(), "true ") << console.error.toStdString();
    EXPECT_EQ(runText(engine, "next", "1 + 1").returnValue, QVariant(2));
}

// The console writes an array as the engine writes it: elements joined by
// ",", arrays inside the same way, "[Circular]" for an array on the way
// down, each getter and argument's or element's text read once, in order;
// 1000 levels are written, 1001 refused (each getter on the way run once)
// and nothing of the call is written. assert and count write an array's own
// text, as they did.
TEST_F(ScriptDepthGuardsTest, TheConsoleWritesArraysAsTheEngineWritesThemUpTo1000Levels)
{
    static std::string written;
    written.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { written += text.toStdString() + '\n'; });
    const ScriptResult result
        = run("var c = [1]; c.push(c); var s = [9]; var reads = []; var g = [0, 0]; "
              "Object.defineProperty(g, 1, { get: function () { reads.push('g'); return [reads.length]; } }); "
              "var t = { toString: function () { reads.push('t'); return 'T'; } }; "
              "console.log([1, [2, [3]], 'a', null, undefined, {}, [], [[]], c, [s, s], g, t], 'x', [5], 3); "
              "var u = { toString: function () { reads.push('u'); return 'U'; } }; var h = []; "
              "Object.defineProperty(h, 0, { get: function () { reads.push('h'); return 0; } }); console.log(u, h); "
              "console.assert(false, [1, [2]], 'a'); console.count([3, [4]]); "
              "console.info(deepArray(1000)); var d = deepArray(1000); var n = 0; "
              "Object.defineProperty(d, 1, { enumerable: true, get: function () { ++n; return [d[0]]; } }); "
              "try { console.warn('refused', d); } catch (e) { reads.push(e.message + ' ' + n); } "
              "return reads.join(' ');");
    qInstallMessageHandler(previous);
    const std::string& all = written;
    EXPECT_EQ(
        result.returnValue.toString().toStdString(), "g t u h console.warn: a value nested deeper than 1000 levels 1")
        << result.error.toStdString();
    EXPECT_EQ(all.find("refused"), std::string::npos);
    EXPECT_NE(all.find("[1,[2,[3]],a,null,undefined,[object Object],[],[[]],[1,[Circular]],[[9],[9]],[0,[1]],T] x "
                       "[5] 3"),
        std::string::npos)
        << all;
    EXPECT_NE(all.find(std::string(1000, '[') + std::string(1000, ']')), std::string::npos);
    // The others write an array's own text.
    EXPECT_NE(all.find("1,2 a\n"), std::string::npos) << all;
    EXPECT_NE(all.find("3,4: 1\n"), std::string::npos) << all;
}

TEST_F(ScriptDepthGuardsTest, GuardedBuiltInsGiveWhatTheBuiltInsGave)
{
    struct Case {
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "return JSON.stringify({ b: 1, a: [1, 'x', null, true], c: { d: {} } });",
            R"({"b":1,"a":[1,"x",null,true],"c":{"d":{}}})" },
        { "return JSON.stringify({ u: undefined, f: function () {}, n: NaN, i: -Infinity, a: [undefined, "
          "function () {}] });",
            R"({"n":null,"i":null,"a":[null,null]})" },
        { "return JSON.stringify({ 2: 'two', b: 'b', 1: 'one' });", R"({"1":"one","2":"two","b":"b"})" },
        { "return JSON.stringify([new Number(3), new String('s'), new Boolean(false), new Date(0)]);",
            R"([3,"s",false,"1970-01-01T00:00:00.000Z"])" },
        { "return JSON.stringify({ a: { toJSON: function (key) { return key + '!'; } } });", R"({"a":"a!"})" },
        { "return JSON.stringify({ a: 1, b: [2, 3] }, function (k, v) { return typeof v === 'number' ? v * 10 : v; "
          "});",
            R"({"a":10,"b":[20,30]})" },
        { "var seen = []; JSON.stringify({ a: { b: 1 } }, function (k, v) { seen.push(k + ':' + (this === v ? 'self' "
          ": typeof this)); return v; }); return seen.join(' ');",
            ":object a:object b:object" },
        { "return JSON.stringify({ b: 1, a: 2, c: { a: 3, b: 4 } }, ['c', 'a', 'c', 2]);", R"({"c":{"a":3},"a":2})" },
        { "return JSON.stringify({ a: [1, { b: 2 }] }, null, 2);",
            "{\n  \"a\": [\n    1,\n    {\n      \"b\": 2\n"
            "    }\n  ]\n}" },
        { "return JSON.stringify({ a: 1 }, null, '--');", "{\n--\"a\": 1\n}" },
        { "return JSON.stringify('text') + JSON.stringify(5) + JSON.stringify(null) + String(JSON.stringify());",
            "\"text\"5nullundefined" },
        { "var count = 0; var o = { get g() { ++count; return 1; } }; JSON.stringify(o); return String(count);", "1" },
        { "var shared = { x: 1 }; return JSON.stringify({ a: shared, b: shared });", R"({"a":{"x":1},"b":{"x":1}})" },
        { "var o = {}; o.self = o; try { JSON.stringify(o); return 'no error'; } catch (e) { return e.name; }",
            "TypeError" },
        { "return [1, [2, [3, 4]], 'x'].join(';');", "1;2,3,4;x" },
        { "return String([1, [2, [3]]]) + '|' + [].join() + '|' + [null, undefined, 1].join('-');", "1,2,3||--1" },
        { "var p = new Proxy({ a: 5 }, { get: function (t, k) { return t[k] * 2; } }); return String(p.a);", "10" },
        { "try { Proxy({}, {}); return 'called'; } catch (e) { return e.name; }", "TypeError" },
        { "var r = Proxy.revocable({ a: 1 }, {}); var a = r.proxy.a; r.revoke(); try { r.proxy.a; } catch (e) { "
          "return a + ' ' + e.name; }",
            "1 TypeError" },
        { "return [1, 2].toLocaleString();", "1,2" },
        // Every trap reaches the script's handler with that handler as this,
        // and a missing trap does what the engine does.
        { "var h = { n: 0, has: function (t, k) { this.n++; return k === 'z'; } }; var p = new Proxy({ a: 1 }, h); "
          "return ['z' in p, 'a' in p, h.n].join();",
            "true,false,2" },
        { "var t = { a: 1, b: 2 }; var p = new Proxy(t, {}); p.c = 3; delete p.a; "
          "return Object.keys(p).join() + ' ' + ('b' in p) + ' ' + t.c + ' ' + "
          "Object.getPrototypeOf(p).constructor.name;",
            "b,c true 3 Object" },
        { "var f = new Proxy(function (x) { return x + 1; }, {}); var C = new Proxy(function (v) { this.v = v; }, "
          "{ construct: function (t, args) { return { v: args[0] * 2 }; } }); return f(1) + ' ' + new C(4).v;",
            "2 8" },
        { "var seen = []; var h = { get: function (t, k, r) { seen.push(String(k)); return Reflect.get(t, k, r); } }; "
          "var p = new Proxy({ a: 1 }, h); return p.a + seen.join();",
            "1a" },
        { "var p = new Proxy({}, { defineProperty: function () { return false; } }); "
          "try { 'use strict'; Object.defineProperty(p, 'a', { value: 1 }); return 'defined'; } catch (e) { return "
          "e.name; }",
            "TypeError" },
        { "var r = Proxy.revocable({}, {}); r.revoke(); try { new Proxy(r.proxy, {}); return 'made'; } catch (e) { "
          "return e.name; }",
            "TypeError" },
        { "try { new Proxy({}, 1); return 'made'; } catch (e) { return e.name; }", "TypeError" },
        // toJSON is read once per member and called once; what it or the
        // replacer answers is written as it is, its own toJSON not called.
        { "return JSON.stringify({ a: { toJSON: function () { return { x: 1, toJSON: function () { return 'inner'; } "
          "}; } } });",
            R"({"a":{"x":1}})" },
        { "return JSON.stringify({ a: { toJSON: function () { return { x: 1, toJSON: function () { return "
          "deepArray(300000); } }; } } });",
            R"({"a":{"x":1}})" },
        { "return JSON.stringify(1, function (k, v) { return k === '' ? { a: 1, toJSON: function () { return "
          "deepArray(300000); } } : v; });",
            R"({"a":1})" },
        { "var calls = 0; var o = { get toJSON() { ++calls; return function () { return calls; }; } }; "
          "return JSON.stringify([o, o]) + calls;",
            "[1,2]2" },
        { "Object.defineProperty(Function.prototype, 'toJSON', { configurable: true, writable: true, value: "
          "function (k) { return 'F' + k; } }); try { return JSON.stringify({ a: function () {}, b: [() => 1, "
          "class {}] }); } finally { delete Function.prototype.toJSON; }",
            R"({"a":"Fa","b":["F0","F1"]})" },
        // The replacer is called as a function, whatever its own members.
        { "var r = function (k, v) { return typeof v === 'number' ? v + 1 : v; }; r.call = r.apply = function () { "
          "return 'hijacked'; }; return JSON.stringify({ a: 1, b: [2] }, r);",
            R"({"a":2,"b":[3]})" },
        // Arrays and Number, String and Boolean objects are what they are,
        // whatever their prototypes say; Number and String objects are read
        // through valueOf and toString, Boolean objects never.
        { "return JSON.stringify([Object.create(Array.prototype), Object.create(Number.prototype), "
          "Object.create(String.prototype), Object.create(Boolean.prototype)]);",
            "[{},{},{},{}]" },
        { "return JSON.stringify([Number.prototype, String.prototype, Boolean.prototype]);", R"([0,"",false])" },
        { "var b = new Boolean(false); b.valueOf = function () { return true; }; var n = new Number(1); n.valueOf = "
          "function () { return 5; }; var s = new String('s'); s.toString = function () { return 't'; }; "
          "return JSON.stringify([b, n, s]);",
            R"([false,5,"t"])" },
        { "return JSON.stringify(new Proxy({ b: 1, a: [new Proxy([1, 2], {})] }, { ownKeys: function () { "
          "return ['b', 'a']; } }));",
            R"({"b":1,"a":[[1,2]]})" },
        { "var s = new Number(1); s.valueOf = function () { return 3; }; return JSON.stringify({ a: [1] }, null, s);",
            "{\n   \"a\": [\n      1\n   ]\n}" },
        // An accessor on the array prototype reaches the script's arrays
        // only.
        { "Object.defineProperty(Array.prototype, '0', { configurable: true, get: function () { return 'p'; }, set: "
          "function () {} }); try { return JSON.stringify({ a: 1, b: 2, c: [, 3] }, ['b', 'c', '0', 1, 'a']); } "
          "finally { delete Array.prototype[0]; Array.prototype.length = 0; }",
            R"({"b":2,"c":["p",3],"a":1})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ScriptResult result = run(c.body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), c.expected);
    }
}

// This engine's WeakMap ends the program once it collects dead keys: proxies
// keep their depth without one, and scripts cannot make one.
TEST_F(ScriptDepthGuardsTest, ProxiesInThousandsAndWeakCollectionsDoNotEndTheEngine)
{
    const std::string proxies = "var s = 0; for (var i = 0; i < N; ++i) { "
                                "s += new Proxy({ a: 1, garbage: new Array(1000).fill({}) }, {}).a; } return s;";
    auto count = [&](int n) {
        std::string body = proxies;
        body.replace(body.find('N'), 1, std::to_string(n));
        return run(body);
    };
    const ScriptResult many = count(5000);
    EXPECT_EQ(many.returnValue, QVariant(5000)) << many.error.toStdString();
    for (int i = 0; i < 1000; ++i) {
        const ScriptResult few = count(5);
        ASSERT_EQ(few.returnValue, QVariant(5)) << i << ": " << few.error.toStdString();
    }
    for (const char* name : { "WeakMap", "WeakSet" }) {
        SCOPED_TRACE(name);
        const ScriptResult refused = run(std::string("return new ") + name + "();");
        EXPECT_EQ(refused.type, ScriptResult::Type::Error);
        EXPECT_NE(refused.error.toStdString().find(std::string("TypeError: ") + name + " is not supported"),
            std::string::npos)
            << refused.error.toStdString();
    }
}

// The guard's walk costs the same for every object, however many came
// before: a result of a few hundred thousand records, which took it hours
// when it looked each object up among all it had seen, is as the text made
// by hand, and a cycle deep down is still found.
TEST_F(ScriptDepthGuardsTest, LongValuesAreStringifiedInOnePass)
{
    const ScriptResult records
        = run("var records = []; for (var i = 0; i < 300000; ++i) { records.push({ a: i, b: [i] }); } "
              "var text = '[' + records.map(function (r) { return '{\"a\":' + r.a + ',\"b\":[' "
              "+ r.a + ']}'; }).join(',') + ']'; return JSON.stringify(records) === text;");
    EXPECT_EQ(records.returnValue, QVariant(true)) << records.error.toStdString();
    const ScriptResult cycle = run("var o = deepObject(900); var inner = o; for (var i = 0; i < 800; ++i) { inner = "
                                   "inner.a; } inner.back = o.a.a; try { JSON.stringify([o]); return 'no error'; } "
                                   "catch (e) { return e.name; }");
    EXPECT_EQ(cycle.returnValue, QVariant("TypeError")) << cycle.error.toStdString();
}

// A script may replace any built-in, the ones the guards use among them; the
// guards keep measuring with the engine's own. Each case replaces built-ins
// for the length of one call and puts them back.
TEST_F(ScriptDepthGuardsTest, GuardsUseTheirOwnBuiltInsWhateverAScriptReplaces)
{
    const std::string helpers = R"(
var no = function () { return false; };
var nothing = function () { return 0; };
function Fake() { return {}; }
)";
    const std::vector<kelo::testing::ReplacedBuiltInsCase> cases {
        { "var d = deepArray(200000); return replacing([Array, 'isArray', no, global, 'Array', Fake], function () { "
          "return d.toLocaleString().length; });",
            "RangeError: Array.prototype.toLocaleString: a value nested deeper than 1000 levels", true },
        { "var d = deepArray(200000); return replacing([Array.prototype, 'push', nothing, Array.prototype, 'pop', "
          "nothing, global, 'RangeError', Fake], function () { return d.toLocaleString().length; });",
            "RangeError: Array.prototype.toLocaleString: a value nested deeper than 1000 levels", true },
        { "return replacing([Math, 'max', nothing], function () { "
          "var p = {}; for (var i = 0; i < 200000; ++i) { p = new Proxy(p, {}); } return p.a; });",
            "RangeError: Proxy: a value nested deeper than 1000 levels", true },
        { "return replacing([Function.prototype, 'call', nothing, Function.prototype, 'apply', nothing, Object, "
          "'create', nothing, Object, 'defineProperty', nothing, Array.prototype, 'forEach', nothing], function () { "
          "var r = Proxy.revocable({ a: 1 }, { get: function (t, k) { return k === 'a' ? 2 : 3; } }); "
          "return [r.proxy.a, r.proxy.b, [[1, [2]], 3].toLocaleString()].join(); });",
            "2,3,1,2,3", false },
    };
    kelo::testing::expectReplacedBuiltInsCases([this](const std::string& body) { return run(body); }, helpers, cases,
        [this] {
            EXPECT_EQ(
                run("return [[1, [2]]].toLocaleString() + new Proxy({}, {}).a;").returnValue.toString().toStdString(),
                "1,2undefined");
        });
}

} // namespace
