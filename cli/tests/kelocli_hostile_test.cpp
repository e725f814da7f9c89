// The program under input meant to bring it down: huge and deep values,
// endless runs, slow clients, web pages that drive the server. After each
// case a good request must still be answered.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/repeateditems.h>
#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelo::cli {
namespace {

using namespace std::chrono_literals;
using kelo::testing::repeated;
using testing::answerObject;
using testing::httpPost;
using testing::Kelocli;
using testing::rawExchange;
using testing::RawExchange;
using testing::RunResult;

// Limits far below the defaults keep the cases light; the defaults differ
// only in size. A run may use more memory than one value (deep recursion
// touches stack).
constexpr const char* valueLimit = "67108864";
constexpr const char* runMemoryLimit = "268435456";
// The endless loops run into the time limit; the doubling string must reach
// the memory limit before it, which takes a fraction of a second in an idle
// release build, several times more under the sanitizers and on a loaded
// machine.
constexpr int timeLimitSeconds = kelo::testing::scaledSeconds(1);

std::string timeLimitError()
{
    return "Error: Interrupted: time limit of " + std::to_string(timeLimitSeconds) + " s exceeded";
}

const QByteArray hostileModule = R"(
export function add(a, b) { return a + b; }
export function repeat(n) { return "x".repeat(n); }
export function length(s) { return s.length; }
export function count(a) { return a.length; }
export function doubling() { var s = "x"; for (;;) { s += s; } }
export function sparse(index) { var a = []; a[index] = 1; return a; }
export function loop() { for (;;) {} }
export function caughtLoop() { for (;;) { try { for (;;) {} } catch (e) {} } }
export function rejected() { return Promise.reject(new Error("no")); }
export function pending() { return new Promise(function () {}); }
export function getter() { return { a: 1, get b() { throw new Error("getter"); } }; }
export function nested(depth) { var o = {}; for (var i = 0; i < depth; ++i) { o = { a: o }; } return o; }
export function deepNative(depth) { return kelo.io.fs.exists(nested(depth)); }
export function deepJson(depth) { return JSON.stringify(nested(depth)).length; }
// A toJSON method found on a function, or on what a toJSON or a replacer
// answered, that answers a deep value.
export function deepToJson(road, depth) {
    var deep = function () { return nested(depth); };
    var withToJson = function (f) { f.toJSON = deep; return f; };
    var roads = {
        "function": function () { return JSON.stringify({ a: withToJson(function () {}) }); },
        "arrow": function () { return JSON.stringify([withToJson(() => 1)]); },
        "class": function () { return JSON.stringify(withToJson(class {})); },
        "proxy": function () {
            return JSON.stringify([new Proxy(function () {}, { get: function (t, k) { return k === "toJSON" ? deep : t[k]; } })]);
        },
        "prototype": function () {
            Object.defineProperty(Function.prototype, "toJSON", { configurable: true, writable: true, value: deep });
            try { return JSON.stringify({ a: [function () {}] }); } finally { delete Function.prototype.toJSON; }
        },
        "returned": function () { return JSON.stringify({ a: { toJSON: function () { return { x: 1, toJSON: deep }; } } }); },
        "replaced": function () {
            return JSON.stringify(1, function (k, v) { return k === "" ? { x: 1, toJSON: deep } : v; });
        },
    };
    return roads[road]();
}
export function read(path) { return kelo.io.fs.readFile(path); }
export function settingWritten() { return kelo.io.settings.read("probe"); }
export function wideParse(n) { return JSON.parse("[" + new Array(n).fill("1").join(",") + "]").length; }
export function wideSpread(n) { return Math.max(...new Array(n).fill(1)); }
export function wideReflect(n) { return Reflect.apply(Math.max, null, new Array(n).fill(1)); }
export function wideConstruct(n) { return Reflect.construct(Array, new Array(n).fill(1)).length; }
export function wideBound(n) { return Math.max.bind(null).apply(null, new Array(n).fill(1)); }
export function wideArguments(n) {
    return (function () { return Math.max(...arguments); }).apply(null, new Array(n).fill(1));
}
// A PNG file that states its size and holds no pixels.
function pngHeader(width, height) {
    var crc32 = function (bytes) {
        var crc = -1;
        for (var i = 0; i < bytes.length; ++i) {
            crc ^= bytes[i];
            for (var k = 0; k < 8; ++k) { crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1)); }
        }
        return (crc ^ -1) >>> 0;
    };
    var big = function (n) { return [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255]; };
    var chunk = function (type, data) {
        var typed = type.split("").map(function (c) { return c.charCodeAt(0); }).concat(data);
        return big(data.length).concat(typed, big(crc32(typed)));
    };
    var bytes = [137, 80, 78, 71, 13, 10, 26, 10].concat(chunk("IHDR", big(width).concat(big(height), [8, 6, 0, 0, 0])),
        chunk("IDAT", [0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01]), chunk("IEND", []));
    return new Uint8Array(bytes).buffer;
}
function imagePdf(type, data) {
    return kelo.documentCreator.renderIntoPdf([[{ type: "image", content: { width: 12, type: type, uuid: "picture",
        data: data, alignment: "left" } }]], { orientation: "portrait" }).byteLength;
}
export function rasterAsSvg(width, height) { return imagePdf("svg", pngHeader(width, height)); }
export function largeSvg(width, height) {
    return imagePdf("svg", '<svg xmlns="http://www.w3.org/2000/svg" width="' + width + '" height="' + height + '"/>');
}
// A drawing of one picture whose reference is spelt as given, "PNG" in it
// the base64 text of a PNG file that states width x height pixels; an
// attribute before the reference holds a '>'.
export function drawingOf(reference, width, height) {
    var png = kelo.util.arrayBufferToString(kelo.util.toBase64(pngHeader(width, height)));
    return imagePdf("svg", '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        + 'width="10" height="10"><image id="a>b" width="10" height="10" xlink:href="'
        + reference.replace("PNG", png) + '"/></svg>');
}
export function proxies(n) {
    var sum = 0;
    for (var i = 0; i < n; ++i) { sum += new Proxy({ a: 1, garbage: new Array(1000).fill({}) }, {}).a; }
    return sum;
}
export function weakMap() { return new WeakMap(); }
export function largeBuffer() { return new ArrayBuffer(2e9).byteLength; }
// A drawn part of n edges, a spiky star, made over and over: each step is
// native work on the whole outline.
export function largePart(n) {
    var segments = [], point = function (i) {
        var t = 2 * Math.PI * (i % n) / n, r = (100 + 40 * Math.sin(7 * t)) * (i % 2 ? 0.97 : 1);
        return { entries: [r * Math.cos(t), r * Math.sin(t)] };
    };
    for (var i = 0; i < n; ++i) { segments.push({ type: "line", content: { from: point(i), to: point(i + 1) } }); }
    var a3 = kelo.geo.assembly, iop = kelo.geo.util.createIop(segments);
    for (;;) { a3.fromIop(iop, 2, "part"); }
}
)";

std::string call(const std::string& function, const std::string& args = "[]", const std::string& module = "hostile.js")
{
    return R"({"modulePath":")" + module + R"(","functionName":")" + function + R"(","args":)" + args + "}";
}

std::string statusLine(const RawExchange& exchange)
{
    return exchange.received.substr(0, exchange.received.find("\r\n"));
}

// A script that nests native steps, and what it gives (below).
struct StackCase;

class KelocliHostileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelocli.writeScript(QStringLiteral("hostile.js"), hostileModule);
        kelocli.writeScript(QStringLiteral("broken.js"), "export function f( {\n");
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("script/max_value_bytes", valueLimit);
        settings.setValue("script/max_run_memory_bytes", runMemoryLimit);
        settings.setValue("script/server_time_limit_seconds", timeLimitSeconds);
    }

    void startServer(const QStringList& extra = {}) { testing::startServer(kelocli, port, server, extra); }

    // The server of the wide sources (sourcesModule below).
    void startSourcesServer();

    void expectStillServing() { testing::expectStillServing(port, *server, "hostile.js"); }

    void expectOnEveryRoad(const std::vector<StackCase>& cases);

    Kelocli kelocli;
    testing::ServerProcess server;
    std::uint16_t port = 0;
};

TEST_F(KelocliHostileTest, RunsThatWouldEndTheProgramEndAsErrors)
{
    // A file above the value limit, without taking the disk space.
    const QString largeFile = QDir(kelocli.home()).filePath(QStringLiteral("large.bin"));
    {
        QFile file(largeFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    struct Case {
        std::string body;
        QString type;
        QString error;
        // Under the sanitizers, whose shadow memory counts in the run's memory
        // watch, the run may end by that guard first.
        QString sanitizedError = {};
        // An error that ends the run as well in any build: which of two
        // guards strikes first depends on the machine's speed.
        QString otherError = {};
    };
    const QString memoryLimitError = QStringLiteral(
        "RangeError: The run used more than 268435456 bytes of memory (program setting script/max_run_memory_bytes)");
    const std::vector<Case> cases {
        { call("repeat", "[1073741824]"), "Error",
            "RangeError: String.prototype.repeat: a result of 1073741824 characters is above the limit of 67108864 "
            "bytes" },
        { call("doubling"), "Error", memoryLimitError },
        { call("sparse", "[50000000]"), "Error",
            "RangeError: Result array of 50000001 elements, more than 16777216 (program setting "
            "script/max_array_elements)" },
        { call("sparse", "[4294967294]"), "Error", "RangeError: Result array of 4294967295 elements" },
        { call("loop"), "Error", QString::fromStdString(timeLimitError()) },
        { call("caughtLoop"), "Error", QString::fromStdString(timeLimitError()) },
        // The native geometry polls the run's deadline (once a single part of
        // these edges took many minutes, every other client waiting). Each
        // part made stays with the run, so a machine that makes them fast
        // reaches the memory limit before the time limit: either ends the run.
        { call("largePart", "[50000]"), "Error", QString::fromStdString(timeLimitError()), {}, memoryLimitError },
        { call("rejected"), "Error", "Error: Asynchronous results are not supported" },
        { call("pending"), "Error", "Error: Asynchronous results are not supported" },
        { call("getter"), "Error", "Reading the result failed: Error: getter" },
        { call("nested", "[1001]"), "Error", "Return value nested deeper than 1000 levels" },
        { call("read", "[\"" + largeFile.toStdString() + "\"]"), "Error",
            "has 2147483648 bytes, more than the limit of 67108864 bytes (program setting script/max_value_bytes)" },
        { call("f", "[]", "broken.js"), "ModuleInvalid", "SyntaxError: Expected token" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(c.body)));
        EXPECT_EQ(answer.value("type").toString(), c.type) << answer.value("error").toString().toStdString();
        const QString error = answer.value("error").toString();
        EXPECT_TRUE(error.contains(c.error)
            || (kelo::testing::sanitizedBuild && !c.sanitizedError.isEmpty() && error.contains(c.sanitizedError))
            || (!c.otherError.isEmpty() && error.contains(c.otherError)))
            << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
    }
}

TEST_F(KelocliHostileTest, DeeplyNestedValuesDoNotExhaustTheStack)
{
    // Deep recursion touches much stack and takes long, both several times
    // more under the sanitizers: the run limits are out of the way here.
    QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
    settings.setValue("script/max_run_memory_bytes", "8589934592");
    settings.setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(40));
    settings.sync();
    ASSERT_NO_FATAL_FAILURE(startServer());
    struct Case {
        std::string body;
        QString type;
        QString error;
    };
    const std::vector<Case> cases {
        // The native call refuses a value nested too deeply before it reads
        // it any deeper, one it reads as being of the wrong type.
        { call("deepNative", "[100000]"), "Error",
            "RangeError: io.fs.exists(): A value nested deeper than 1000 levels" },
        { call("deepNative", "[400000]"), "Error",
            "RangeError: io.fs.exists(): A value nested deeper than 1000 levels" },
        { call("deepNative", "[999]"), "Error", "Error converting script argument" },
        // JSON.stringify refuses what a native call would refuse, before it recurses.
        { call("deepJson", "[200000]"), "Error", "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { call("deepJson", "[20000]"), "Error", "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { call("deepJson", "[999]"), "Success", "" },
        // However the value comes to it: what is written is what is measured,
        // and a toJSON of what a toJSON or a replacer answered is not called.
        { call("deepToJson", "[\"function\", 300000]"), "Error",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { call("deepToJson", "[\"arrow\", 300000]"), "Error",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { call("deepToJson", "[\"class\", 300000]"), "Error",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { call("deepToJson", "[\"proxy\", 300000]"), "Error",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { call("deepToJson", "[\"prototype\", 300000]"), "Error",
            "RangeError: JSON.stringify: a value nested deeper than 1000 levels" },
        { call("deepToJson", "[\"returned\", 300000]"), "Success", "" },
        { call("deepToJson", "[\"replaced\", 300000]"), "Success", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(c.body)));
        EXPECT_EQ(answer.value("type").toString(), c.type) << answer.value("error").toString().toStdString();
        EXPECT_TRUE(answer.value("error").toString().contains(c.error))
            << answer.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
    }
}

// Values wider than the script stack: what the engine would write past its
// end is refused, also where the web shop parses its client's arguments.
// The issue's depths of a native call's argument, from the shell and from a
// pass-through server: refused, and the next line is answered.
TEST_F(KelocliHostileTest, ArgumentsNestedTooDeeplyAreRefusedInTheShellAndAPassThroughServer)
{
    const QByteArray input
        = "var o = {}; for (var i = 0; i < 140000; ++i) { o = { a: o }; } kelo.sharedData.write({ x: o })\n"
          "var a = []; for (var i = 0; i < 400000; ++i) { a = [a]; } kelo.sharedData.write({ x: a })\n"
          "kelo.sharedData.write({ ok: 1 }); kelo.sharedData.read().ok\n";
    const std::string refused = " at line 1:0: RangeError: sharedData.write(): A value nested deeper than 1000 "
                                "levels\",\"return\":null,\"runId\":\"";
    for (const auto& [arguments, file] :
        std::vector<std::pair<QStringList, std::vector<std::string>>> { { { QStringLiteral("-c") }, { "1", "2", "3" } },
            { { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"),
                  QStringLiteral("--pass-through") },
                { "serverRequest", "serverRequest", "serverRequest" } } }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const RunResult result = kelocli.run(arguments, input);
        EXPECT_EQ(result.out.toStdString(),
            R"({"error":"In script \"file:)" + file[0] + "\\\"" + refused + file[0] + R"(","type":"Error"})" + "\n"
                + R"({"error":"In script \"file:)" + file[1] + "\\\"" + refused + file[1] + R"(","type":"Error"})"
                + "\n" + R"({"error":"","return":1,"runId":")" + file[2] + R"(","type":"Success"})" + "\n");
    }
}

