// JSON.stringify in the program's engine against node's: generated values of
// every kind that JSON.stringify treats in its own way (toJSON methods on
// objects, functions, arrows, classes and proxies; Number, String and Boolean
// objects and objects that only inherit from them; proxies of arrays and
// objects; getters, holes and accessors on the array prototype; cycles),
// with function and array replacers and every form of indentation, some of
// them run after a script has replaced the methods a serialiser could call.
// Each case logs what the script sees run (getters, traps, toJSON calls,
// valueOf) beside the text or the error, and the log must be node's too.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/timefactor.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// Writes {"bodies": [...], "expected": [...]}: the generated case bodies and
// what each returns in a fresh context of node's.
const char* const generator = R"js(
const vm = require("vm");
let state = 101;
function random() {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const chance = (p) => random() < p;

const primitives = ["0", "-0", "1.5", "-3", "1e21", "1e-7", "NaN", "Infinity", "-Infinity", "123456789012",
    "0.1", "true", "false", "null", "undefined", "'text'", "''", "'q\"b\\\\s/'", "'\\u2028\\u0007\\n\\t\\u001f'",
    "'\\u00e9\\u20ac\\ud83d\\ude00'", "Symbol('s')"];
const keys = ["a", "b", "1", "0", "10", "x y", "\\u00e9", "toJSON"];
let serial = 0;
const name = () => "n" + (serial++);

// A logging handler for a proxy: its reads, keys and descriptors.
const traps = (tag) => "{ get: function (t, k, r) { L('" + tag + " get ' + String(k)); return Reflect.get(t, k, r); }, "
    + "ownKeys: function (t) { L('" + tag + " ownKeys'); return Reflect.ownKeys(t); }, "
    + "getOwnPropertyDescriptor: function (t, k) { L('" + tag + " gopd ' + String(k)); "
    + "return Reflect.getOwnPropertyDescriptor(t, k); } }";

function value(depth) {
    if (depth <= 0 || chance(0.25)) {
        return pick(primitives);
    }
    const v = () => value(depth - 1);
    const n = name();
    const kinds = [
        () => "{ " + [v(), v()].map((x, i) => "'" + pick(keys.slice(0, 7)) + i + "': " + x).join(", ") + " }",
        () => "{ '" + pick(keys) + "': " + v() + ", b: " + v() + " }",
        () => "[" + v() + ", " + v() + "]",
        () => "[" + v() + ", , " + v() + "]",
        () => "{ get g() { L('get " + n + "'); return " + v() + "; }, a: " + v() + " }",
        () => "Object.defineProperty({ a: " + v() + " }, 'h', { value: " + v() + ", enumerable: false })",
        () => "(function () { var o = { a: " + v() + ", b: " + v() + ", '2': " + v() + " }; delete o.a; o.c = "
            + v() + "; return o; })()",
        () => "{ get a() { L('delete b'); delete this.b; return " + v() + "; }, b: " + v() + " }",
        () => "(function () { var o = { a: " + v() + " }; o[Symbol('k')] = " + v() + "; return o; })()",
        () => "{ toJSON: function (k) { L('toJSON " + n + " ' + k + ' ' + typeof this); return " + v()
            + "; }, a: 1 }",
        () => "{ toJSON: 'not callable', a: " + v() + " }",
        () => "new Date(0)",
        () => pick(["function () {}", "(() => 1)", "(class {})"]),
        () => "Object.assign(function () {}, { toJSON: function (k) { L('fn " + n + " ' + k); return " + v()
            + "; } })",
        () => "Object.assign(() => 1, { toJSON: function (k) { L('arrow " + n + " ' + k); return " + v() + "; } })",
        () => "(class { static toJSON(k) { L('class " + n + " ' + k); return " + v() + "; } })",
        () => "new Proxy(function () {}, { get: function (t, k) { L('fproxy " + n + " ' + String(k)); "
            + "return k === 'toJSON' ? function (key) { L('fproxy toJSON ' + key); return " + v()
            + "; } : t[k]; } })",
        () => "new Proxy([" + v() + ", " + v() + "], " + traps(n) + ")",
        () => "new Proxy({ a: " + v() + ", '1': " + v() + " }, " + traps(n) + ")",
        () => "new Proxy(new Number(4), " + traps(n) + ")",
        () => pick(["new Number(2.5)", "new String('w')", "new Boolean(false)", "new Boolean(true)",
            "Object(Symbol('o'))"]),
        () => "(function () { var x = new Number(2); x.valueOf = function () { L('valueOf " + n
            + "'); return 7; }; x.toString = function () { L('toString " + n + "'); return 'T'; }; return x; })()",
        () => "(function () { var x = new String('s'); x.toString = function () { L('toString " + n
            + "'); return 'S'; }; x.valueOf = function () { L('valueOf " + n + "'); return 'V'; }; return x; })()",
        () => "(function () { var x = new Boolean(false); x.valueOf = function () { L('valueOf " + n
            + "'); return true; }; return x; })()",
        () => "(function () { var x = new Number(1); x[Symbol.toPrimitive] = function (h) { L('prim " + n
            + " ' + h); return 9; }; return x; })()",
        () => pick(["Object.setPrototypeOf(new String('x'), Object.prototype)",
            "Object.setPrototypeOf(new Number(5), null)", "Object.setPrototypeOf(new Number(6), Array.prototype)",
            "Object.setPrototypeOf([1, 2], Object.prototype)", "Object.setPrototypeOf({ a: 1 }, Array.prototype)"]),
        () => pick(["Object.create(Number.prototype)", "Object.create(String.prototype)",
            "Object.create(Boolean.prototype)", "Object.create(Array.prototype)", "Number.prototype",
            "String.prototype", "Boolean.prototype", "Array.prototype"]),
        () => "(function () { return arguments; })(" + v() + ", " + v() + ")",
        () => "(function () { var o = { a: " + v() + " }; o.self = o; return o; })()",
        () => "(function () { var a = [" + v() + "]; a.push([a]); return a; })()",
        () => "(function () { var s = { x: " + v() + " }; return { a: s, b: [s] }; })()",
        () => "(function () { var o = 1; for (var i = 0; i < " + (1 + Math.floor(random() * 40))
            + "; ++i) { o = i % 2 ? [o] : { d: o }; } return o; })()",
    ];
    return pick(kinds)();
}

const replacers = [
    () => "undefined", () => "null", () => "{}", () => "5",
    () => "function (k, v) { L('r ' + k + ' ' + typeof this + ' ' + Array.isArray(this)); return v; }",
    () => "function (k, v) { L('r ' + k); return typeof v === 'number' ? v * 2 : v; }",
    () => "function (k, v) { L('r ' + k); return k === '' ? " + value(3) + " : v; }",
    // A few times only: a value that holds the key again would nest without end.
    () => "(function () { var count = 0; return function (k, v) { L('r ' + k); return (k === 'a' || k === '0') "
        + "&& count++ < 3 ? " + value(2) + " : v; }; })()",
    () => "function (k, v) { return typeof v === 'number' ? new Number(v + 1) : typeof v === 'string' ? "
        + "new String(v + '!') : v; }",
    () => "Object.assign(function (k, v) { L('r ' + k); return v; }, { call: function () { L('own call'); "
        + "return 'hijacked'; }, apply: function () { L('own apply'); return 'hijacked'; } })",
    () => "['a', 1, new String('b'), new Number(0), 'a', {}, null, true, '10', 1]",
    () => "['b', '" + pick(keys) + "', 'g', 'self', 'x', 'd', '1']",
    () => "new Proxy(['a', 'b', '0'], " + traps("rp") + ")",
    () => "[(function () { var s = new String('a'); s.toString = function () { L('replacer toString'); "
        + "return 'b'; }; return s; })(), (function () { var x = new Number(1); x.toString = function () { "
        + "L('replacer number toString'); return 'a'; }; return x; })()]",
];
const spaces = ["undefined", "2", "-1", "0", "11", "2.7", "''", "'--'", "'abcdefghijklmn'", "new Number(3)",
    "new String('~~')", "(function () { var x = new Number(1); x.valueOf = function () { L('space valueOf'); "
    + "return 4; }; return x; })()", "(function () { var x = new String('s'); x.toString = function () { "
    + "L('space toString'); return '<>'; }; return x; })()", "new Boolean(true)", "null", "{}"];
// Scripts that replaced what a serialiser written in script could call,
// and how each is put back.
const setups = [
    ["Object.defineProperty(Function.prototype, 'toJSON', { configurable: true, writable: true, value: "
        + "function (k) { L('Function.prototype.toJSON ' + k); return 'F'; } });",
        "delete Function.prototype.toJSON;"],
    ["Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, get: function () { L('get "
        + "Object.prototype.toJSON'); return undefined; } });", "delete Object.prototype.toJSON;"],
    ["Object.defineProperty(Array.prototype, '0', { configurable: true, get: function () { L('get "
        + "Array.prototype[0]'); return 'hole'; }, set: function (v) { L('set Array.prototype[0]'); } });",
        "delete Array.prototype[0]; Array.prototype.length = 0;"],
    ["var saved = Function.prototype.call; Function.prototype.call = function () { L('call'); "
        + "return 'called'; };", "Function.prototype.call = saved;"],
    ["var saved = Function.prototype.apply; Function.prototype.apply = function () { L('apply'); "
        + "return 'applied'; };", "Function.prototype.apply = saved;"],
    ["var saved = Array.prototype.push; Array.prototype.push = function () { L('push'); return 0; };",
        "Array.prototype.push = saved;"],
    ["var saved = Array.prototype.indexOf; Array.prototype.indexOf = function () { L('indexOf'); return 0; };",
        "Array.prototype.indexOf = saved;"],
    ["var saved = Reflect.apply; Reflect.apply = function () { L('Reflect.apply'); return 'applied'; };",
        "Reflect.apply = saved;"],
    ["var saved = [Object.getOwnPropertyNames, Object.keys, Array.isArray]; Object.getOwnPropertyNames = "
        + "Object.keys = Array.isArray = function () { L('replaced'); return []; };",
        "Object.getOwnPropertyNames = saved[0]; Object.keys = saved[1]; Array.isArray = saved[2];"],
];

const bodies = [];
const expected = [];
for (let i = 0; i < Number(process.argv[1]); ++i) {
    const setup = chance(0.3) ? pick(setups) : ["", ""];
    const body = "var log = ''; var L = function (s) { log += s + ';'; }; " + setup[0] + " try { var r; try { "
        + "r = 'ok ' + JSON.stringify(" + value(4) + ", " + pick(replacers)() + ", " + pick(spaces)
        + "); } catch (e) { r = 'throws ' + e.name; } return r + ' | ' + log; } finally { " + setup[1] + " }";
    bodies.push(body);
    let answer;
    try {
        answer = vm.runInNewContext("(function () {" + body + "})()", {});
    } catch (e) {
        answer = "escaped " + e;
    }
    expected.push(String(answer));
}
process.stdout.write(JSON.stringify({ bodies: bodies, expected: expected }));
)js";

