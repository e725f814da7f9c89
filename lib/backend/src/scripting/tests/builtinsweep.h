/*
 * Supplies JavaScript source text that installs one global object, `sweep`, holding both the
 * generators of the cases and the helpers those cases call. A generator such as sweepCases,
 * walkCases or memoryCases runs no case itself: it returns a JSON array of expressions as strings,
 * which a program evaluates later. Many of those strings call back into `sweep`, through run, walk
 * or the data makers, so the prelude has to be evaluated before them in the same global scope. run
 * looks up a built-in by holder and key, makes its receiver and arguments from their names, and
 * describes the result; walk clears a shared log, makes its call, and joins the result's summary
 * with the steps logged.
 */
#pragma once
// The sweeps of the engine's built-ins for the differential tests: every
// function reachable from the global object (each constructor, prototype and
// namespace object, the iterator and generator prototypes), called on a
// table of receivers and arguments. A case is a call of one built-in; its
// text gives a line describing the value, or "threw " and the error's name
// and message. Each child program (caserunner.h) evaluates the prelude, then
// the cases; the case list is what `sweepCases(kind)` gives, in the engine
// without the program's guards.

#include <QString>

namespace kelo::testing {

// Evaluate the text as a plain script: its outer function takes the top-level `this` as the global
// object, and sweepCases writes paths starting from `this`. For example, sweepCases("elements")
// reaches Math and emits sweep.run(this["Math"], "abs", "value", "holder", ["0","1"]). Math has no
// entry in the receivers table, so it is its own receiver; "0" and "1" name no maker, so they are
// parsed as JSON, and the line is "number 0". Case strings find helpers by name as members of
// `sweep`, so a helper that a case mentions must also be in the object returned at the end.
inline QString builtinSweepPrelude()
{
    // The raw literal hands backslashes to JavaScript untouched, so an escape in a maker is
    // decoded when the prelude runs, while a doubled backslash in walkCases leaves an escape for
    // the case's own evaluation. The text must not contain the closing delimiter, a parenthesis
    // followed by js and a quote. Some numbers depend on each other: shuffled steps by 7919, which
    // shares no factor with L = 70000, so each number from 0 to 69999 comes up once before the few
    // replacements (i = 9 gives 71271 % 70000 = 1271). The indices 40000, 60000 and 69999 in the
    // helpers and callbacks assume that same L.
    return QStringLiteral(R"js(
// Everything of the sweep is a member of the one global `sweep`, which the
// walk of the global object leaves out.
var sweep = (function (G) {
var N = 700000;
var HUGE = 9007199254740991;
// Converting a large value to a primitive costs nothing: what a built-in
// walks, it walks as its own work.
function cheap(value) {
    Object.defineProperty(value, "valueOf", { configurable: true, writable: true, value: function () { return 1; } });
    Object.defineProperty(value, "toString", { configurable: true, writable: true, value: function () { return "1"; } });
    return value;
}
var bigString = "x".repeat(N);
var makers = {
    // Values of N elements, each made anew for each case.
    array: function () { return cheap(new Array(N).fill(1)); },
    holes: function () { return cheap(new Array(N)); },
    strings: function () { return cheap(new Array(N).fill("x")); },
    arrayLike: function () { var o = { length: N }; for (var i = 0; i < N; ++i) { o[i] = 1; } return cheap(o); },
    lengthOnly: function () { return cheap({ length: N }); },
    string: function () { return bigString; },
    stringObject: function () { return new String(bigString); },
    typed: function () { return cheap(new Uint8Array(N).fill(1)); },
    floats: function () { return cheap(new Float64Array(N).fill(1)); },
    buffer: function () { return new ArrayBuffer(N); },
    sharedBuffer: function () { return new SharedArrayBuffer(N); },
    view: function () { return new DataView(new ArrayBuffer(N)); },
    arrayIterator: function () { return new Array(N).fill(1)[Symbol.iterator](); },
    stringIterator: function () { return bigString[Symbol.iterator](); },
    generator: function () { return (function* () { for (var i = 0; i < N; ++i) { yield 1; } })(); },
    error: function () { return new Error(bigString); },
    // (A symbol's description stays with the engine for good.)
    symbol: function () { return Symbol("x"); },
    // A regular expression's own exec answering a match of N captures, or N
    // matches.
    execHuge: function () { var n = 0; return { exec: function () { return n++ ? null : { length: N, index: 0, 0: "x" }; } }; },
    execMany: function () {
        var n = 0;
        return { global: true, lastIndex: 0, exec: function () { return n++ < N ? { length: 1, index: 0, 0: "" } : null; } };
    },
    // Generic lengths, backed by nothing.
    lengthHuge: function () { return { length: HUGE }; },
    length32: function () { return { length: 4294967295 }; },
    holesHuge: function () { return new Array(4294967295); },
    spreadable: function () { var o = { length: HUGE }; o[Symbol.isConcatSpreadable] = true; return o; },
    rawHuge: function () { return { raw: { length: HUGE } }; },
    execForever: function () { return { global: true, lastIndex: 0, exec: function () { return { length: 1, index: 0, 0: "" }; } }; },
    // A length the engine walks element by element (an array on the
    // prototype chain), numbers the engine sorts as texts, and texts whose
    // normalization takes time growing with the square of their length.
    protoArrayHuge: function () { var o = Object.create([0]); o.length = 4294967295; return o; },
    manyNumbers: function () { var a = [7]; for (var i = 0; i < 22; ++i) { a = a.concat(a); } return a; },
    marks: function () { return "\u0301\u0316".repeat(N / 2); },
    pairs: function () { return "A\u030A".repeat(N / 2); },
    // Small values.
    map: function () { return new Map([[1, 1], [2, 2]]); },
    set: function () { return new Set([1, 2]); },
    mapIterator: function () { return new Map([[1, 1], [2, 2]]).entries(); },
    setIterator: function () { return new Set([1, 2]).values(); },
    date: function () { return new Date(0); },
    promise: function () { return Promise.resolve(1); },
    number: function () { return 1; },
    boolean: function () { return true; },
    "function": function () { return function (x) { return x; }; },
    // A native function made anew for each case, which a case may change
    // (Object.assign onto it, say).
    native: function () { return Math.max.bind(null); },
    object: function () { return {}; },
    cb: function () { return function (x) { return x; }; },
    nativeCb: function () { return Math.abs; },
    empty: function () { return /(?:)/; },
    emptyG: function () { return /(?:)/g; },
    group: function () { return /(x)/g; },
    regexp: function () { return /x/g; },
    "undefined": function () { return undefined; },
};
function valueOf(name) { return makers.hasOwnProperty(name) ? makers[name]() : JSON.parse(name); }
// A line of the value: its kind, sizes and first element.
function describe(v) {
    var t = typeof v;
    if (t === "string") { return "string " + v.length + " " + v.slice(0, 20); }
    if (t === "symbol") { return "symbol"; }
    if ((t !== "object" && t !== "function") || v === null) { return t + " " + String(v); }
    if (v instanceof Error) { return "Error: " + v.name; }
    var length = v.length, size = v.size, byteLength = v.byteLength;
    return t + " " + Object.prototype.toString.call(v) + " " + length + " " + size + " " + byteLength + " "
        + (typeof length === "number" && length > 0 && t === "object" ? describe(v[0]) : "");
}
// A function of a script (a guard's own, in the engine with the guards):
// its prototype can be replaced, as no built-in's can.
var isScript = function (f) {
    var d = Object.getOwnPropertyDescriptor(f, "prototype");
    return d !== undefined && d.writable === true;
};
// One case: holder[key] (its value, getter or setter) called on a receiver
// with arguments, each named in makers or written in JSON, or made with new.
function run(holder, key, kind, receiver, args) {
    var d = Object.getOwnPropertyDescriptor(holder, key);
    var f = d && (kind === "construct" ? d.value : d[kind]);
    var prefix = typeof f === "function" && isScript(f) ? "script " : "";
    // The last match a regular expression made, which some getters give,
    // is the same in every case.
    /(?:)/.exec("");
    try {
        var r = receiver === "holder" ? holder : valueOf(receiver);
        var a = args.map(valueOf);
        if (kind !== "construct") { return prefix + describe(Reflect.apply(f, r, a)); }
        return prefix + describe(a.length === 0 ? new f() : a.length === 1 ? new f(a[0]) : new f(a[0], a[1]));
    } catch (e) {
        return prefix + "threw " + describe(e) + (e instanceof Error ? " | " + String(e.message).slice(0, 200) : "");
    }
}
// The walks the guards take over from the engine on long lengths, each
// case a call on a length just above the guard's quick walks, whose result
// and every step a script sees (the elements read through a getter, the
// callbacks' calls) are written down.
var L = 70000;
var log = [];
function logged(text) { if (log.length < 200) { log.push(text); } }
function sparseLike() {
    var o = { length: L, 3: "a", 40000: "b", 50000: NaN, 69999: 0 };
    Object.defineProperty(o, 60000, { configurable: true, enumerable: true,
        get: function () { logged("get 60000"); return "g"; }, set: function (v) { logged("set 60000 " + v); } });
    return o;
}
function holeyArray() { var a = new Array(L); a[3] = "a"; a[40000] = "b"; a[69999] = 0; return a; }
function denseArray() { var a = new Array(L).fill(1); a[40000] = "b"; a[50000] = NaN; return a; }
function lengthGetter() {
    var o = { 5: "x", 68000: "y" };
    Object.defineProperty(o, "length", { get: function () { logged("length"); return L; } });
    return o;
}
function spreadable(o) { o[Symbol.isConcatSpreadable] = true; return o; }
// A length a step of the walk shrinks, the step a setter of the receiver.
function shrinking(array) {
    var o = array ? new Array(L).fill(1) : { length: L, 3: "a", 65000: "b" };
    Object.defineProperty(o, 60000, { configurable: true, enumerable: true,
        get: function () { return "g"; }, set: function (v) { logged("set 60000 " + v); o.length = 61000; } });
    return o;
}
// Named properties past the quick walks, besides the elements.
function manyNamed() {
    var o = sparseLike();
    for (var i = 0; i < L; ++i) { o["k" + i] = i; }
    o[Symbol("s")] = "sym";
    Object.defineProperty(o, "hidden", { value: "h", enumerable: false });
    return o;
}
function protoArray() { var o = Object.create([0, 1]); o.length = L; o[3] = "a"; o[69999] = "z"; return o; }
// Numbers in an order of their own, each once, and a few values that sort
// alike as texts or go last.
function shuffled() {
    var a = [];
    for (var i = 0; i < L; ++i) { a.push((i * 7919) % L); }
    a[10] = undefined; a[20] = "10"; a[30] = null; delete a[40];
    return a;
}
// Plain data for JSON.stringify, past what the guard writes in one piece:
// values of every kind (those left out of objects, written null in arrays),
// texts and keys to quote, members that alone hold more than a piece, empty
// containers.
var jsonSymbol = Symbol("s");
function jsonMixed(n) {
    var a = [];
    for (var i = 0; i < n; ++i) {
        var k = i % 10;
        a.push(k === 0 ? null : k === 1 ? true : k === 2 ? undefined : k === 3 ? function () {} : k === 4 ? jsonSymbol
            : k === 5 ? 'q"\\\n\u2028\u0001' + i : k === 6 ? {} : k === 7 ? [] : k === 8 ? NaN : -i / 7);
    }
    return a;
}
function jsonObjects(n) {
    var a = [];
    for (var i = 0; i < n; ++i) { a.push({ k: i, s: "abc", t: [1, { u: null }], f: function () {}, v: undefined }); }
    return a;
}
function jsonKeyed(n) {
    var o = JSON.parse('{"__proto__": 1}');
    for (var i = 0; i < n; ++i) { o[(i % 3 === 0 ? "" : 'k\n"') + i] = i % 5 === 0 ? undefined : i % 5 === 1 ? function () {} : i; }
    o[7] = "seven"; o[100000] = "big";
    return o;
}
function jsonLeftOut(n) { var o = {}; for (var i = 0; i < n; ++i) { o["x" + i] = i % 2 ? undefined : function () {}; } return o; }
function jsonNested(leaf, depth) {
    var v = leaf;
    for (var i = 0; i < depth; ++i) { v = i % 2 ? [1, v, 2] : { a: 1, b: v, c: [] }; }
    return v;
}
// A text's length and a sum of its characters.
function checksum(s) {
    var h = 0;
    for (var i = 0; i < s.length; ++i) { h = (h * 31 + s.charCodeAt(i)) | 0; }
    return s.length + ":" + h;
}
function summary(v) {
    if (Array.isArray(v) || (typeof v === "object" && v !== null && typeof v.length === "number")) {
        var keys = Object.keys(v), seen = [];
        for (var i = 0; i < keys.length && seen.length < 12; ++i) { seen.push(keys[i] + "=" + String(v[keys[i]])); }
        return "[" + v.length + " " + keys.length + " keys: " + seen.join(",") + " .. " + keys.slice(-3).join(",") + "]";
    }
    if (typeof v === "string") { return "string " + v.length + " " + v.slice(0, 40) + " .. " + v.slice(-20); }
    return typeof v + " " + String(v);
}
function walk(call) {
    log = [];
    var result;
    try { result = summary(call()); } catch (e) { result = "threw " + (e instanceof Error ? e.name : String(e)); }
    return result + " | " + log.join(";");
}
function walkCases() {
    var receivers = ["sweep.sparseLike()", "sweep.holeyArray()", "sweep.denseArray()", "sweep.lengthGetter()",
        "new Uint8Array(sweep.L).fill(2, 100, 200)", "new String('ab'.repeat(sweep.L / 2))"];
    var calls = [];
    var each = function (method, argumentLists) {
        receivers.forEach(function (r) {
            argumentLists.forEach(function (a) { calls.push("Array.prototype." + method + ".call(" + r + (a ? ", " + a : "") + ")"); });
        });
    };
    each("includes", ["'a'", "'b', 40001", "0", "NaN", "undefined", "'g', -15000", "2, -1e9", "'z'", "'b', 1e9", "1, 69999.5"]);
    each("fill", ["7", "7, 1000", "7, -10", "7, 100, -10", "7, 69998, 1e9", "7, -3, -1"]);
    ["sweep.shrinking(false)", "sweep.shrinking(true)"].forEach(function (r) {
        calls.push("Array.prototype.fill.call(" + r + ", 7)");
    });
    var callback = function (body) { return "function (v, i, o) { if (v !== undefined || i % 10000 === 0) { sweep.logged(i + ':' + v + ':' + (o === this)); } " + body + " }"; };
    each("every", [callback("return i < 60000;"), callback("return true;") + ", 'that'"]);
    each("some", [callback("return v === 'b';"), callback("return false;")]);
    each("forEach", [callback("if (i === 40000) { throw new Error('at ' + i); }"), callback("")]);
    each("map", [callback("return typeof v === 'string' ? v + '!' : i;")]);
    each("filter", [callback("return typeof v === 'string';")]);
    each("reduce", ["function (a, v, i) { if (v !== undefined) { sweep.logged(i + ':' + v); } return a + 1; }",
        "function (a, v, i) { return i === 50000 ? undefined.x : a; }, 0"]);
    each("reduceRight", ["function (a, v, i) { if (v !== undefined) { sweep.logged(i + ':' + v); } return a + 1; }",
        "function (a, v) { return a + (v === undefined ? 0 : 1); }, -1"]);
    each("splice", ["1", "100, 5", "100, 5, 'x', 'y'", "-10", "0, 0, 'z'", ""]);
    each("toLocaleString", [""]);
    receivers.push("sweep.protoArray()");
    each("unshift", ["'u'", "'u', 'v'", ""]);
    ["sweep.shuffled()", "sweep.denseArray()", "sweep.holeyArray()", "sweep.protoArray()", "sweep.sparseLike()"].forEach(
        function (r) { calls.push(r + ".sort()", "Array.prototype.sort.call(" + r + ", undefined)"); });
    // A long sort's comparisons made by the guards' call of the comparator.
    ["function (x, y) { return x < y ? -1 : x > y ? 1 : 0; }",
        "function (x, y) { 'use strict'; if (this !== undefined) { sweep.logged('this'); } "
            + "return { valueOf: function () { return String(y) < String(x) ? -1 : 1; } }; }",
        "function (x, y) { if (x === 69999 || y === 69999) { sweep.logged('throws'); throw new Error('at ' + x); } return 0; }",
        "function (x, y) { return this.sign * (x - y); }.bind({ sign: -1 })",
        "new Proxy(function (x, y) { return String(x).length - String(y).length; }, {})", "'order'", "null"].forEach(
        function (comparator) {
            ["sweep.shuffled()", "sweep.holeyArray()", "sweep.protoArray()", "sweep.sparseLike()"].forEach(function (r) {
                calls.push(r + ".sort(" + comparator + ")");
            });
        });
    var texts = ["'A\\u030A\\u0301 \\u1100\\u1161\\u11A8 \\uD835\\uDC00\\u0301 e\\u0316\\u0301 \\u00C5\\u030A \\uFB01 x'.repeat(5000)",
        "'\\u0301\\u0316'.repeat(3000) + 'a'", "'\\u00C5'.repeat(20000)", "'\\uAC00\\u11A8\\u1100\\u1161'.repeat(5000)"];
    texts.forEach(function (t) {
        ["", "'NFC'", "'NFD'", "'NFKC'", "'NFKD'", "'nfc'"].forEach(function (form) {
            calls.push("sweep.checksum(" + t + ".normalize(" + form + "))");
        });
    });
    ["','", "''", "'ab'", "'', 70001", "',', 3", "'x'"].forEach(function (a) {
        calls.push("'ab,'.repeat(30000).split(" + a + ")", "Array.prototype.join.call(new String('a,b,'.repeat(20000)).split(" + a + "), '|')");
    });
    [["sweep.jsonMixed(1100000)", ["", ", null, 2", ", null, '\\t'"]],
        ["sweep.jsonObjects(160000)", ["", ", null, 2"]], ["sweep.jsonKeyed(1100000)", [", null, 1"]],
        ["sweep.jsonLeftOut(1100000)", [""]],
        ["{ data: sweep.jsonMixed(1100000), meta: { n: 1, list: sweep.jsonObjects(1000) }, empty: {}, none: [] }",
            [", null, 2"]],
        ["[sweep.jsonMixed(10), sweep.jsonMixed(1050000), 'x', [sweep.jsonMixed(1048575), {}], sweep.jsonKeyed(20000)]",
            ["", ", null, new String('--')"]],
        ["sweep.jsonNested(sweep.jsonMixed(1100000), 20)", [", null, '\\t'"]], ["[sweep.jsonMixed(1048574)]", [""]],
        ["sweep.jsonMixed(1048576)", ["", ", undefined, '0123456789abc'"]]].forEach(function (c) {
        c[1].forEach(function (gap) { calls.push("sweep.checksum(JSON.stringify(" + c[0] + gap + "))"); });
    });
    calls.push("[].concat(sweep.spreadable(sweep.sparseLike()))", "Array.prototype.concat.call(sweep.sparseLike(), [1], 2)",
        "[0].concat(new Array(sweep.L), sweep.spreadable({ length: 3, 1: 'q' }))",
        "[].concat(sweep.holeyArray(), sweep.spreadable(sweep.lengthGetter()))",
        "[].concat(sweep.denseArray(), new Array(sweep.L))");
    calls.push("String.raw({ raw: { length: sweep.L, 0: 'a', 100: 'b', 69999: 'z' } }, 1, 2, 3)",
        "String.raw({ raw: sweep.lengthGetter() }, 'sub')", "String.raw({ raw: sweep.spreadable(sweep.sparseLike()) })");
    var exec = function (results) {
        return "{ global: true, lastIndex: 0, n: 0, exec: function () { sweep.logged('exec ' + this.lastIndex); return this.n < "
            + results.length + " ? " + JSON.stringify(results) + "[this.n++] : null; } }";
    };
    var results = [{ 0: "b", 1: "c", 2: undefined, index: 1, length: 3 }, { 0: "", index: 4, length: 1 },
        { 0: "xy", 1: "q", index: 9, length: 2 }];
    [exec(results), "{ exec: function () { return { 0: 'ab', 1: 'z', index: 0, length: 2 }; } }"].forEach(function (rx) {
        calls.push("RegExp.prototype[Symbol.match].call(" + rx + ", 'abcdefghijklmn')");
        ["'<$1|$2|$&|$`|$$|$10>'", "function () { sweep.logged(JSON.stringify([].slice.call(arguments))); return '#'; }"].forEach(
            function (replacement) { calls.push("RegExp.prototype[Symbol.replace].call(" + rx + ", 'abcdefghijklmn', " + replacement + ")"); });
    });
    // The own properties listed, of objects of more than the guards leave to
    // the engine; a getter logs each read.
    ["Object.keys", "Object.values", "Object.entries", "Object.getOwnPropertyNames",
        "Object.getOwnPropertyDescriptors", "Reflect.ownKeys"].forEach(function (list) {
        ["sweep.sparseLike()", "sweep.holeyArray()", "sweep.denseArray()", "sweep.manyNamed()", "'ab'.repeat(sweep.L)",
            "new String('ab'.repeat(sweep.L))", "new Uint8Array(sweep.L).fill(2, 100, 200)", "sweep.protoArray()"].forEach(
            function (r) { calls.push("sweep.listed(" + list + "(" + r + "))"); });
    });
    // Replaced and matched by a global expression, on a text longer than
    // the guards leave to the engine.
    var text = "'abcab,'.repeat(12000)";
    var tail = "('x'.repeat(40000) + 'abcab,' + 'y'.repeat(40000) + 'cab')";
    ["/a/g", "/(a)(b)?/g", "/(?:)/g", "/b|(c)/g", "/(a)(b)(c)(a)(b)(,)(a)(b)(c)(a)(b)(,)/g", "/x/g", "/./gu", "/a/gy"].forEach(
        function (rx) {
            ["'<$&>'", "'[$1|$2]'", "'$$$0$01$10$12$3$'", "'$x-'", "''", "{ toString: function () { return '#$&'; } }"].forEach(
                function (replacement) { calls.push("sweep.checksum(" + text + ".replace(" + rx + ", " + replacement + "))"); });
            calls.push(text + ".match(" + rx + ")");
        });
    ["'$`'", "\"$'\"", "'$`$&$\\''"].forEach(function (replacement) {
        calls.push("sweep.checksum(" + tail + ".replace(/(a)(b)?/g, " + replacement + "))");
    });
    calls.push("sweep.checksum(" + text + ".replace(/a/g))",
        "(function () { var s = new String(" + text + "); s.toString = function () { return 'no'; }; return sweep.checksum(s.replace(/a/g, 'x')); })()",
        "sweep.checksum(String.prototype.replace.call({ toString: function () { sweep.logged('toString'); return " + text + "; } }, /b/g, 'y'))",
        "(function () { var r = /a/g; Object.defineProperty(r, 'lastIndex', { writable: false }); return " + text + ".replace(r, 'z'); })()",
        "(function () { var r = /a/g; r.lastIndex = 7; var x = sweep.checksum(" + text + ".replace(r, 'z')); return x + ' ' + r.lastIndex; })()",
        "sweep.checksum(('\\uD83D\\uDE00a').repeat(30000).replace(/(?:)/gu, '-'))",
        "(function () { var r = /b/g; r.lastIndex = 9; var m = " + text + ".match(r); return m.length + ' ' + r.lastIndex; })()");
    return JSON.stringify(calls.map(function (c) { return "sweep.walk(function () { return " + c + "; })"; }));
}
// A list of properties as a line: its length, its first and last entries,
// each entry a key, a value or a pair; a descriptors object by its keys and
// the descriptors of its first and last.
function listed(v) {
    var entry = function (x) {
        if (typeof x === "symbol") { return "symbol"; }
        if (Array.isArray(x)) { return x.map(entry).join(":"); }
        if (typeof x === "object" && x !== null) {
            return Reflect.ownKeys(x).map(function (k) { return String(k) + "=" + (typeof x[k] === "function" ? "function" : String(x[k])); }).join(",");
        }
        return String(x);
    };
    if (Array.isArray(v)) { return "[" + v.length + " " + v.slice(0, 4).map(entry) + " .. " + v.slice(-4).map(entry) + "]"; }
    var keys = Reflect.ownKeys(v);
    return "{" + keys.length + " " + keys.slice(0, 4).map(entry) + " .. " + keys.slice(-4).map(entry) + " "
        + entry(v[keys[0]]) + " " + entry(v[keys[keys.length - 1]]) + "}";
}
// Built-ins that make more than a run's memory limit in one call, on inputs
// below it: a case each, its input made in the case.
function memoryCases() {
    var text = "'ab'.repeat(2.5e7)";
    var array = "new Array(4e6).fill(1)";
    var calls = [];
    ["Object.keys", "Object.values", "Object.entries", "Object.getOwnPropertyNames",
        "Object.getOwnPropertyDescriptors", "Reflect.ownKeys"].forEach(function (list) {
        calls.push(list + "(new String(" + text + "))", list + "(new Uint8Array(5e7))");
        // The values of an array of numbers take no more than the array
        // itself: below the limit, however they are listed.
        if (list !== "Object.values") { calls.push(list + "(" + array + ")"); }
        if (list !== "Reflect.ownKeys") { calls.push(list + "(" + text + ")"); }
    });
    calls.push(text + ".match(/./g)", text + ".match(/(?:)/g)", "RegExp.prototype[Symbol.match].call(/a|b/g, " + text + ")",
        text + ".replace(/./g, 'xxxx')", text + ".replace(/(?:)/g, '-')", text + ".replace(/(a)/g, '$1$&')",
        text + ".replace(/b/g, function () { return 'yy'; })",
        text + ".split('')", text + ".split('b')", "/b/g[Symbol.split](" + text + ")",
        "/./g[Symbol.replace](" + text + ", 'xxxx')", "/./g[Symbol.replace](" + text + ", String)",
        // Loops of the engine that call a built-in at each step.
        "Promise.all(" + array + ")", "Promise.race(" + array + ")",
        // A text of plain data, an object repeated: gigabytes.
        "JSON.stringify(new Array(1e5).fill(sweep.jsonObjects(100)))");
    return JSON.stringify(calls.map(function (c) { return "(" + c + ").length"; }));
}
// JSON.stringify of plain data whose text takes the engine's own walk many
// seconds: each case builds its data in a fraction of the half second
// before its interruption (an object repeated holds many values).
function jsonInterruptCases() {
    return JSON.stringify(["JSON.stringify(new Array(100000).fill(sweep.jsonObjects(1000))).length",
        "JSON.stringify({ data: new Array(100000).fill(sweep.jsonObjects(1000)) }, null, 2).length",
        "JSON.stringify([sweep.jsonObjects(70000), new Array(100000).fill(sweep.jsonMixed(7000))]).length"]);
}
// The cases of a sweep: "elements" calls each built-in on values of N
// elements, "lengths" on generic lengths backed by nothing.
function sweepCases(sweep) {
    var seen = [], out = [];
    // The script engine ends the program once it collects a dead key of
    // these; the program refuses them.
    seen.push(WeakMap, WeakSet);
    var isObject = function (v) { return (typeof v === "object" && v !== null) || typeof v === "function"; };
    var wellKnown = {};
    Object.getOwnPropertyNames(Symbol).forEach(function (n) {
        if (typeof Symbol[n] === "symbol") { wellKnown[String(Symbol[n])] = "Symbol." + n; }
    });
    var keyText = function (k) { return typeof k === "symbol" ? wellKnown[String(k)] : JSON.stringify(k); };
    var elements = sweep === "elements";
    var typedPrototype = Object.getPrototypeOf(Int8Array.prototype);
    var arrays = elements ? ["array", "holes", "strings", "arrayLike", "lengthOnly", "stringObject", "typed"]
                          : ["lengthHuge", "length32", "holesHuge", "protoArrayHuge", "manyNumbers"];
    var receivers = [
        [Array.prototype, arrays],
        [Object.prototype, elements ? ["array", "arrayLike", "string", "typed"] : ["lengthHuge", "holesHuge"]],
        [String.prototype, elements ? ["string"] : ["string", "marks", "pairs"]],
        [typedPrototype, ["typed", "floats"]],
        [ArrayBuffer.prototype, ["buffer"]],
        [SharedArrayBuffer.prototype, ["sharedBuffer"]],
        [DataView.prototype, ["view"]],
        [Map.prototype, ["map"]], [Set.prototype, ["set"]],
        [RegExp.prototype, elements ? ["empty", "emptyG", "group", "execHuge", "execMany"] : ["regexp", "execForever"]],
        [Function.prototype, ["function", "native"]],
        [Date.prototype, ["date"]], [Number.prototype, ["number"]], [Boolean.prototype, ["boolean"]],
        [Symbol.prototype, ["symbol"]], [Promise.prototype, ["promise"]],
        [Object.getPrototypeOf([][Symbol.iterator]()), ["arrayIterator"]],
        [Object.getPrototypeOf(""[Symbol.iterator]()), ["stringIterator"]],
        [Object.getPrototypeOf(new Map().entries()), ["mapIterator"]],
        [Object.getPrototypeOf(new Set().values()), ["setIterator"]],
        [Object.getPrototypeOf((function* () {})()), ["generator"]],
        [Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]())), ["arrayIterator", "generator"]],
    ];
    ["Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"].forEach(function (n) {
        receivers.push([G[n].prototype, ["error"]]);
    });
    ["Int8Array", "Uint8Array", "Uint8ClampedArray", "Int16Array", "Uint16Array", "Int32Array", "Uint32Array",
        "Float32Array", "Float64Array"].forEach(function (n) { receivers.push([G[n].prototype, ["typed"]]); });
    var receiversOf = function (holder) {
        for (var i = 0; i < receivers.length; ++i) {
            if (receivers[i][0] === holder) { return receivers[i][1]; }
        }
        return null;
    };
    var small = elements ? [[], ["cb"], ["0", "1"], ["empty"], ["string"]]
                         : [[], ["cb"], ["nativeCb"], ["1"], ["0", "1"], ["regexp"], ["\"x\""]];
    var large = [];
    // An array-like argument of N elements stands for any: a built-in walks
    // its indices whether it has elements or not.
    (elements ? ["array", "string", "typed", "lengthOnly"] : ["lengthHuge", "holesHuge", "spreadable", "rawHuge"])
        .forEach(function (k) { large.push([k], ["object", k], ["native", "undefined", k]); });
    if (!elements) { large.push(["cb", "lengthHuge"], ["nativeCb", "lengthHuge"]); }
    var isConstructor = function (f) {
        try { Reflect.construct(String, [], f); return true; } catch (e) { return false; }
    };
    function walk(o, expression) {
        if (!isObject(o) || seen.indexOf(o) >= 0) { return; }
        seen.push(o);
        var keys = Reflect.ownKeys(o);
        for (var i = 0; i < keys.length; i++) {
            var k = keys[i], d = Object.getOwnPropertyDescriptor(o, k);
            if ((typeof k === "symbol" && !wellKnown[String(k)]) || (o === G && k === "sweep")) { continue; }
            ["value", "get", "set"].forEach(function (kind) {
                var v = d[kind];
                if (typeof v === "function" && seen.indexOf(v) < 0) {
                    var call = function (how, r, a) {
                        out.push("sweep.run(" + expression + ", " + keyText(k) + ", \"" + how + "\", \"" + r + "\", "
                            + JSON.stringify(a) + ")");
                    };
                    var rs = receiversOf(o);
                    (rs || ["holder"]).forEach(function (r) { small.forEach(function (a) { call(kind, r, a); }); });
                    large.forEach(function (a) { call(kind, rs ? rs[0] : "holder", a); });
                    if (kind === "value" && isConstructor(v)) {
                        [[]].concat(large.filter(function (a) { return a.length === 1; })).forEach(function (a) {
                            call("construct", "holder", a);
                        });
                    }
                }
                if (isObject(v) && kind === "value") { walk(v, expression + "[" + keyText(k) + "]"); }
            });
        }
        var p = Object.getPrototypeOf(o);
        if (p) { walk(p, "Object.getPrototypeOf(" + expression + ")"); }
    }
    walk(G, "this");
    [["[][Symbol.iterator]()", [][Symbol.iterator]()], ["\"\"[Symbol.iterator]()", ""[Symbol.iterator]()],
        ["new Map().entries()", new Map().entries()], ["new Set().values()", new Set().values()],
        ["(function* () {})()", (function* () {})()], ["(function* () {})", (function* () {})]].forEach(function (e) {
        walk(e[1], e[0]);
    });
    return JSON.stringify(out);
}
return { run: run, sweepCases: sweepCases, walkCases: walkCases, memoryCases: memoryCases, listed: listed,
    walk: walk, logged: logged, L: L,
    sparseLike: sparseLike, holeyArray: holeyArray, denseArray: denseArray, lengthGetter: lengthGetter,
    spreadable: spreadable, manyNamed: manyNamed, protoArray: protoArray, shuffled: shuffled, checksum: checksum,
    shrinking: shrinking, jsonInterruptCases: jsonInterruptCases, jsonMixed: jsonMixed, jsonObjects: jsonObjects,
    jsonKeyed: jsonKeyed, jsonLeftOut: jsonLeftOut, jsonNested: jsonNested };
})(this);
)js");
}

} // namespace kelo::testing