TEST_F(KelocliHostileTest, WideValuesAreRangeErrors)
{
    // Parsing and refusing the wide texts takes seconds on a loaded machine: a
    // limit that no such run reaches, so that only the guards can end them.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(40));
    ASSERT_NO_FATAL_FAILURE(startServer());
    std::string numbers = "[[1";
    for (int i = 1; i < 600000; ++i) {
        numbers += ",1";
    }
    numbers += "]]";
    struct Case {
        std::string body;
        QString error;
    };
    const std::vector<Case> cases {
        { call("wideParse", "[600000]"), "RangeError: JSON.parse: a text with 600000 elements open at once" },
        { call("wideSpread", "[600000]"), "RangeError: A call of next: more values than the script stack holds" },
        // The calls that copy a list of arguments without the engine's check.
        { call("wideReflect", "[600000]"), "RangeError" },
        { call("wideConstruct", "[600000]"), "RangeError: Reflect.construct: a list of 600000 arguments" },
        { call("wideBound", "[300000]"), "RangeError: A bound function: a list of 300000 arguments" },
        { call("wideArguments", "[300000]"), "RangeError: A call of next: more values than the script stack holds" },
        { call("callApiFunction", R"(["computeShippingCosts", ")" + numbers + R"("])", "src/external_api_shop.js"),
            "RangeError: JSON.parse: a text with 600001 elements open at once" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 100));
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(c.body)));
        EXPECT_EQ(answer.value("type").toString(), "Error") << answer.value("error").toString().toStdString();
        EXPECT_TRUE(answer.value("error").toString().contains(c.error))
            << answer.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
    }
    const QJsonObject fits = answerObject(rawExchange(port, httpPost(call("wideParse", "[100000]"))));
    EXPECT_EQ(fits.value("return").toInt(), 100000) << fits.value("error").toString().toStdString();
}

// Every way a script compiles source at run time, and the source forms that
// keep a stack slot per item or compile in time growing with the square of
// their width. wide(road, form, n) compiles the form n items wide by the road
// and then, in the same run, a small one.
const QByteArray sourcesModule = R"js(
export function add(a, b) { return a + b; }
var names = function (prefix, n) {
    var a = new Array(n);
    for (var i = 0; i < n; ++i) { a[i] = prefix + i; }
    return a;
};
// Each form of n items gives n. The wide texts are made once.
var forms = {
    arguments: function (n) { return "Array.of(" + new Array(n).fill("1").join(",") + ").length"; },
    elements: function (n) { return "[" + new Array(n).fill("1").join(",") + "].length"; },
    keys: function (n) { return "Object.keys({" + names("k", n).join(":1,") + ":1}).length"; },
    substitutions: function (n) { return "`" + new Array(n).fill("${1}").join("") + "`.length"; },
    parameters: function (n) { return "(function (" + names("p", n).join(",") + ") {}).length"; },
    declarations: function (n) {
        return "(function () { var " + names("v", n).join("; var ") + "; return " + n + "; })()";
    },
    // A word that is a keyword elsewhere divides, a line continuation keeps
    // a string open, a class's computed keys are a list, a generator's frame
    // holds an eighth of a plain one's.
    division: function (n) {
        return "(function (of) { return of / [" + new Array(n).fill("1").join(",") + "] / 1 || " + n + "; })(2)";
    },
    continuation: function (n) { return '("a\\\r\n", [' + new Array(n).fill("1").join(",") + '].length) //"'; },
    classKeys: function (n) {
        return "Object.getOwnPropertyNames((class { " + names("['m", n).join("']() {} ")
            + "']() {} }).prototype).length - 1";
    },
    generator: function (n) {
        return "(function* () { yield [" + new Array(n).fill("1").join(",") + "].length; })().next().value";
    },
    // 50 functions of n / 50 functions each.
    siblings: function (n) {
        var inner = names("function f", n / 50).join("() {} ") + "() {}";
        return "(function () { " + names("function w", 50).join("() { " + inner + " } ") + "() { " + inner
            + " } return " + n + "; })()";
    },
};
var made = {};
var source = function (form, n) {
    var key = form + n;
    if (!made.hasOwnProperty(key)) { made[key] = forms[form](n); }
    return made[key];
};
var generator = function (body) { return Object.getPrototypeOf(function* () {}).constructor(body)().next().value; };
var roads = {
    directEval: function (source) { return eval(source); },
    indirectEval: function (source) { return (0, eval)(source); },
    evalCall: function (source) { return eval.call(null, source); },
    reflectEval: function (source) { return Reflect.apply(eval, undefined, [source]); },
    callFunction: function (source) { return Function("return " + source)(); },
    newFunction: function (source) { return new Function("return " + source)(); },
    prototypeConstructor: function (source) { return Function.prototype.constructor("return " + source)(); },
    functionConstructor: function (source) { return (function () {}).constructor("return " + source)(); },
    arrowConstructor: function (source) { return (() => 0).constructor("return " + source)(); },
    generatorConstructor: function (source) { return generator("return " + source); },
    reflectConstruct: function (source) { return Reflect.construct(Function, ["return " + source])(); },
    boundFunction: function (source) { return Function.bind(null)("return " + source)(); },
    subclass: function (source) { class Made extends Function {} return new Made("return " + source)(); },
};
export function wide(road, form, n) {
    var refusal;
    try {
        return "compiled: " + roads[road](source(form, n));
    } catch (e) {
        refusal = e.name + ": " + e.message;
    }
    return refusal + " | then: " + roads[road](source(form, 3));
}
// The parameters of the function made, rather than of one in its body.
export function wideParameters(n) {
    try {
        return "compiled: " + new Function(names("p", n).join(","), "return 1").length;
    } catch (e) {
        return e.name + ": " + e.message + " | then: " + new Function("a", "b", "return a + b")(2, 3);
    }
}
)js";

// Building and measuring the wide texts takes a while on a loaded machine
// and, under the sanitizers, more memory than the fixture's limit: limits
// that no such run reaches, so that only the guard can end them.
void KelocliHostileTest::startSourcesServer()
{
    kelocli.writeScript(QStringLiteral("sources.js"), sourcesModule);
    {
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(40));
        settings.setValue("script/max_run_memory_bytes", "4294967296");
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
}

TEST_F(KelocliHostileTest, SourcesTooWideForTheCompilerAreRangeErrors)
{
    ASSERT_NO_FATAL_FAILURE(startSourcesServer());
    const QString limit = QStringLiteral(
        " items wide, more than the limit of 16384 (program setting script/max_source_width) | then: 3");
    struct Road {
        std::string name;
        // What compiles the source: the refusal's first word.
        QString compiler;
    };
    const std::vector<Road> roads { { "directEval", "eval" }, { "indirectEval", "eval" }, { "evalCall", "eval" },
        { "reflectEval", "eval" }, { "callFunction", "Function" }, { "newFunction", "Function" },
        { "prototypeConstructor", "Function" }, { "functionConstructor", "Function" },
        { "arrowConstructor", "Function" }, { "generatorConstructor", "GeneratorFunction" },
        { "reflectConstruct", "Function" }, { "boundFunction", "Function" }, { "subclass", "Function" } };
    const std::vector<std::string> forms { "arguments", "elements", "keys", "substitutions", "parameters",
        "declarations" };
    for (const Road& road : roads) {
        for (const std::string& form : forms) {
            SCOPED_TRACE(road.name + " " + form);
            const QJsonObject answer = answerObject(rawExchange(
                port, httpPost(call("wide", R"([")" + road.name + R"(", ")" + form + R"(", 600000])", "sources.js"))));
            const QString returned = answer.value("return").toString();
            const QString refusal = QStringLiteral("RangeError: ") + road.compiler + QStringLiteral(": a source ");
            EXPECT_TRUE(returned.startsWith(refusal) && returned.endsWith(limit))
                << returned.toStdString() << answer.value("error").toString().toStdString();
            ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "sources.js"));
        }
    }
    const QJsonObject parameters
        = answerObject(rawExchange(port, httpPost(call("wideParameters", "[600000]", "sources.js"))));
    EXPECT_EQ(parameters.value("return").toString(),
        "RangeError: Function: a source 600000 items wide, more than the limit of 16384 (program setting "
        "script/max_source_width) | then: 5");
    ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "sources.js"));
    // Just under the limit every form compiles, by either kind of road; a
    // substitution takes two slots.
    for (const std::string road : { "indirectEval", "newFunction" }) {
        for (const std::string& form : forms) {
            SCOPED_TRACE(road + (" " + form));
            const std::string n = form == "substitutions" ? "8000" : "16000";
            const QJsonObject answer = answerObject(rawExchange(
                port, httpPost(call("wide", R"([")" + road + R"(", ")" + form + R"(", )" + n + "]", "sources.js"))));
            EXPECT_EQ(answer.value("return").toString().toStdString(), "compiled: " + n)
                << answer.value("error").toString().toStdString();
        }
    }
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(call("wideParameters", "[16000]", "sources.js"))))
                  .value("return")
                  .toString(),
        "compiled: 16000");
}

// Sources the guard once read otherwise than the engine, each of which ended
// the program: refused by every road of a module, the shell and the
// pass-through server, each of which answers a good request after it; and
// closed functions side by side, once refused, compile.
TEST_F(KelocliHostileTest, SourcesAreMeasuredAsTheEngineReadsThem)
{
    ASSERT_NO_FATAL_FAILURE(startSourcesServer());
    const QString limit = QStringLiteral(
        " items wide, more than the limit of 16384 (program setting script/max_source_width) | then: 3");
    struct Case {
        std::string road;
        QString compiler;
        std::string form;
        int n;
    };
    std::vector<Case> cases;
    for (const auto& [road, compiler] : std::vector<std::pair<std::string, QString>> { { "indirectEval", "eval" },
             { "newFunction", "Function" }, { "generatorConstructor", "GeneratorFunction" } }) {
        for (const std::string form : { "division", "continuation", "classKeys" }) {
            cases.push_back({ road, compiler, form, 600000 });
        }
        cases.push_back({ road, compiler, "generator", 5000 });
    }
    cases.push_back({ "generatorConstructor", "GeneratorFunction", "elements", 5000 });
    cases.push_back({ "generatorConstructor", "GeneratorFunction", "arguments", 5000 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road + " " + c.form);
        const QJsonObject answer = answerObject(rawExchange(port,
            httpPost(
                call("wide", "[\"" + c.road + "\", \"" + c.form + "\", " + std::to_string(c.n) + "]", "sources.js"))));
        const QString returned = answer.value("return").toString();
        EXPECT_TRUE(returned.startsWith("RangeError: " + c.compiler + ": a source ") && returned.endsWith(limit))
            << returned.toStdString() << answer.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "sources.js"));
    }
    for (const std::string road : { "indirectEval", "newFunction", "generatorConstructor" }) {
        SCOPED_TRACE(road);
        const QJsonObject answer = answerObject(
            rawExchange(port, httpPost(call("wide", "[\"" + road + "\", \"siblings\", 20000]", "sources.js"))));
        EXPECT_EQ(answer.value("return").toString(), "compiled: 20000")
            << answer.value("error").toString().toStdString();
    }
    server.reset();

    std::string ones;
    ones.reserve(1200000);
    for (int i = 0; i < 600000; ++i) {
        ones += i ? ",1" : "1";
    }
    std::string keys;
    std::string inner;
    std::string wrappers;
    for (int i = 0; i < 20000; ++i) {
        keys += "['m" + std::to_string(i) + "']() {} ";
    }
    for (int i = 0; i < 400; ++i) {
        inner += "function f" + std::to_string(i) + "() {} ";
    }
    for (int i = 0; i < 50; ++i) {
        wrappers += "function w" + std::to_string(i) + "() { " + inner + "} ";
    }
    const std::vector<std::string> texts {
        "var of = 2; of / [" + ones + "] / 1",
        "var s = \"a\\\r\n\"; [" + ones + "].length //\"",
        "(function* () { yield [" + ones.substr(0, 2 * 5000 - 1) + "].length; })().next().value",
        "(class { " + keys + "})",
    };
    const std::string siblings = "(function () { " + wrappers + "return 20000; })()";
    const std::string refusal = "RangeError: The script: a source ";
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(text)));
        EXPECT_TRUE(answer.value("error").toString().startsWith(QString::fromStdString(refusal)))
            << answer.value("error").toString().toStdString();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    }
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(siblings))).value("return").toInt(), 20000);
    server.reset();

    // The shell reads each from standard input, the continuation's line
    // ending in the middle of its string.
    auto shell = kelocli.start({ QStringLiteral("-c") });
    for (const std::string& text : texts) {
        shell->write(QByteArray::fromStdString(text + "\n1 + 1\n"));
    }
    shell->write(QByteArray::fromStdString(siblings + "\n"));
    shell->closeWriteChannel();
    ASSERT_TRUE(shell->waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
    EXPECT_EQ(shell->exitStatus(), QProcess::NormalExit);
    const QByteArray out = shell->readAllStandardOutput();
    EXPECT_EQ(out.count(QByteArray::fromStdString("\"error\":\"" + refusal)), static_cast<int>(texts.size()))
        << out.left(2000).toStdString();
    EXPECT_EQ(out.count(R"("return":2,)"), static_cast<int>(texts.size())) << out.left(2000).toStdString();
    EXPECT_EQ(out.count(R"("return":20000,)"), 1) << out.left(2000).toStdString();
}