// Node writes both the cases and its own answers, then the engine runs the same bodies and the two
// strings are compared. For the value `{ get g() { L('get n3'); return 1.5; }, a: true }` with no
// replacer and indentation 0, both must return `ok {"g":1.5,"a":true} | get n3;`. The part after
// the bar is the log, so an extra or missing getter call counts as a difference even when the JSON
// text is right. A cycle gives `throws TypeError` and the log; only the error's name is compared,
// because engines word their messages differently.
TEST(ScriptJsonAgainstNode, GeneratedValuesGiveNodesTextAndCalls)
{
    // Node is the reference here and no expected answers are stored, so without it on the search
    // path there is nothing to compare with and the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
        GTEST_SKIP() << "node is not installed";
    }
    QProcess node;
    // With `-e` there is no script file among the arguments, so the count is `process.argv[1]` in
    // the generator. The generator draws from its own random function with a fixed start state, so
    // every run builds the same bodies and a failing case can be reproduced. Changing the count
    // only cuts or extends the sequence, while adding a kind, replacer or space shifts the cases
    // that follow.
    node.start(
        QStringLiteral("node"), { QStringLiteral("-e"), QString::fromLatin1(generator), QStringLiteral("2000") });
    // False both when the time runs out and when node could not be started. `QProcess` collects
    // the output in memory while it waits, so a large answer cannot block node on a full pipe.
    ASSERT_TRUE(node.waitForFinished(kelo::testing::scaledSeconds(120) * 1000));
    // Checked before the output is parsed, so that an error in the generator shows up as node's
    // own message and not as unreadable JSON.
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    // Output that does not parse gives an empty object and then two empty arrays, so no separate
    // parse check is made: the size check below fails with 0 against 2000.
    const QJsonObject generated = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    const QJsonArray bodies = generated.value(QStringLiteral("bodies")).toArray();
    const QJsonArray expected = generated.value(QStringLiteral("expected")).toArray();
    // Has to equal the count passed to node above; change both together. It also keeps the loop
    // from passing over an empty list without having compared anything.
    ASSERT_EQ(bodies.size(), 2000);
    // Fatal, since the loop uses one index for both arrays.
    ASSERT_EQ(expected.size(), bodies.size());

    // One engine runs all the cases, whereas node gives each a fresh context. That works only
    // because a body undoes its setup in a `finally` block: were a replaced `Array.prototype.push`
    // left in place, later cases would log calls that node never saw. A new setup in the generator
    // therefore needs a matching line that restores everything it changed. The bodies' variables
    // are local to the wrapping function and do not carry over.
    MainScriptEngine engine { false, false, {}, std::nullopt };
    int differing = 0;
    for (int i = 0; i < bodies.size(); ++i) {
        // The body contains `return`, so it is wrapped in a function that is called at once, with
        // the same text around it as in the generator. `runText` connects, runs and disconnects
        // within the call, and the engine lives in this thread, so the result is there when it
        // returns.
        const QString body = bodies[i].toString();
        const ScriptResult result
            = runText(engine, QStringLiteral("c"), QStringLiteral("(function () {") + body + "})()");
        // A body catches whatever its `JSON.stringify` call throws, including errors from building
        // the arguments, and turns it into an ordinary `throws` string. A failed run therefore
        // means something else went wrong, such as text the engine cannot parse. The `escaped`
        // prefix matches the generator's, which marks an error that left the body in node.
        const std::string ours = result.type == ScriptResult::Type::Success
            ? result.returnValue.toString().toStdString()
            : "escaped " + result.error.toStdString();
        // Both sides are compared as UTF-8 bytes, so the positions and lengths used for the
        // excerpt below count bytes, not characters.
        const std::string theirs = expected[i].toString().toStdString();
        // The counter rises only when the strings differ, because `&&` skips the increment
        // otherwise. All differences are counted, but only the first 20 are printed, which keeps
        // the output readable when one defect affects hundreds of cases.
        if (ours != theirs && ++differing <= 20) {
            // From a little before the first difference.
            const std::size_t from = std::max<std::ptrdiff_t>(
                0, std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end()).first - ours.begin() - 80);
            // Prints the whole body, so the case can be run by hand, and 240 bytes of each answer.
            // The excerpt starts 80 bytes before the first difference: a mismatch at 100 starts it
            // at 20, and one at 30 gives -50, which is raised to 0 while the number is still
            // signed. The mismatch is never past the end of the shorter string, even when one
            // answer is the beginning of the other, so `substr` stays in range for both.
            ADD_FAILURE() << body.toStdString() << "\n  ours:  " << ours.substr(from, 240)
                          << "\n  node:  " << theirs.substr(from, 240);
        }
    }
    // Gives the full number of differing cases, including those beyond the 20 printed ones.
    EXPECT_EQ(differing, 0);
}

} // namespace