// Texts that once reached a compiler or a bound function past its guard,
// through a trap of the guard's proxy taken from Object.prototype or an
// accessor on Array.prototype[0] that answered the guard a narrow decoy and
// the compiler a wide text; each ended the program. Each is given to a
// module's eval on an ordinary server, to a pass-through server and to the
// shell from standard input, and a good request is answered after it. What
// each gives: the first line as the issue gave it (nothing leaks, so F is no
// function, as in a bare engine), the others with the guarded function
// itself where nothing leaked.
const QByteArray trapsModule = R"js(
export function add(a, b) { return a + b; }
export function run(text) {
    try { return "ran: " + String((0, eval)(text)); } catch (e) { return e.name + ": " + e.message; }
}
// The text a module run (-m) is given.
export function runArgument() { return run(kelo.sharedData.positionalArguments()[0]); }
)js";

const std::string leakingGet = R"(var F; Object.defineProperty(Object.prototype, "get", {configurable: true, )"
                               R"(value: function (t, k, r) { F = t; return Reflect.get(t, k, r); }}); )";

struct TrapCase {
    std::string text;
    std::string gives;
};

std::vector<TrapCase> trapCases()
{
    const std::string wide = R"("[" + new Array(700000).fill(1).join(",") + "].length")";
    const std::string generator = "Object.getPrototypeOf(function* () {}).constructor";
    return {
        { leakingGet
                + "Function.x; delete Object.prototype.get; F(\"return [\" + new "
                  "Array(700000).fill(1).join(\",\") + \"].length\")()",
            "TypeError" },
        { leakingGet + std::string("Function.x; delete Object.prototype.get; (F || Function)(\"return \" + ") + wide
                + ")()",
            "RangeError: Function: a source 700000 items wide" },
        { leakingGet + std::string("eval.x; delete Object.prototype.get; (0, F || eval)(") + wide + ")",
            "RangeError: eval: a source 700000 items wide" },
        { leakingGet + generator + ".x; delete Object.prototype.get; (F || " + generator
                + ")(\"return [\" + new Array(5000).fill(1).join(\",\") + \"].length\")().next().value",
            "RangeError: GeneratorFunction: a source 40000 items wide" },
        { leakingGet
                + "var b = Math.max.bind(null); b.x; delete Object.prototype.get; (F || b)(...new "
                  "Array(400000).fill(1))",
            "RangeError: A bound function: a list of 400000 arguments" },
        { "var w = \"return \" + " + wide
                + "; var n = 0; Object.defineProperty(Array.prototype, 0, {configurable: true, set: function (v) {}, "
                  "get: function () { return n++ < 1 ? \"return 'decoy'\" : w; }}); var r; try { r = new "
                  "Function(\"return 'decoy'\")(); } finally { delete Array.prototype[0]; } r",
            "decoy" },
    };
}

TEST_F(KelocliHostileTest, NoPrototypeTrapOrAccessorReachesAnUnguardedCompiler)
{
    // The item-1 line is quoted as the issue has it, 251 bytes.
    ASSERT_EQ(trapCases()[0].text.size(), 251U);
    kelocli.writeScript(QStringLiteral("traps.js"), trapsModule);
    ASSERT_NO_FATAL_FAILURE(startSourcesServer());
    for (const TrapCase& c : trapCases()) {
        SCOPED_TRACE(c.text);
        const QByteArray args = QJsonDocument(QJsonArray { QString::fromStdString(c.text) }).toJson();
        const QJsonObject answer
            = answerObject(rawExchange(port, httpPost(call("run", args.toStdString(), "traps.js"))));
        EXPECT_TRUE(answer.value("return").toString().contains(QString::fromStdString(c.gives)))
            << answer.value("return").toString().toStdString() << answer.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "traps.js"));
    }
    server.reset();

    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    for (const TrapCase& c : trapCases()) {
        SCOPED_TRACE(c.text);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(c.text)));
        const QString given = answer.value("return").toString() + answer.value("error").toString();
        EXPECT_TRUE(given.contains(QString::fromStdString(c.gives))) << given.toStdString();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    }
    server.reset();

    auto shell = kelocli.start({ QStringLiteral("-c") });
    for (const TrapCase& c : trapCases()) {
        shell->write(QByteArray::fromStdString(c.text + "\n1 + 1\n"));
    }
    shell->closeWriteChannel();
    ASSERT_TRUE(shell->waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
    EXPECT_EQ(shell->exitStatus(), QProcess::NormalExit);
    const QByteArray out = shell->readAllStandardOutput();
    for (const TrapCase& c : trapCases()) {
        EXPECT_TRUE(out.contains(QByteArray::fromStdString(c.gives))) << c.gives << "\n" << out.toStdString();
    }
    EXPECT_EQ(out.count(R"("return":2,)"), static_cast<int>(trapCases().size())) << out.toStdString();
}

// Generators whose frames the compiler makes larger than the engine holds,
// though their width counts one slot an item, each of which ended the
// program, are refused by the compiler's own count; what the engine keeps
// out of a frame runs. By a module's eval on an ordinary server, a
// pass-through server and the shell, with a good request after each.
TEST_F(KelocliHostileTest, FramesTheCompilerMakesTooLargeAreRefusedAndWhatFitsRuns)
{
    const auto generator = [](const std::string& body) { return "(function* () { " + body + " })().next().value"; };
    const std::vector<std::string> refused {
        generator("var A = [1]; " + repeated("for (var x# of A) ", 1400) + "{ yield 1; }"),
        generator("yield {" + repeated("#: 1", 1400, ", ") + "}[0];"),
    };
    const std::vector<std::string> fitting {
        "(0, eval)(\"var " + repeated("t# = 1", 20000, ", ") + "; t0\")",
        generator("var a; yield " + repeated("a = ", 3000) + "1;"),
    };
    const QString frame = QStringLiteral("a generator function of ");
    kelocli.writeScript(QStringLiteral("traps.js"), trapsModule);
    ASSERT_NO_FATAL_FAILURE(startSourcesServer());
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 60));
        const QByteArray args = QJsonDocument(QJsonArray { QString::fromStdString(text) }).toJson();
        const QString returned = answerObject(rawExchange(port, httpPost(call("run", args.toStdString(), "traps.js"))))
                                     .value("return")
                                     .toString();
        EXPECT_TRUE(returned.startsWith(QStringLiteral("RangeError: eval: ") + frame)) << returned.toStdString();
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "traps.js"));
    }
    for (const std::string& text : fitting) {
        SCOPED_TRACE(text.substr(0, 60));
        const QByteArray args = QJsonDocument(QJsonArray { QString::fromStdString(text) }).toJson();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost(call("run", args.toStdString(), "traps.js"))))
                      .value("return")
                      .toString(),
            "ran: 1");
    }
    server.reset();

    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 60));
        const QString error = answerObject(rawExchange(port, httpPost(text))).value("error").toString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("RangeError: The script: ") + frame)) << error.toStdString();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    }
    for (const std::string& text : fitting) {
        SCOPED_TRACE(text.substr(0, 60));
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(text)));
        EXPECT_EQ(answer.value("return").toInt(), 1) << answer.value("error").toString().toStdString();
    }
    server.reset();

    auto shell = kelocli.start({ QStringLiteral("-c") });
    for (const std::string& text : refused) {
        shell->write(QByteArray::fromStdString(text + "\n1 + 1\n"));
    }
    for (const std::string& text : fitting) {
        shell->write(QByteArray::fromStdString(text + "\n"));
    }
    shell->closeWriteChannel();
    ASSERT_TRUE(shell->waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
    EXPECT_EQ(shell->exitStatus(), QProcess::NormalExit);
    const QByteArray out = shell->readAllStandardOutput();
    EXPECT_EQ(
        out.count("\"error\":\"RangeError: The script: a generator function of "), static_cast<int>(refused.size()))
        << out.left(2000).toStdString();
    EXPECT_EQ(out.count(R"("return":2,)"), static_cast<int>(refused.size())) << out.left(2000).toStdString();
    EXPECT_EQ(out.count(R"("return":1,)"), static_cast<int>(fitting.size())) << out.left(2000).toStdString();
}

// Native code that calls on with no script frame between (bound
// functions of call and apply, a getter that is a bound Reflect.get, proxies
// of bound functions), a spread fed by an iterator of the script's own that
// hands out the engine's, a chain of proxies whose bottom is an object with
// a revoked proxy for prototype, and, on a nearly full stack, a frame and a
// bound copy the room past the stack's limit once did not hold, and the
// built-ins that keep a value-stack slot for each element they copy, assign,
// split off, look at or hand a replacement function (Array.prototype
// .copyWithin, Object.assign, split and replace by a regular expression,
// %TypedArray%.prototype.includes), on an empty and on a nearly full stack:
// each ended the program; each is refused with a RangeError, and what keeps
// few values, or as many as the bare engine holds, runs as in the bare
// engine. By a module run, the shell, the io-stream and
// the TCP pass-through servers and an ordinary server's module, with a good
// request after each.
struct StackCase {
    std::string name;
    std::string body;
    std::string gives;
};

std::vector<StackCase> stackCases()
{
    const auto framed = [](int keys) {
        return "function keys() { var o = {" + repeated("#: 1", keys, ", ") + "}; return Object.keys(o).length; } ";
    };
    // Statements that set `result`, run within a few slots of the script
    // stack's limit, after `setup`.
    const auto nearlyFull = [](const std::string& setup, const std::string& body) {
        return "(function () { " + setup
            + " var result; function small(d) { try { return small(d + 1); } catch (e) { if (result === undefined) { "
              "try { "
            + body
            + " } catch (x) { result = x.name + ': ' + x.message; } } return 0; } } function big(d) { var pad = ["
            + repeated("0", 2000, ",")
            + "]; try { return big(d + 1) + pad.length; } catch (e) { return small(0); } } big(0); return result; })()";
    };
    const std::string seven = "var f = function () { return 7; }; ";
    const std::string more = ", more than the script stack holds";
    return {
        { "callChain",
            "(function () { " + seven
                + "for (var i = 0; i < 200000; i++) { f = Function.prototype.call.bind(f); } return f(); })()",
            "RangeError: A call of " },
        { "boundGetter",
            "(function () { var o = {}; Object.defineProperty(o, 'x', { get: Reflect.get.bind(null, o, 'x') }); "
            "return o.x; })()",
            "RangeError: A " },
        { "proxiedChain",
            "(function () { " + seven
                + "for (var i = 0; i < 200000; i++) { f = new Proxy(Function.prototype.call.bind(f), {}); } "
                  "return f(); })()",
            "RangeError: A " },
        { "ownIterator",
            "(function () { var a = new Array(600000).fill(1); var it = {}; "
            "it[Symbol.iterator] = function () { return Array.prototype.values.call(a); }; return Math.max(...it); "
            "})()",
            "RangeError: A call of next: more values than the script stack holds" },
        { "revokedChain",
            "(function () { var rv = Proxy.revocable({}, {}); rv.revoke(); var h = { get: function () { throw 0; } }; "
            "var p = Object.create(rv.proxy); for (var i = 0; i < 1000000; i++) { p = new Proxy(p, h); } "
            "return 'x' in p; })()",
            "RangeError: Proxy: a value nested deeper than 1000 levels" },
        { "fullFrame", nearlyFull(framed(10600), "result = keys();"), "RangeError: Maximum call stack size exceeded." },
        { "fullBoundCopy",
            nearlyFull(
                framed(10000) + "var b = Function.prototype.bind.apply(keys, [null].concat(new Array(4000).fill(0)));",
                "result = b();"),
            "RangeError: Maximum call stack size exceeded." },
        { "fullOwnIterator",
            nearlyFull("var m = new Map(); for (var i = 0; i < 40000; i++) { m.set(i, i); } var it = {}; "
                       "it[Symbol.iterator] = Map.prototype.keys.bind(m);",
                "result = Math.max(...it);"),
            "RangeError: A call of next: more values than the script stack holds" },
        { "fullPrototypeChain",
            nearlyFull(
                "var o = {}; for (var i = 0; i < 12000; i++) { o = Object.create(o); }", "o.y = 1; result = o.y;"),
            "RangeError: An assignment along a prototype chain: more values than the script stack holds" },
        { "fullLoop",
            nearlyFull("", "var c = 0; for (var i = 0; i < 3000; i++) { for (var x of [1]) { c++; } } result = c;"),
            "3000" },
        // Values nested too deeply for the natives that take them: the
        // console's functions and every method of the script API.
        { "deepConsole",
            "(function () { var a = 1; for (var i = 0; i < 1000000; i++) { a = [a]; } console.log(a); return 0; })()",
            "RangeError: console.log: a value nested deeper than 1000 levels" },
        { "deepWriteFile",
            "(function () { var a = 1; for (var i = 0; i < 1000000; i++) { a = [a]; } "
            "return kelo.io.fs.writeFile('/nonexistent/x', a); })()",
            "RangeError: io.fs.writeFile(): A value nested deeper than 1000 levels" },
        { "writeFileOfNoBytes", "kelo.io.fs.writeFile('/nonexistent/x', { a: 1 })",
            "Error: Error converting script argument of type ArrayBuffer (argument 2 " },
        // The built-ins that make one long string answer as the engine on a
        // nearly full stack.
        { "fullRepeat", nearlyFull("", "result = 'x'.repeat(3);"), "xxx" },
        { "fullJoin", nearlyFull("", "result = [1, 2, 3].join('-');"), "1-2-3" },
        { "fullPadStart", nearlyFull("", "result = 'a'.padStart(3, '-');"), "--a" },
        { "fullPadEnd", nearlyFull("", "result = 'a'.padEnd(3, '-');"), "a--" },
        // Proxies along a prototype chain, each kept one level deep (their
        // targets got their prototypes after): the proxies' own operations
        // are checked.
        { "fullProxyPrototypes",
            nearlyFull("var p = {}; for (var i = 0; i < 30000; i++) { var o = {}; var q = new Proxy(o, {}); "
                       "Object.setPrototypeOf(o, p); p = q; }",
                "result = p.x;"),
            "RangeError: A proxy's get: more values than the script stack holds" },
        // Built-ins that keep a value-stack slot per element they copy,
        // assign, split off, look at or hand a replacement function.
        { "copyWithin", "new Array(600000).copyWithin(0, 1).length",
            "RangeError: Array.prototype.copyWithin: a copy of 599999 elements" + more },
        { "copyWithinFits", "new Array(500000).copyWithin(0, 1).length", "500000" },
        { "assign", "Object.keys(Object.assign({}, new Array(300000).fill(1))).length",
            "RangeError: Object.assign: a source of 300001 properties" + more },
        { "assignFits", "Object.keys(Object.assign({}, new Array(100000).fill(1))).length", "100000" },
        { "split", "'x'.repeat(600000).split(/(?:)/).length", "RangeError: String.prototype.split: more than " },
        { "splitFits", "'x'.repeat(500000).split(/(?:)/).length", "500002" },
        { "typedIncludes", "new Uint8Array(700000).includes(2)",
            "RangeError: TypedArray.prototype.includes: a search of 700000 elements" + more },
        { "typedIncludesFinds", "new Uint8Array(700000).fill(2, 1000).includes(2)", "true" },
        { "execCaptures",
            "RegExp.prototype[Symbol.replace].call({ n: 0, exec: function () { return this.n++ ? null : { length: "
            "700000, index: 0, 0: 'x' }; } }, 'x', 'y')",
            "RangeError: RegExp.prototype[Symbol.replace]: a match of 699999 captures" + more },
        { "fullCopyWithin", nearlyFull("", "result = new Array(600000).copyWithin(0, 1).length;"),
            "RangeError: Array.prototype.copyWithin: a copy of 599999 elements" + more },
        { "fullCopyWithinFits", nearlyFull("", "result = new Array(3000).copyWithin(0, 1).length;"), "3000" },
        { "fullAssign", nearlyFull("var a = new Array(300000).fill(1);", "result = Object.assign({}, a);"),
            "RangeError: Object.assign: a source of 300001 properties" + more },
        { "fullAssignFits",
            nearlyFull("var a = new Array(1000).fill(1);", "result = Object.keys(Object.assign({}, a)).length;"),
            "1000" },
        { "fullSplit", nearlyFull("var s = 'x'.repeat(600000);", "result = s.split(/(?:)/).length;"),
            "RangeError: String.prototype.split: more than " },
        { "fullSplitFits", nearlyFull("var s = 'x'.repeat(3000);", "result = s.split(/(?:)/).length;"), "3002" },
        { "fullReplace", nearlyFull("var r = new RegExp('()'.repeat(40000));", "result = 'x'.replace(r, String);"),
            "RangeError: String.prototype.replace: a replacement function of 40003 arguments" + more },
        { "fullReplaceFits", nearlyFull("var r = new RegExp('()'.repeat(3000));", "result = 'x'.replace(r, String);"),
            "x" },
    };
}

// The text of a case as one script line, its value or error as a string.
std::string stackLine(const StackCase& c)
{
    return "(function () { try { return String(" + c.body + "); } catch (e) { return e.name + ': ' + e.message; } })()";
}

// Each case as a function of a module run (-m), of an ordinary server's
// module, as a line of the TCP pass-through server, of the shell and of the
// io-stream server, a good request after each, under limits none of these
// runs reaches, so that only the guards can end them.
void KelocliHostileTest::expectOnEveryRoad(const std::vector<StackCase>& cases)
{
    {
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(60));
        settings.setValue("script/max_run_memory_bytes", "4294967296");
    }
    QByteArray stacksModule = "export function add(a, b) { return a + b; }\n";
    for (const StackCase& c : cases) {
        stacksModule
            += QByteArray::fromStdString("export function " + c.name + "() { return " + stackLine(c) + "; }\n");
    }
    kelocli.writeScript(QStringLiteral("stacks.js"), stacksModule);

    for (const StackCase& c : cases) {
        SCOPED_TRACE("module run " + c.name);
        const RunResult result = kelocli.run(
            { QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-m"),
                QStringLiteral("stacks.js"), QStringLiteral("--function"), QString::fromStdString(c.name) },
            {}, kelo::testing::scaledSeconds(120) * 1000);
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0) << result.err.right(2000).toStdString();
        EXPECT_TRUE(result.out.contains(QByteArray::fromStdString(R"("return":")" + c.gives)))
            << result.out.toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(startServer());
    for (const StackCase& c : cases) {
        SCOPED_TRACE("module of a server " + c.name);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(call(c.name, "[]", "stacks.js"))));
        EXPECT_TRUE(answer.value("return").toString().startsWith(QString::fromStdString(c.gives)))
            << answer.value("return").toString().toStdString() << answer.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "stacks.js"));
    }
    server.reset();

    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    for (const StackCase& c : cases) {
        SCOPED_TRACE("pass-through server " + c.name);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(stackLine(c))));
        EXPECT_TRUE(answer.value("return").toString().startsWith(QString::fromStdString(c.gives)))
            << answer.value("return").toString().toStdString() << answer.value("error").toString().toStdString();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    }
    server.reset();

    QByteArray lines;
    for (const StackCase& c : cases) {
        lines += QByteArray::fromStdString(stackLine(c) + "\n1 + 1\n");
    }
    for (const QStringList& arguments : { QStringList { QStringLiteral("-c") },
             QStringList { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"),
                 QStringLiteral("--pass-through") } }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const RunResult result = kelocli.run(arguments, lines, kelo::testing::scaledSeconds(300) * 1000);
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0) << result.err.right(2000).toStdString();
        for (const StackCase& c : cases) {
            EXPECT_TRUE(result.out.contains(QByteArray::fromStdString(R"("return":")" + c.gives))) << c.name;
        }
        EXPECT_EQ(result.out.count(R"("return":2,)"), static_cast<int>(cases.size())) << result.out.toStdString();
    }
}

TEST_F(KelocliHostileTest, NativeStepsAreCheckedOnEveryRoad)
{
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(stackCases()));
}

// The engine's jobs never run: a reaction to a promise, made on the script
// thread, ran in the main thread's event loop while the script thread went
// on (Promise.all of 5,000 elements ended the program in one run of two), and
// outside every run's time limit (an endless reaction held the program, no
// request answered after it).
TEST_F(KelocliHostileTest, EngineJobsRunNowhereOnEveryRoad)
{
    const std::string own
        = "var it = {}; it[Symbol.iterator] = function () { return new Array(5000).fill(1).values(); }; ";
    const std::vector<StackCase> cases {
        { "promiseAll", "(Promise.all(new Array(5000).fill(1)), 1)", "1" },
        { "promiseRace",
            "(function () { function* g(n) { for (var i = 0; i < n; i++) { yield i; } } "
            "Promise.race(g(20000)); return 'raced'; })()",
            "raced" },
        { "promiseOwnIterator", "(function () { " + own + "Promise.all(it); return 'all'; })()", "all" },
        { "endlessReaction", "(Promise.resolve(1).then(function () { for (;;) {} }), 'made')", "made" },
        { "seenReaction",
            "(function () { var seen = []; Promise.resolve(1).then(function () { seen.push(1); }); "
            "return 'seen ' + seen.length; })()",
            "seen 0" },
    };
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(cases));
}

// Functions the engine makes while a script runs carry the check: element
// functions of Promise.all calling each other through their capabilities,
// class constructors without code calling their parents'. (One test a chain:
// each takes minutes on every road under the sanitizers, and tests run side
// by side.)
TEST_F(KelocliHostileTest, ElementFunctionsMadeInARunAreCheckedOnEveryRoad)
{
    const std::vector<StackCase> cases {
        { "elementChain",
            "(function () { var res = function () { return 1; }; var noop = function () {}; "
            "for (var i = 0; i < 100000; i++) { (function (prev) { var C = function (ex) { ex(prev, noop); }; "
            "C.resolve = function (v) { return v; }; Promise.all.call(C, [{ then: function (ok) { res = ok; } }]); "
            "})(res); } return res(1); })()",
            "RangeError: A call of " },
    };
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(cases));
}

TEST_F(KelocliHostileTest, ClassConstructorsMadeInARunAreCheckedOnEveryRoad)
{
    const std::vector<StackCase> cases {
        { "classChain",
            "(function () { var C = class {}; var up = function (B) { return class extends B {}; }; "
            "for (var i = 0; i < 120000; i++) { C = up(C); } return new C() instanceof C; })()",
            "RangeError: A call of " },
    };
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(cases));
}

// Built-ins that walked a length a script states in a loop the run's time
// limit did not stop (Array.prototype.includes of { length: 1e10 } held an
// ordinary server 46.6 s under a 5 s limit, every other request waiting):
// each now stops when its run is interrupted, by the time limit (or the
// memory limit, which also interrupts it) of an ordinary server's request, a
// pass-through server's and a module run, and by Ctrl+C in the shell; the
// next request is answered. The lengths are ones no machine walks in the
// test's waiting time.
std::vector<std::string> endlessWalks()
{
    return {
        "Array.prototype.includes.call({ length: 2 ** 53 - 1 }, 1)",
        "Array.prototype.fill.call({ length: 5 }, 7, 0, -10)",
        "Array.prototype.every.call({ length: 2 ** 32 - 1 }, Math.abs)",
        "Array.prototype.forEach.call({ length: 2 ** 53 - 1 }, function () {})",
        "Array.prototype.reduce.call({ length: 2 ** 32 - 1, 0: 1 }, Math.max)",
        "Array.prototype.splice.call(new Array(2 ** 32 - 1), 1).length",
        "var s = { length: 2 ** 53 - 1 }; s[Symbol.isConcatSpreadable] = true; [].concat(s).length",
        "Array.prototype.toLocaleString.call({ length: 2 ** 32 - 1 }).length",
        "String.raw({ raw: { length: 2 ** 32 - 1 } }).length",
        "RegExp.prototype[Symbol.match].call({ global: true, lastIndex: 0, exec: function () { return { 0: 'x' }; } }, "
        "'abc').length",
        "Array.prototype.includes.call({ length: 1e10 }, 1)",
        // Each proxy's target and handler the one before: 2 ** 60 native
        // steps.
        "var p = {}; for (var i = 0; i < 60; i++) { p = new Proxy(p, p); } p.x",
    };
}

// The run's answer, waited for as long as its time limit and then some;
// nothing, the server ended, where none came.
std::optional<QJsonObject> answerWithinTheLimit(std::uint16_t port, const std::string& request, QProcess& server)
{
    auto answer = std::async(std::launch::async, [port, request] { return rawExchange(port, request); });
    if (answer.wait_for(std::chrono::seconds(timeLimitSeconds + kelo::testing::scaledSeconds(30)))
        != std::future_status::ready) {
        server.kill();
        return std::nullopt;
    }
    return answerObject(answer.get());
}

bool stoppedByTheRunsLimits(const QString& error)
{
    return error.contains(QString::fromStdString(timeLimitError()))
        || error.contains(QStringLiteral("RangeError: The run used more than 268435456 bytes of memory"));
}

TEST_F(KelocliHostileTest, BuiltInsWalkingALengthStopAtTheRunsTimeLimit)
{
    kelocli.writeScript(QStringLiteral("traps.js"), trapsModule);
    ASSERT_NO_FATAL_FAILURE(startServer());
    for (const std::string& text : endlessWalks()) {
        SCOPED_TRACE(text);
        const QByteArray args = QJsonDocument(QJsonArray { QString::fromStdString(text) }).toJson();
        const std::optional<QJsonObject> answer
            = answerWithinTheLimit(port, httpPost(call("run", args.toStdString(), "traps.js")), *server);
        ASSERT_TRUE(answer) << "no answer long after the time limit";
        EXPECT_TRUE(stoppedByTheRunsLimits(answer->value("error").toString()))
            << answer->value("error").toString().toStdString() << answer->value("return").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "traps.js"));
    }
    server.reset();

    // Two of them by the other roads; the guard is the same.
    const std::vector<std::string> walks { endlessWalks()[0], endlessWalks()[2] };
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    for (const std::string& text : walks) {
        SCOPED_TRACE("pass-through " + text);
        const std::optional<QJsonObject> answer = answerWithinTheLimit(port, httpPost(text), *server);
        ASSERT_TRUE(answer) << "no answer long after the time limit";
        EXPECT_TRUE(stoppedByTheRunsLimits(answer->value("error").toString()))
            << answer->value("error").toString().toStdString();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    }
    server.reset();

    const int waitMs = (timeLimitSeconds + kelo::testing::scaledSeconds(30)) * 1000 / kelo::testing::timeFactor;
    const RunResult stream = kelocli.run(
        { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"), QStringLiteral("--pass-through") },
        QByteArray::fromStdString(walks[0] + "\n" + walks[1] + "\n1 + 1\n"), 2 * waitMs);
    ASSERT_TRUE(stream.finished) << "no answer long after the time limit";
    EXPECT_EQ(stream.out.count(QByteArray::fromStdString(timeLimitError())), 2) << stream.out.toStdString();
    EXPECT_NE(stream.out.indexOf(R"("return":2,)"), -1) << stream.out.toStdString();

    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/module_time_limit_seconds", timeLimitSeconds);
    for (const std::string& text : walks) {
        SCOPED_TRACE("-m " + text);
        const RunResult result
            = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(),
                              QStringLiteral("-m"), QStringLiteral("traps.js"), QStringLiteral("--function"),
                              QStringLiteral("runArgument"), QString::fromStdString(text) },
                {}, waitMs);
        ASSERT_TRUE(result.finished) << "no answer long after the time limit";
        EXPECT_NE(result.out.indexOf(QByteArray::fromStdString(timeLimitError())), -1) << result.out.toStdString();
    }

    // The shell has no time limit: Ctrl+C stops the walk.
    auto shell = kelocli.start({ QStringLiteral("-c") });
    shell->write(QByteArray::fromStdString("console.log(\"walking\"); " + walks[0] + "\n"));
    ASSERT_TRUE(testing::waitFor([&shell] {
        shell->waitForReadyRead(50);
        return shell->readAllStandardError().contains("walking");
    }));
    ::kill(static_cast<pid_t>(shell->processId()), SIGINT);
    shell->write("1 + 1\n");
    shell->closeWriteChannel();
    ASSERT_TRUE(shell->waitForFinished(waitMs * kelo::testing::timeFactor)) << "the walk went on after Ctrl+C";
    const QByteArray out = shell->readAllStandardOutput();
    EXPECT_NE(out.indexOf(R"("error":"Error: Interrupted by Ctrl+C")"), -1) << out.toStdString();
    EXPECT_NE(out.indexOf(R"("return":2)"), -1) << out.toStdString();
}

// A text of the cases below and what its answer holds (any of them): the
// value "run" of traps.js gives, or the error of the run.
struct LimitCase {
    std::string text;
    std::vector<std::string> gives;
};

bool answersAsIt(const LimitCase& c, const QString& answer)
{
    for (const std::string& given : c.gives) {
        if (answer.contains(QString::fromStdString(given))) {
            return true;
        }
    }
    return false;
}

// The answers of the shell and the io-stream server, a line each, in order.
std::vector<QString> answerLines(const QByteArray& out)
{
    std::vector<QString> answers;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject answer = QJsonDocument::fromJson(line).object();
        if (answer.contains(QStringLiteral("runId"))) {
            answers.push_back(answer.value("return").toVariant().toString() + answer.value("error").toString());
        }
    }
    return answers;
}

// Runs each case by every road: an ordinary server's module, the TCP and the
// io-stream pass-through servers, a module run (-m) and, where `inShell`, the
// shell from standard input (which has no time limit); a good request is
// answered after each.
class KelocliLimitsTest : public KelocliHostileTest {
protected:
    void expectOnEveryRoad(const std::vector<LimitCase>& cases, bool inShell)
    {
        kelocli.writeScript(QStringLiteral("traps.js"), trapsModule);
        ASSERT_NO_FATAL_FAILURE(startServer());
        for (const LimitCase& c : cases) {
            SCOPED_TRACE("server " + c.text);
            const QByteArray args = QJsonDocument(QJsonArray { QString::fromStdString(c.text) }).toJson();
            const std::optional<QJsonObject> answer
                = answerWithinTheLimit(port, httpPost(call("run", args.toStdString(), "traps.js")), *server);
            ASSERT_TRUE(answer) << "no answer long after the time limit";
            EXPECT_TRUE(answersAsIt(c, answer->value("return").toString() + answer->value("error").toString()))
                << answer->value("return").toString().toStdString() << answer->value("error").toString().toStdString();
            ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "traps.js"));
        }
        server.reset();

        ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
        for (const LimitCase& c : cases) {
            SCOPED_TRACE("pass-through " + c.text);
            const std::optional<QJsonObject> answer = answerWithinTheLimit(port, httpPost(c.text), *server);
            ASSERT_TRUE(answer) << "no answer long after the time limit";
            const QString given = answer->value("error").toString() + answer->value("return").toVariant().toString();
            EXPECT_TRUE(answersAsIt(c, given)) << given.toStdString();
            EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
        }
        server.reset();

        const int waitMs = (timeLimitSeconds + kelo::testing::scaledSeconds(30)) * 1000 / kelo::testing::timeFactor;
        QByteArray lines;
        for (const LimitCase& c : cases) {
            lines += QByteArray::fromStdString(c.text) + "\n1 + 1\n";
        }
        const auto expectLines = [&cases](const RunResult& result) {
            ASSERT_TRUE(result.finished) << "no answer long after the time limit";
            const std::vector<QString> answers = answerLines(result.out);
            ASSERT_EQ(answers.size(), 2 * cases.size()) << result.out.toStdString();
            for (std::size_t i = 0; i < cases.size(); ++i) {
                SCOPED_TRACE(cases[i].text);
                EXPECT_TRUE(answersAsIt(cases[i], answers[2 * i])) << answers[2 * i].toStdString();
                EXPECT_EQ(answers[2 * i + 1], QStringLiteral("2"));
            }
        };
        {
            SCOPED_TRACE("io-stream");
            expectLines(kelocli.run({ QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"),
                                        QStringLiteral("--pass-through") },
                lines, static_cast<int>(cases.size()) * waitMs));
        }
        if (inShell) {
            SCOPED_TRACE("shell");
            expectLines(kelocli.run({ QStringLiteral("-c") }, lines, static_cast<int>(cases.size()) * waitMs));
        }

        QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
            .setValue("script/module_time_limit_seconds", timeLimitSeconds);
        for (const LimitCase& c : cases) {
            SCOPED_TRACE("-m " + c.text);
            const RunResult result
                = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(),
                                  QStringLiteral("-m"), QStringLiteral("traps.js"), QStringLiteral("--function"),
                                  QStringLiteral("runArgument"), QString::fromStdString(c.text) },
                    {}, waitMs);
            ASSERT_TRUE(result.finished) << "no answer long after the time limit";
            EXPECT_TRUE(answersAsIt(c, QString::fromUtf8(result.out))) << result.out.toStdString();
        }
    }
    // Runs each of `texts` by the servers (a module's function,
    // pass-through), the shell and the io-stream server: each ends with the
    // run's memory-limit error, what the program holds at its peak stays
    // within a few times the limit of what it held before, and the next
    // request is answered.
    void expectStopsNearTheLimitOnEveryRoad(const std::vector<std::string>& texts);
};

// The engine's expression compiler and matcher recurse into every group with
// a quantifier and keep state for each that grows with all the others, and
// its compiler to machine code keeps, for every lookahead assertion, the
// items after it, and compares every alternative of a group with the
// others: a pattern nested or repeated past what they hold, made at run time by any
// road to the compiler or written in a source, is refused before the engine
// compiles it; what they hold runs.
TEST_F(KelocliLimitsTest, RegularExpressionsTheEnginesCompilerCannotHoldAreRefusedOnEveryRoad)
{
    const std::string nested = "'(?:'.repeat(1000) + 'a' + ')*'.repeat(1000)";
    const std::string heldNot = ", more than the engine holds (";
    const std::string lookaheads = "'(?=a)'.repeat(2000)";
    const std::string alternatives = "'(?:' + 'a|'.repeat(20000) + 'a)'";
    const std::string repeatedCaptures = "'('.repeat(115) + 'a' + '){1,2}'.repeat(115)";
    const std::vector<LimitCase> cases {
        { "new RegExp(" + nested + ").test('aaa')", { heldNot } },
        { "RegExp('('.repeat(300) + 'a' + ')+'.repeat(300)).test('b')", { heldNot } },
        { "'aaa'.match(" + nested + ")", { heldNot } },
        { "'aaa'.search(" + nested + ")", { heldNot } },
        { "/x/.compile(" + nested + ")", { heldNot } },
        { "new RegExp({ [Symbol.match]: true, source: " + nested + " })", { heldNot } },
        { "new RegExp('(?:a)*'.repeat(20000)).test('a')", { heldNot } },
        { "eval('/' + " + nested + " + '/.test(\"aaa\")')", { heldNot } },
        { "Function('return /' + " + nested + " + '/')()", { heldNot } },
        // Lookahead assertions side by side, each kept with the items after
        // it, and groups of many alternatives, each compared with all.
        { "new RegExp(" + lookaheads + ").test('a')", { heldNot } },
        { "RegExp('(?!b)'.repeat(100) + '.'.repeat(20000)).test('a')", { heldNot } },
        { "'a'.match(" + lookaheads + ")", { heldNot } },
        { "'a'.search(" + alternatives + ")", { heldNot } },
        { "/x/.compile(" + lookaheads + ")", { heldNot } },
        { "new RegExp({ [Symbol.match]: true, source: " + alternatives + " })", { heldNot } },
        { "eval('/' + " + lookaheads + " + '/.test(\"a\")')", { heldNot } },
        { "Function('return /' + " + alternatives + " + '/')()", { heldNot } },
        // Capturing groups that repeat, nested a hundred deep: matched longer
        // than any limit of the run.
        { "new RegExp(" + repeatedCaptures + ").test('a')", { heldNot } },
        { "RegExp('('.repeat(100) + 'a' + ')+'.repeat(100)).test('aa')", { heldNot } },
        { "'a'.match(" + repeatedCaptures + ")", { heldNot } },
        { "'a'.search('('.repeat(110) + 'a' + '){0,3}'.repeat(110))", { heldNot } },
        { "/x/.compile(" + repeatedCaptures + ")", { heldNot } },
        { "eval('/' + " + repeatedCaptures + " + '/.test(\"a\")')", { heldNot } },
        { "Function('return /' + " + repeatedCaptures + " + '/')()", { heldNot } },
        // What the engine holds.
        { "new RegExp('('.repeat(64) + 'a' + '){1,2}'.repeat(64)).test('a')", { "true" } },
        { "new RegExp('('.repeat(120) + 'a' + ')?'.repeat(120)).test('a')", { "true" } },
        { "/^(?=.*\\d)(?=.*[a-z])(?!.*\\s).{8,}$/.test('abcdefg1')", { "true" } },
        { "new RegExp('(?=a)'.repeat(1000)).test('a')", { "true" } },
        { "new RegExp('^(?:' + Array.from({ length: 5000 }, (_, i) => 'n' + i).join('|') + ')$').test('n4999')",
            { "true" } },
        { "new RegExp('(?:'.repeat(100) + 'a' + ')*'.repeat(100)).test('aaa')", { "true" } },
        { "new RegExp('(a)'.repeat(5000)).exec('a'.repeat(5000)).length", { "5001" } },
        { "'xAAAx'.match('a+', 'i')[0]", { "AAA" } },
        { "new RegExp('\\\\('.repeat(200) + 'a' + '\\\\)*'.repeat(200) + '[(]'.repeat(200) + "
          "'[)]*'.repeat(200)).test('('.repeat(200) + 'a' + '('.repeat(200))",
            { "true" } },
    };
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(cases, true));

    // Written in a module file: refused when the module loads.
    const std::string module
        = "export function f() { return /" + repeated("(?:", 1000) + "a" + repeated(")*", 1000) + "/.test('aaa'); }\n";
    kelocli.writeScript(QStringLiteral("deep.js"), QByteArray::fromStdString(module));
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QJsonObject answer = answerObject(rawExchange(port, httpPost(call("f", "[]", "deep.js"))));
    EXPECT_TRUE(answer.value("error").toString().contains(
        QStringLiteral("Invalid regular expression: groups with a quantifier nested 1000 deep")))
        << answer.value("error").toString().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
}

// Built-ins whose native work the engine does in a loop that neither the
// time limit nor a stop reaches, on inputs that take longer than the limit,
// and an allocation of more than the run's memory limit: each ends within
// the run's limits (or is refused, or done at once), the program goes on.
TEST_F(KelocliLimitsTest, NativeLoopsAndAllocationsEndWithinTheRunsLimitsOnEveryRoad)
{
    // The texts split are larger than a value of the fixture's limit.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat).setValue("script/max_value_bytes", "1073741824");
    const std::vector<std::string> limits { timeLimitError(), "RangeError: The run used more than 268435456 bytes" };
    const std::vector<LimitCase> untimed {
        { "'\\u0041\\u030A'.repeat(1000000).normalize('NFC').length", { "1000000" } },
        { "'\\u0301\\u0316'.repeat(100000).normalize('NFD').length",
            { "RangeError: String.prototype.normalize: a run of more than" } },
        { "'ab'.repeat(5e7).split('').length", { limits[1] } },
        { "'a,'.repeat(5e7).split(',').length", { limits[1] } },
        // A value of each character or element, or of each match, made in one
        // call of a built-in.
        { "Object.keys('ab'.repeat(5e7)).length", { limits[1] } },
        { "Object.getOwnPropertyDescriptors(new String('ab'.repeat(5e7))).length", { limits[1] } },
        { "Object.entries(new Array(1e7).fill(1)).length", { limits[1] } },
        { "'ab'.repeat(5e7).match(/./g).length", { limits[1] } },
        // Walked a match at a time, the replacement may reach the time limit
        // first.
        { "'ab'.repeat(5e7).replace(/./g, 'xxxx').length", limits },
        { "/./g[Symbol.replace]('ab'.repeat(5e7), 'xxxx').length", limits },
        { "/./g[Symbol.split]('ab'.repeat(5e7)).length", limits },
    };
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(untimed, true));

    const std::string sort = "var a = new Array(3e6).fill(7); a.sort(); a.length";
    // Promise.all and race ask only whether a step threw: over an endless
    // iterator whose next() has no step that stops an interrupted run, each
    // once called on past both limits until the program ran out of memory.
    const std::string endless
        = "({ [Symbol.iterator]() { return { next() { return { done: false, value: 1 }; } }; } })";
    const std::vector<LimitCase> timed {
        { "var o = Object.create([0]); o.length = 1e10; Array.prototype.unshift.call(o, 1)", limits },
        { sort, limits },
        { "var a = []; for (var i = 0; i < 3e6; i++) { a.push((i * 7919) % 3000017); } "
          "a.sort(function (x, y) { for (var k = 0; k < 400; k++) {} return x - y; }); a.length",
            limits },
        // A text of plain data: an object repeated holds many values.
        { "var o = []; for (var i = 0; i < 1000; i++) { o.push({ k: i, s: 'abc', t: [1, { u: null }] }); } "
          "JSON.stringify(new Array(100000).fill(o)).length",
            limits },
        { "(function () { Promise.race(" + endless + "); return 'returned'; })()", limits },
        { "(function () { try { Promise.all(" + endless + "); } catch (e) {} return 'returned'; })()", limits },
    };
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(timed, false));

    // The shell has no time limit: Ctrl+C stops the sort.
    auto shell = kelocli.start({ QStringLiteral("-c") });
    shell->write(QByteArray::fromStdString("console.log(\"sorting\"); " + sort + "\n"));
    ASSERT_TRUE(testing::waitFor([&shell] {
        shell->waitForReadyRead(50);
        return shell->readAllStandardError().contains("sorting");
    }));
    ::kill(static_cast<pid_t>(shell->processId()), SIGINT);
    shell->write("1 + 1\n");
    shell->closeWriteChannel();
    const int waitMs = (timeLimitSeconds + kelo::testing::scaledSeconds(30)) * 1000;
    ASSERT_TRUE(shell->waitForFinished(waitMs)) << "the sort went on after Ctrl+C";
    const QByteArray out = shell->readAllStandardOutput();
    EXPECT_NE(out.indexOf(R"("error":"Error: Interrupted by Ctrl+C")"), -1) << out.toStdString();
    EXPECT_NE(out.indexOf(R"("return":2)"), -1) << out.toStdString();
}

// An allocation that fails inside a run (here a string past the most a Qt
// string holds, which throws std::bad_alloc at once whatever the machine's
// memory, as a failed malloc does on a smaller machine) ends that run with
// "RangeError: Out of memory" and nothing else, on every road, also where
// the built-in is called from script code the engine has compiled to machine
// code (a function called a few times), whose frames an exception cannot
// unwind: that ended the program. The engine is built anew; the next
// request is answered.
TEST_F(KelocliLimitsTest, AFailedAllocationEndsItsRunAndNothingElseOnEveryRoad)
{
    // The strings are larger than a value of the fixture's limit.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat).setValue("script/max_value_bytes", "8589934592");
    // The concatenations fail on a string of a gigabyte, past the fixture's
    // memory limit.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/max_run_memory_bytes", "8589934592");
    // The address sanitizer ends a program whose allocation it cannot make;
    // the program's children are to see the failed allocation, as without it.
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    if (kelo::testing::sanitizedBuild) {
        qputenv("ASAN_OPTIONS", sanitizerOptions + ":allocator_may_return_null=1");
    }
    const std::unique_ptr<const QByteArray, void (*)(const QByteArray*)> restore(
        &sanitizerOptions, [](const QByteArray* options) {
            if (kelo::testing::sanitizedBuild) {
                qputenv("ASAN_OPTIONS", *options);
            }
        });
    const std::vector<std::string> outOfMemory { "RangeError: Out of memory" };
    const std::vector<LimitCase> cases {
        { "'x'.repeat(2 ** 30).length", outOfMemory },
        { "var f = function (n) { return 'x'.repeat(n).length; }; for (var i = 0; i < 5; i++) { f(1); } f(2 ** 30)",
            outOfMemory },
        // Through a built-in that calls the compiled function.
        { "[1, 1, 1, 1, 1, 2 ** 30].map(function (n) { return 'x'.repeat(n).length; }).length", outOfMemory },
        { "var g = function (n) { try { return 'x'.repeat(n).length; } catch (e) { return 'caught'; } }; "
          "for (var i = 0; i < 5; i++) { g(1); } g(2 ** 30)",
            outOfMemory },
        // In the engine's own helpers that the compiled code calls: a
        // concatenation made flat, a comparison.
        { "var f = function (a) { return (a + a).length; }; for (var i = 0; i < 10; i++) { f('x'); } "
          "f('x'.repeat(2 ** 29))",
            outOfMemory },
        { "var h = function (a) { return a + a == 'y'; }; for (var i = 0; i < 10; i++) { h('x'); } "
          "h('x'.repeat(2 ** 29))",
            outOfMemory },
    };
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(cases, true));

    // In a getter of a result, which the result's conversion calls once the
    // run's code has returned: a module function's result, a text's value.
    const std::string getter = "{ get x() { var f = function (a) { return (a + a).length; }; "
                               "for (var i = 0; i < 10; i++) { f('x'); } return f('x'.repeat(2 ** 29)); } }";
    kelocli.writeScript(
        QStringLiteral("result.js"), QByteArray::fromStdString("export function f() { return " + getter + "; }\n"));
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(call("f", "[]", "result.js")))).value("error").toString(),
        QStringLiteral("RangeError: Out of memory"));
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
    server.reset();
    const int waitMs = kelo::testing::scaledSeconds(60) * 1000;
    const RunResult module
        = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-m"),
                          QStringLiteral("result.js"), QStringLiteral("--function"), QStringLiteral("f") },
            {}, waitMs);
    ASSERT_TRUE(module.finished);
    EXPECT_NE(module.out.indexOf("RangeError: Out of memory"), -1) << module.out.toStdString();
    const RunResult shell
        = kelocli.run({ QStringLiteral("-c") }, QByteArray::fromStdString("(" + getter + ")\n1 + 1\n"), waitMs);
    ASSERT_TRUE(shell.finished);
    EXPECT_NE(shell.out.indexOf("RangeError: Out of memory"), -1) << shell.out.toStdString();
    EXPECT_NE(shell.out.indexOf(R"("return":2)"), -1) << shell.out.toStdString();
}

// A run interrupted by its time limit while script code compiled to machine
// code runs under a native step (a conversion calling valueOf for a length
// or a concatenation): the frame the interruption ended
// returned no value and no error, and the native step went on with it as an
// object, which ended the program (on an ordinary server's module, within a
// few runs). Each ends with the run's own limit (its time, or under the
// sanitizers, whose memory is larger, its memory), no script's catch sees
// it, and the next request is answered.
namespace {

// Each level calls on into the next twice, so that the run never ends; every
// road is interrupted somewhere deep in it.
std::string endlessUnder(const std::string& step)
{
    return "(function () { try { var K = [function (d) { return " + step
        + " }]; function f(d) { if (d > 100) return d; return K[d % K.length](d); } "
          "return String(f(0)).slice(0, 60); } catch (e) { return 'caught ' + e.name; } })()";
}

const std::string valueOfCallingOn = "{ valueOf() { f(d + 1); return 1; } }";

std::vector<std::string> runLimits()
{
    return { timeLimitError(), "RangeError: The run used more than 268435456 bytes of memory" };
}

} // namespace

TEST_F(KelocliLimitsTest, ARunInterruptedUnderANativeStepEndsAtItsLimitOnEveryRoad)
{
    // The assignment of a length ended the program in about one run of four:
    // the interruption strikes at a new place each run.
    const LimitCase length {
        endlessUnder("(function () { var a = []; a.length = " + valueOfCallingOn + "; return a.length; })();"),
        runLimits(),
    };
    std::vector<LimitCase> cases(6, length);
    cases.push_back({ endlessUnder("'a' + " + valueOfCallingOn + " + " + valueOfCallingOn + ";"), runLimits() });
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(cases, false));
}

// The same under a constructor: the engine reads whether the frame's result
// is an object before any entry of ours sees it.
TEST_F(KelocliLimitsTest, AConstructorInterruptedUnderANativeStepEndsAtItsLimitOnEveryRoad)
{
    const std::string body = "var a = []; a.length = " + valueOfCallingOn + "; this.n = a.length;";
    std::vector<LimitCase> cases;
    for (const std::string& constructor :
        { "function (d) { " + body + " }", "class { constructor(d) { " + body + " } }",
            "class extends Object { constructor(d) { super(); " + body + " } }" }) {
        cases.insert(cases.end(), 3, { endlessUnder("new (" + constructor + ")(d).n;"), runLimits() });
    }
    ASSERT_NO_FATAL_FAILURE(expectOnEveryRoad(cases, false));
}

void KelocliLimitsTest::expectStopsNearTheLimitOnEveryRoad(const std::vector<std::string>& texts)
{
    const QString limitError = QStringLiteral("RangeError: The run used more than 268435456 bytes of memory");
    const std::int64_t bound = 4 * std::int64_t(268435456);
    kelocli.writeScript(QStringLiteral("traps.js"), trapsModule);
    for (const bool passThrough : { false, true }) {
        ASSERT_NO_FATAL_FAILURE(
            startServer(passThrough ? QStringList { QStringLiteral("--pass-through") } : QStringList {}));
        for (const std::string& text : texts) {
            SCOPED_TRACE((passThrough ? "pass-through " : "server ") + text);
            const std::int64_t before = testing::residentBytes(server->processId());
            const QByteArray args = QJsonDocument(QJsonArray { QString::fromStdString(text) }).toJson();
            const std::optional<QJsonObject> answer = answerWithinTheLimit(
                port, httpPost(passThrough ? text : call("run", args.toStdString(), "traps.js")), *server);
            ASSERT_TRUE(answer) << "no answer long after the time limit";
            EXPECT_TRUE((answer->value("error").toString() + answer->value("return").toString()).contains(limitError))
                << answer->value("error").toString().toStdString() << answer->value("return").toString().toStdString();
            EXPECT_LT(testing::peakResidentBytes(server->processId()) - before, bound);
            EXPECT_EQ(
                answerObject(rawExchange(port, httpPost(passThrough ? "6 * 7" : call("add", "[6, 7]", "traps.js"))))
                    .value("return")
                    .toInt(),
                passThrough ? 42 : 13);
        }
        server.reset();
    }
    // The shell and the io-stream server, read before they end.
    const int waitMs = (timeLimitSeconds + kelo::testing::scaledSeconds(30)) * 1000 / kelo::testing::timeFactor;
    for (const QStringList& road : { QStringList { QStringLiteral("-c") },
             QStringList { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"),
                 QStringLiteral("--pass-through") } }) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(road.join(' ').toStdString() + " " + text);
            auto process = kelocli.start(road);
            process->write("1 + 1\n");
            QByteArray out;
            ASSERT_TRUE(testing::waitFor([&] {
                process->waitForReadyRead(50);
                out += process->readAllStandardOutput();
                return out.contains(R"("return":2)");
            }));
            const std::int64_t before = testing::residentBytes(process->processId());
            process->write(QByteArray::fromStdString(text) + "\n6 * 7\n");
            ASSERT_TRUE(testing::waitFor(
                [&] {
                    process->waitForReadyRead(50);
                    out += process->readAllStandardOutput();
                    return out.contains(R"("return":42)") || process->state() == QProcess::NotRunning;
                },
                waitMs))
                << out.toStdString();
            EXPECT_NE(out.indexOf(limitError.toUtf8()), -1) << out.toStdString();
            EXPECT_NE(out.indexOf(R"("return":42)"), -1) << out.toStdString();
            EXPECT_LT(testing::peakResidentBytes(process->processId()) - before, bound);
            process->closeWriteChannel();
            process->waitForFinished(waitMs * kelo::testing::timeFactor);
        }
    }
}

// A split into more strings than the run's memory may hold ran in the
// engine's own loop to its end (gigabytes; on a machine short of memory the
// engine's heap allocator then crashed the program), and only then did the
// run learn it was past its memory limit. It now stops near the limit, on
// every road: what the program holds at its peak stays within a few times the
// limit of what it held before, and the next request is answered.
TEST_F(KelocliLimitsTest, ARunPastItsMemoryLimitInABuiltInsLoopStopsNearTheLimitOnEveryRoad)
{
    if (kelo::testing::sanitizedBuild) {
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory resident: the sizes are the release build's";
    }
    // The texts split are larger than a value of the fixture's limit.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat).setValue("script/max_value_bytes", "1073741824");
    const std::vector<std::string> texts { "'ab'.repeat(5e7).split('').length", "'a,'.repeat(5e7).split(',').length" };
    ASSERT_NO_FATAL_FAILURE(expectStopsNearTheLimitOnEveryRoad(texts));
}

// A source compiled at run time was parsed in native code to its end before
// any interruption of the run was seen: the parser's tree of a source of
// tens of millions of tokens grew the program by gigabytes (under a cap of
// its address space it ended by a signal) before the run learnt it was past
// its memory limit. It now ends near the limit with the run's memory-limit
// error, by every road to the compiler (eval, indirect eval, the function
// constructors, a module file), and the next request is answered; a source
// of few tokens (a long string) runs. So does a source whose slashes a reading
// by the tokens before each would take for a regular expression where the
// parser divides, or the other way round, and a list then for a text.
TEST_F(KelocliLimitsTest, ASourceWhoseParseIsPastTheRunsMemoryLimitEndsNearTheLimitOnEveryRoad)
{
    if (kelo::testing::sanitizedBuild) {
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory resident: the sizes are the release build's";
    }
    // The sources are larger than a value of the fixture's limit.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat).setValue("script/max_value_bytes", "1073741824");
    const std::string elements = "'0,'.repeat(1e7)";
    const std::vector<std::string> texts {
        "eval('[' + " + elements + " + ']').length",
        "(0, eval)('1;'.repeat(2e7))",
        "new Function('return [' + " + elements + " + ']')().length",
        "Object.getPrototypeOf(function* () {}).constructor('yield [' + " + elements + " + ']')().next().value",
        // A slash the parser reads as a division or a regular expression by
        // its own state, where a reading by the tokens before it would take
        // the list for the inside of a template or a string.
        "eval('var f = function () {} /`/; `; [' + " + elements + " + ']`; 1')",
        "eval(\"(function* () { yield /'/; [\" + " + elements + " + \"]; '' })\")",
    };
    ASSERT_NO_FATAL_FAILURE(expectStopsNearTheLimitOnEveryRoad(texts));

    kelocli.writeScript(QStringLiteral("elements.js"),
        "export function f() { return [" + QByteArray("0,").repeated(10000000) + "].length; }\n");
    kelocli.writeScript(QStringLiteral("string.js"),
        "export function f() { return \"" + QByteArray("a").repeated(20000000) + "\".length; }\n");
    const int waitMs = (timeLimitSeconds + kelo::testing::scaledSeconds(30)) * 1000 / kelo::testing::timeFactor;
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/module_time_limit_seconds", timeLimitSeconds);
    // A module run: what the program holds at its peak, read while it runs.
    const std::int64_t bound = 4 * std::int64_t(268435456);
    for (const auto& [module, gives] :
        { std::pair { "elements.js", R"("error":"RangeError: The run used more than 268435456 bytes of memory)" },
            std::pair { "string.js", R"("return":20000000)" } }) {
        SCOPED_TRACE(module);
        auto process = kelocli.start({ QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(),
            QStringLiteral("-m"), QString::fromLatin1(module), QStringLiteral("--function"), QStringLiteral("f") });
        ASSERT_TRUE(process->waitForStarted());
        std::int64_t peak = 0;
        QByteArray out;
        ASSERT_TRUE(testing::waitFor(
            [&] {
                peak = std::max(peak, testing::peakResidentBytes(process->processId()));
                process->waitForReadyRead(50);
                out += process->readAllStandardOutput();
                return process->state() == QProcess::NotRunning;
            },
            waitMs))
            << "no answer long after the time limit";
        out += process->readAllStandardOutput();
        EXPECT_NE(out.indexOf(gives), -1) << out.left(2000).toStdString();
        EXPECT_LT(peak, bound);
    }
}

// The address space the system lets this process and the programs it starts
// meanwhile map (its soft limit, as ulimit -v sets it), given back after.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::int64_t bytes)
    {
        ::getrlimit(RLIMIT_AS, &m_before);
        rlimit lowered = m_before;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        m_set = ::setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &m_before); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_before {};
    bool m_set = false;
};

// Under a limit of its address space (ulimit -v) a gigabyte above what the
// program maps of its own, a run that made small objects without end ended
// the program by a signal once the script engine's heap could not map more,
// its run memory limit far away (8 GiB): the engine's heap takes no failed
// mapping. The run now ends with an error while a reserve of the address
// space is left, on every road, and the next request is answered.
TEST_F(KelocliLimitsTest, ARunNearTheSystemsLimitOfTheAddressSpaceEndsWithAnErrorOnEveryRoad)
{
    if (kelo::testing::sanitizedBuild) {
        GTEST_SKIP() << "the sanitizers map their shadow memory past any such limit";
    }
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/max_run_memory_bytes", "8589934592");
    kelocli.writeScript(QStringLiteral("traps.js"), trapsModule);
    ASSERT_NO_FATAL_FAILURE(startServer());
    const std::int64_t own = testing::mappedBytes(server->processId());
    server.reset();
    ASSERT_GT(own, 0);
    const AddressSpaceLimit limit(own + (std::int64_t { 1 } << 30));
    ASSERT_TRUE(limit.set());
    const std::string text = "var a = []; for (var i = 0; ; ++i) { a.push({ x: i }); } 1";
    const QString refused = QStringLiteral("RangeError: The run left the program less than 268435456 bytes of the ");

    ASSERT_NO_FATAL_FAILURE(startServer());
    {
        SCOPED_TRACE("server");
        const QByteArray args = QJsonDocument(QJsonArray { QString::fromStdString(text) }).toJson();
        const std::optional<QJsonObject> answer
            = answerWithinTheLimit(port, httpPost(call("run", args.toStdString(), "traps.js")), *server);
        ASSERT_TRUE(answer) << "no answer";
        EXPECT_TRUE(answer->value("error").toString().startsWith(refused))
            << answer->value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "traps.js"));
    }
    server.reset();
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    {
        SCOPED_TRACE("pass-through");
        const std::optional<QJsonObject> answer = answerWithinTheLimit(port, httpPost(text), *server);
        ASSERT_TRUE(answer) << "no answer";
        EXPECT_TRUE(answer->value("error").toString().startsWith(refused))
            << answer->value("error").toString().toStdString();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    }
    server.reset();

    const QByteArray lines = QByteArray::fromStdString(text) + "\n1 + 1\n";
    for (const QStringList& road : { QStringList { QStringLiteral("-c") },
             QStringList { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"),
                 QStringLiteral("--pass-through") } }) {
        SCOPED_TRACE(road.join(' ').toStdString());
        const RunResult result = kelocli.run(road, lines);
        ASSERT_TRUE(result.finished);
        const std::vector<QString> answers = answerLines(result.out);
        ASSERT_EQ(answers.size(), 2U) << result.out.toStdString() << result.err.toStdString();
        EXPECT_TRUE(answers[0].startsWith(refused)) << answers[0].toStdString();
        EXPECT_EQ(answers[1], QStringLiteral("2"));
    }
    {
        SCOPED_TRACE("-m");
        const RunResult result = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"),
            kelocli.scriptDir(), QStringLiteral("-m"), QStringLiteral("traps.js"), QStringLiteral("--function"),
            QStringLiteral("runArgument"), QString::fromStdString(text) });
        ASSERT_TRUE(result.finished);
        EXPECT_NE(result.out.indexOf(refused.toUtf8()), -1) << result.out.toStdString() << result.err.toStdString();
    }
}

// A result within the value limit whose JSON text is larger than Qt's JSON
// writer holds (a million strings of 400 control characters, each written as
// \u0001: 2.4 GB of text) threw std::bad_alloc in the answer's conversion,
// outside the run, and ended the program. It is now the run's error, on
// every road, and the next request is answered.
TEST_F(KelocliHostileTest, AResultTooLargeForItsJsonTextIsAnErrorOnEveryRoad)
{
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat).setValue("script/max_value_bytes", "1073741824");
    kelocli.writeScript(QStringLiteral("texts.js"),
        "export function add(a, b) { return a + b; }\n"
        "export function texts() { return new Array(1e6).fill('\\u0001'.repeat(400)); }\n");
    const QString refused = QStringLiteral("RangeError: The result's JSON text would be larger than 1073741824 bytes");
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_EQ(
        answerObject(rawExchange(port, httpPost(call("texts", "[]", "texts.js")))).value("error").toString(), refused);
    ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "texts.js"));
    server.reset();

    const std::string text = "new Array(1e6).fill('\\u0001'.repeat(400))";
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(text))).value("error").toString(), refused);
    EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    server.reset();

    const QByteArray lines = QByteArray::fromStdString(text) + "\n1 + 1\n";
    const QByteArray expected = R"({"error":")" + refused.toUtf8() + R"(","return":null,"runId":)";
    for (const QStringList& road : { QStringList { QStringLiteral("-c") },
             QStringList { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"),
                 QStringLiteral("--pass-through") } }) {
        SCOPED_TRACE(road.join(' ').toStdString());
        const RunResult result = kelocli.run(road, lines);
        ASSERT_TRUE(result.finished);
        EXPECT_NE(result.out.indexOf(expected), -1) << result.out.toStdString();
        EXPECT_NE(result.out.indexOf(R"("return":2,)"), -1) << result.out.toStdString();
    }
    const RunResult module = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(),
        QStringLiteral("-m"), QStringLiteral("texts.js"), QStringLiteral("--function"), QStringLiteral("texts") });
    ASSERT_TRUE(module.finished);
    EXPECT_NE(module.out.indexOf(expected), -1) << module.out.toStdString();
}

// Module files of the script folder, and the modules they import, are
// measured as they load, as a source of eval is: one too wide for its width,
// one whose generator's frame the compiler makes too large, and one imported
// by another are refused, and the server answers a good request after each.
TEST_F(KelocliHostileTest, ModuleFilesTooWideForTheCompilerAreRefusedWhenTheyLoad)
{
    std::string ones;
    for (int i = 0; i < 600000; ++i) {
        ones += i ? ",1" : "1";
    }
    std::string loops;
    for (int i = 0; i < 1400; ++i) {
        loops += "for (var x" + std::to_string(i) + " of A) ";
    }
    kelocli.writeScript(QStringLiteral("wide.js"),
        QByteArray::fromStdString("export function f() { return [" + ones + "].length; }\n"));
    kelocli.writeScript(QStringLiteral("framed.js"),
        QByteArray::fromStdString("export function f() { return (function* () { var A = [1]; " + loops
            + "{ yield 1; } })().next().value; }\n"));
    kelocli.writeScript(QStringLiteral("importer.js"),
        "import { f as g } from \"./framed.js\";\nexport function f() { return g(); }\n");
    kelocli.writeScript(QStringLiteral("fitting.js"),
        QByteArray::fromStdString("export function f() { return [" + ones.substr(0, 2 * 16000 - 1) + "].length; }\n"));
    ASSERT_NO_FATAL_FAILURE(startSourcesServer());
    const std::string frame = "stack slots, more than the 4000 its frame holds";
    const std::vector<std::pair<std::string, std::vector<std::string>>> refused {
        { "wide.js", { "wide.js: a source 600000 items wide, more than the limit of 16384" } },
        { "framed.js", { "framed.js: a generator function of ", frame } },
        { "importer.js", { "framed.js: a generator function of ", frame } },
    };
    for (const auto& [module, parts] : refused) {
        SCOPED_TRACE(module);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(call("f", "[]", module))));
        const QString given = answer.value("error").toString();
        EXPECT_TRUE(given.contains(QStringLiteral("RangeError: The module "))) << given.toStdString();
        for (const std::string& part : parts) {
            EXPECT_TRUE(given.contains(QString::fromStdString(part))) << given.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
    }
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(call("f", "[]", "fitting.js")))).value("return").toInt(), 16000);
}

// A yield in a function nested in a generator would end the program once the
// function has run a few times: a request's text, its eval and the shell's
// input are refused with a SyntaxError, and the next request is answered.
TEST_F(KelocliHostileTest, AYieldOutsideAGeneratorsOwnBodyIsASyntaxError)
{
    const std::string source
        = "(function* () { function f(x) { yield 0; } for (var i = 0; i < 100; ++i) { f(1); } })().next()";
    const std::vector<std::pair<std::string, std::string>> texts {
        { source, "SyntaxError: The script: yield at line 1:33 is only valid in a generator function" },
        { "eval(\"" + source + "\")", "SyntaxError: eval: yield at line 1:33 is only valid in a generator function" },
    };
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    for (const auto& [text, error] : texts) {
        SCOPED_TRACE(text);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(text)));
        EXPECT_TRUE(answer.value("error").toString().contains(QString::fromStdString(error)))
            << answer.value("error").toString().toStdString();
        EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7"))).value("return").toInt(), 42);
    }
    server.reset();

    auto shell = kelocli.start({ QStringLiteral("-c") });
    shell->write(QByteArray::fromStdString(source + "\n1 + 1\n"));
    shell->closeWriteChannel();
    ASSERT_TRUE(shell->waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
    EXPECT_EQ(shell->exitStatus(), QProcess::NormalExit);
    const QByteArray out = shell->readAllStandardOutput();
    EXPECT_TRUE(out.contains(QByteArray::fromStdString(texts[0].second))) << out.toStdString();
    EXPECT_TRUE(out.contains(R"("return":2,)")) << out.toStdString();
}

// Image data that would decode to gigabytes are refused before they decode,
// whatever type they come as: raster data given as an SVG drawing, an SVG
// drawing of a huge size and a picture embedded in a drawing in a form its
// reader takes; and so is a drawing that refers to a picture file of the
// server's.
TEST_F(KelocliHostileTest, ImagesThatWouldDecodeToGigabytesAreRefused)
{
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(40));
    ASSERT_NO_FATAL_FAILURE(startServer());
    struct Case {
        std::string body;
        QString error;
    };
    const std::vector<Case> cases {
        { call("rasterAsSvg", "[30000, 30000]"), "image \"picture\" declares 30000 x 30000 pixels, more than the" },
        { call("largeSvg", "[20000, 20000]"), "image \"picture\" declares 20000 x 20000 pixels, more than the" },
        { call("drawingOf", R"(["data:image/png,base64,PNG", 30000, 30000])"),
            "image \"picture\" declares 30000 x 30000 pixels, more than the" },
        { call("drawingOf", R"(["/srv/pictures/secret.png", 1, 1])"),
            "image \"picture\" refers to a picture outside its data (\"/srv/pictures/secret.png\")" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(c.body)));
        EXPECT_EQ(answer.value("type").toString(), "Error") << answer.value("error").toString().toStdString();
        EXPECT_TRUE(answer.value("error").toString().contains(c.error))
            << answer.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
    }
    const QJsonObject fits = answerObject(rawExchange(port, httpPost(call("largeSvg", "[800, 600]"))));
    EXPECT_GT(fits.value("return").toInt(), 0) << fits.value("error").toString().toStdString();
}

// The engine's WeakMap breaks once it collects dead keys: proxies, which
// once kept their depth in one, are made by the thousand across requests.
TEST_F(KelocliHostileTest, ProxiesAcrossRequestsAndWeakMapsAreSurvived)
{
    // Only a crash may end these runs, however loaded the machine.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(40));
    ASSERT_NO_FATAL_FAILURE(startServer());
    for (int i = 0; i < 1500; ++i) {
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(call("proxies", "[2]"))));
        ASSERT_EQ(answer.value("return").toInt(), 2) << i << ": " << answer.value("error").toString().toStdString();
    }
    const QJsonObject many = answerObject(rawExchange(port, httpPost(call("proxies", "[5000]"))));
    EXPECT_EQ(many.value("return").toInt(), 5000) << many.value("error").toString().toStdString();
    const QJsonObject weak = answerObject(rawExchange(port, httpPost(call("weakMap"))));
    EXPECT_EQ(weak.value("type").toString(), "Error");
    EXPECT_TRUE(weak.value("error").toString().contains("TypeError: WeakMap is not supported"))
        << weak.value("error").toString().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
}

// A run stopped by the memory watch leaves nothing resident: the engine's
// heap is collected before the freed memory goes back to the system.
TEST_F(KelocliHostileTest, AStoppedRunGivesItsMemoryBack)
{
    // Filling the buffer takes a while under the sanitizers: the memory
    // watch must stop it, not the time limit.
    QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
    settings.setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(60));
    settings.sync();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
    const std::int64_t idle = testing::residentBytes(server->processId());
    ASSERT_GT(idle, 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(call("largeBuffer"))));
        EXPECT_EQ(answer.value("type").toString(), "Error");
        EXPECT_TRUE(answer.value("error").toString().startsWith("RangeError: The run used more than 268435456 bytes"))
            << answer.value("error").toString().toStdString();
        EXPECT_LT(testing::residentBytes(server->processId()), 2 * idle) << "idle: " << idle;
    }
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
}

// A body of a hundred megabytes is read into one buffer of its declared
// length (or, chunked, into one that grows), and what the request made of it
// is given back once it is answered. A string argument is held as bytes and
// as UTF-16 at once while it is converted: three times its size is the least
// it can cost. Many small values cost dozens of times their text (the parsed
// form, the arguments and the engine's values of each); they too are given
// back, though they free memory in blocks too small to leave by themselves.
TEST_F(KelocliHostileTest, ALargeBodyIsHeldOnceAndGivenBackAfterTheAnswer)
{
    if (kelo::testing::sanitizedBuild) {
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory resident: the sizes are the release build's";
    }
    QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
    settings.setValue("script/max_value_bytes", "1073741824");
    settings.setValue("script/max_run_memory_bytes", "2147483648");
    settings.setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(60));
    settings.sync();
    constexpr std::size_t size = 100000000;
    const std::string padded = call("add", "[2,3]") + std::string(size, ' ');
    const auto chunkedOf = [](const std::string& body) {
        std::string chunked = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (std::size_t at = 0; at < body.size(); at += 1U << 20U) {
            const std::string piece = body.substr(at, 1U << 20U);
            std::ostringstream length;
            length << std::hex << piece.size();
            chunked += length.str() + "\r\n" + piece + "\r\n";
        }
        return chunked + "0\r\n\r\n";
    };
    const std::string string = call("length", "[\"" + std::string(size, 'x') + "\"]");
    constexpr int numberCount = 5000000;
    std::string numbers = "[[1";
    for (int i = 1; i < numberCount; ++i) {
        numbers += ",1";
    }
    numbers += "]]";
    struct Case {
        const char* name;
        std::string request;
        int answer;
        // Peak resident size above the idle one, in bodies of `size` bytes.
        std::optional<std::int64_t> bodies;
    };
    const std::vector<Case> cases {
        { "declared length", httpPost(padded), 5, 2 },
        { "chunked", chunkedOf(padded), 5, 2 },
        { "one string", httpPost(string), int(size), 4 },
        { "one string, chunked", chunkedOf(string), int(size), 4 },
        { "ten megabytes of numbers", httpPost(call("count", numbers)), numberCount, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peak counts from the start of the process: a server of its own.
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
        const qint64 pid = server->processId();
        const std::int64_t idle = testing::residentBytes(pid);
        const std::int64_t idlePeak = testing::peakResidentBytes(pid);
        ASSERT_GT(idle, 0);
        const QJsonObject answer = answerObject(rawExchange(port, c.request));
        EXPECT_EQ(answer.value("return").toInt(), c.answer) << answer.value("error").toString().toStdString();
        const std::int64_t peak = testing::peakResidentBytes(pid);
        if (c.bodies) {
            EXPECT_LT(peak, idlePeak + *c.bodies * std::int64_t(size)) << "idle peak: " << idlePeak;
        }
        // Given back after the answer, not only once the next request runs.
        EXPECT_TRUE(testing::waitFor([&] { return testing::residentBytes(pid) < 2 * idle; }))
            << "before the next request, idle: " << idle << ", peak: " << peak
            << ", now: " << testing::residentBytes(pid);
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
        EXPECT_TRUE(testing::waitFor([&] { return testing::residentBytes(pid) < 2 * idle; }))
            << "idle: " << idle << ", peak: " << peak << ", now: " << testing::residentBytes(pid);
    }
}

// An allocation that fails inside a run leaves the JavaScript engine in an
// unknown state: it is built anew and the server goes on answering (the test
// hook makes the named module function run out of memory once it returned).
TEST_F(KelocliHostileTest, AFailedAllocationRebuildsTheEngineAndTheServerGoesOn)
{
    qputenv("KELO_TEST_FAIL_ALLOCATION_IN", "repeat");
    ASSERT_NO_FATAL_FAILURE(startServer());
    qunsetenv("KELO_TEST_FAIL_ALLOCATION_IN");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject failed = answerObject(rawExchange(port, httpPost(call("repeat", "[3]"))));
        EXPECT_EQ(failed.value("type").toString(), "Error");
        EXPECT_EQ(failed.value("error").toString(), "RangeError: Out of memory");
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
    }
    server->terminate();
    server->waitForFinished(kelo::testing::scaledSeconds(10) * 1000);
    const QByteArray log = server->readAllStandardError();
    EXPECT_NE(log.indexOf("[js]: Out of memory in run serverRequest; the JavaScript engine is built anew"), -1)
        << log.toStdString();
}

TEST_F(KelocliHostileTest, WebPagesCannotDriveTheServer)
{
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    const QString target = QDir(kelocli.home()).filePath(QStringLiteral("written.txt"));
    const std::string write = "kelo.io.fs.writeFile(\"" + target.toStdString() + "\", \"x\")";
    const std::string hostPort = "127.0.0.1:" + std::to_string(port);
    struct Case {
        std::string fields;
        std::string status;
    };
    const std::vector<Case> cases {
        // A simple cross-site request needs no preflight: its Origin gives it away.
        { "Host: " + hostPort + "\r\nOrigin: http://attacker.example\r\nContent-Type: text/plain\r\n",
            "HTTP/1.1 403 Forbidden" },
        // A site whose name leads to this machine (DNS rebinding) is same-origin in the browser.
        { "Host: attacker.example:" + std::to_string(port) + "\r\nContent-Type: text/plain\r\n",
            "HTTP/1.1 421 Misdirected Request" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(statusLine(rawExchange(port, httpPost(write, c.fields))), c.status);
        EXPECT_FALSE(QFile::exists(target));
    }
    // Programs send no Origin, whatever their content type.
    EXPECT_EQ(answerObject(rawExchange(port, httpPost("6 * 7", "Host: localhost\r\nContent-Type: text/plain\r\n")))
                  .value("return")
                  .toInt(),
        42);
}

TEST_F(KelocliHostileTest, OnlyServiceModulesAreCallable)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const RawExchange library
        = rawExchange(port, httpPost(call("writeSetting", R"(["probe", "written"])", "lib/utils.js")));
    EXPECT_EQ(statusLine(library), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(answerObject(rawExchange(port, httpPost(call("settingWritten")))).value("return").isNull());
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
    server->terminate();
    server->waitForFinished(kelo::testing::scaledSeconds(10) * 1000);
    EXPECT_NE(
        server->readAllStandardError().indexOf("No script found for modulePath lib/utils.js: not a service module"),
        -1);
}

TEST_F(KelocliHostileTest, SlowClientsHoldUpNobody)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    // One body byte every 200 ms: the request takes 20 s to arrive.
    auto slow = std::async(std::launch::async, [this] {
        return testing::trickleExchange(port, httpPost(call("add", "[1,1]") + std::string(100 - 2, ' ')), 200);
    });
    auto idle = std::async(std::launch::async, [this] { return rawExchange(port, "", 0); });
    std::this_thread::sleep_for(300ms);
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
    EXPECT_EQ(slow.wait_for(0s), std::future_status::timeout);
    server->kill();
}

TEST_F(KelocliHostileTest, IoStreamRequestsHaveTheServerLimits)
{
    const RunResult result = kelocli.run(
        { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--io-stream"), QStringLiteral("--pass-through") },
        "new Array(1000000).fill(0).length\nfor (;;) {}\nvar s = 'x'; for (;;) { s += s; }\n1 + 1\n");
    EXPECT_EQ(result.out.toStdString(),
        R"({"error":"","return":1000000,"runId":"serverRequest","type":"Success"})"
        "\n"
        R"({"error":")"
            + timeLimitError()
            + R"(","return":null,"runId":"serverRequest","type":"Error"})"
              "\n"
              R"x({"error":"RangeError: The run used more than 268435456 bytes of memory (program setting script/max_run_memory_bytes)","return":null,"runId":"serverRequest","type":"Error"})x"
              "\n"
              R"({"error":"","return":2,"runId":"serverRequest","type":"Success"})"
              "\n");
}

TEST_F(KelocliHostileTest, ModuleRunsHaveATimeLimitWhenOneIsSet)
{
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat).setValue("script/module_time_limit_seconds", 1);
    const RunResult result = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(),
        QStringLiteral("-m"), QStringLiteral("hostile.js"), QStringLiteral("--function"), QStringLiteral("loop") });
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.out.indexOf(R"("error":"Error: Interrupted: time limit of 1 s exceeded")"), -1);
}

// The watch of a run's time and memory does not wait for the main thread's
// event loop, which a run holds in one-thread mode until it ends.
TEST_F(KelocliHostileTest, ModuleRunsKeepTheirLimitsInEitherThreadMode)
{
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/module_time_limit_seconds", timeLimitSeconds);
    struct Case {
        const char* mode;
        const char* function;
        std::string error;
    };
    const std::string memoryLimitError
        = "RangeError: The run used more than 268435456 bytes of memory (program setting script/max_run_memory_bytes)";
    const Case cases[] = {
        { "", "loop", timeLimitError() },
        { "-y", "loop", timeLimitError() },
        { "", "doubling", memoryLimitError },
        { "-y", "doubling", memoryLimitError },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.function);
        QStringList arguments { QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(),
            QStringLiteral("-m"), QStringLiteral("hostile.js"), QStringLiteral("--function"),
            QString::fromLatin1(c.function) };
        if (*c.mode != 0) {
            arguments.prepend(QString::fromLatin1(c.mode));
        }
        const RunResult result = kelocli.run(arguments);
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_NE(result.out.indexOf(QByteArray::fromStdString("\"error\":\"" + c.error + "\"")), -1)
            << result.out.toStdString() << result.err.toStdString();
    }
}

TEST_F(KelocliHostileTest, CtrlCInterruptsARunningShellLine)
{
    auto shell = kelocli.start({ QStringLiteral("-c") });
    shell->write("console.log(\"looping\"); for (;;) {}\n");
    ASSERT_TRUE(testing::waitFor([&shell] {
        shell->waitForReadyRead(50);
        return shell->readAllStandardError().contains("looping");
    }));
    ::kill(static_cast<pid_t>(shell->processId()), SIGINT);
    shell->write("1 + 1\n");
    shell->closeWriteChannel();
    ASSERT_TRUE(shell->waitForFinished(kelo::testing::scaledSeconds(20) * 1000));
    const QByteArray out = shell->readAllStandardOutput();
    EXPECT_NE(out.indexOf(R"("error":"Error: Interrupted by Ctrl+C")"), -1) << out.toStdString();
    EXPECT_NE(out.indexOf(R"("return":2)"), -1) << out.toStdString();
}

} // namespace
} // namespace kelo::cli
