// Arguments of runs as script values, and return values as result values.
#include "scriptengineconversion.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QByteArray>
#include <QDateTime>
#include <QJSEngine>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runTestModule;
using kelo::testing::runText;

namespace {

using Type = ScriptResult::Type;

// Fixture whose two helpers run a test module and unpack its list result. googletest builds a new
// fixture for each test, so each test starts with its own engine, while the runs inside one test
// share it. Tests that run several scripts in a row therefore also show that a failed or
// interrupted run leaves the engine usable.
class ScriptEngineConversionTest : public ::testing::Test {
protected:
    // The script's view of one argument, passed through unchanged.
    QVariant echoed(const QVariant& argument)
    {
        const ScriptResult result = runTestModule(engine, "echo", { argument });
        EXPECT_EQ(result.type, Type::Success);
        const QVariantList list = result.returnValue.toList();
        // toList() gives an empty list when the run returned no list, and front() on an empty list
        // is undefined behaviour. An undefined argument also comes back invalid, so the success
        // check above is what tells the two apart.
        return list.isEmpty() ? QVariant() : list.front();
    }

    QString typeOf(const QVariant& argument)
    {
        // The module answers with one type name per argument. value(0) of an empty list is an
        // invalid QVariant and turns into an empty string, so a failed run shows up as a mismatch.
        return runTestModule(engine, "describe", { argument }).returnValue.toList().value(0).toString();
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(ScriptEngineConversionTest, ArgumentsBecomeScriptValuesByType)
{
    // An invalid value stands for an argument that must arrive as undefined and come back invalid.
    struct Case {
        QVariant argument;
        QString scriptType;
        QVariant value;
    };
    // Expected values beyond the int range are written as doubles, the form a script number has.
    // Cut to 32 bits, the first wide one, 2^32 + 5, would arrive as 5 instead of 4294967301.
    const std::vector<Case> cases {
        { QVariant(true), "boolean", QVariant(true) },
        { QVariant(-7), "number", QVariant(-7) },
        { QVariant(7u), "number", QVariant(7) },
        { QVariant(0.5), "number", QVariant(0.5) },
        { QVariant(0.5f), "number", QVariant(0.5) },
        { QVariant(qulonglong(7)), "number", QVariant(7) },
        { QVariant(QStringLiteral("text")), "string", QVariant(QStringLiteral("text")) },
        { QVariant(), "undefined", QVariant() },
        // 64-bit integers are not cut to their low 32 bits.
        { QVariant(qlonglong((std::int64_t { 1 } << 32) + 5)), "number", QVariant(4294967301.0) },
        { QVariant(qlonglong(-(std::int64_t { 1 } << 40))), "number", QVariant(-1099511627776.0) },
        { QVariant(qulonglong(std::uint64_t { 1 } << 52)), "number", QVariant(4503599627370496.0) },
        { QVariant::fromValue<long>(LONG_MIN / 2 + 1), "number", QVariant(double(LONG_MIN / 2 + 1)) },
    };
    for (const Case& c : cases) {
        // typeName() is null for the invalid argument, so that case gets a word of its own.
        SCOPED_TRACE(c.argument.typeName() != nullptr ? c.argument.typeName() : "invalid");
        EXPECT_EQ(typeOf(c.argument), c.scriptType);
        const QVariant value = echoed(c.argument);
        if (c.value.isValid()) {
            EXPECT_DOUBLE_EQ(value.toDouble(), c.value.toDouble());
            EXPECT_EQ(value.toString(), c.value.toString());
        } else {
            EXPECT_FALSE(value.isValid());
        }
    }
}

TEST_F(ScriptEngineConversionTest, MapsAndListsConvertAtEveryDepth)
{
    const QVariantMap argument { { "a", QVariantList { 1 } }, { "b", QVariantMap { { "c", true } } } };
    EXPECT_EQ(typeOf(argument), "object");
    // JavaScript's typeof calls arrays and maps both "object", so this checks that a list really
    // arrives as an array.
    EXPECT_EQ(typeOf(QVariantList { 1, 2 }), "array");
    EXPECT_EQ(echoed(argument), QVariant(argument));
}

TEST_F(ScriptEngineConversionTest, ArgumentsWithoutScriptFormAreLoggedAndUndefined)
{
    // The capture has to exist before the run whose messages are checked.
    LogCapture log;
    const ScriptResult result
        = runTestModule(engine, "describe", { QStringList { "a" }, 1, QVariantMap { { "inner", QByteArray("x") } } });
    // A list that cannot be converted turns into undefined but keeps its place, so the number
    // stays the second argument. The map remains an object although its only member has no script
    // form.
    EXPECT_EQ(result.returnValue, QVariant(QVariantList { "undefined", "number", "object" }));
    EXPECT_EQ(log.messages(spdlog::level::err),
        (std::vector<std::string> {
            "ScriptEngine::processArgumentList(): Argument of invalid type QStringList (11) submitted.",
            "ScriptEngine::processArgumentList(): Argument of invalid type QByteArray (12) submitted." }));
}

TEST_F(ScriptEngineConversionTest, ResultsLoseNullsAndUndefinedMembersAtEveryDepth)
{
    const ScriptResult result = runTestModule(engine, "withNulls");
    ASSERT_EQ(result.type, Type::Success);
    const QVariantMap map = result.returnValue.toMap();
    // QVariantMap sorts its keys, so the script's own order does not matter here. Comparing the
    // whole key list also catches a member kept with an invalid value, which value() could not
    // tell from a missing one.
    EXPECT_EQ(map.keys(), (QStringList { "a", "d", "e", "f" }));
    EXPECT_EQ(map.value("a"), QVariant(1));
    EXPECT_EQ(map.value("d"), QVariant(QVariantList { 1, 2 }));
    // Undefined array elements stay.
    ASSERT_EQ(map.value("e").toList().size(), 1);
    EXPECT_FALSE(map.value("e").toList().front().isValid());
    EXPECT_EQ(map.value("f"), QVariant(QVariantMap {}));

    // A script without a value is still a success; only the return value is invalid.
    const ScriptResult nothing = runTestModule(engine, "nothing");
    EXPECT_EQ(nothing.type, Type::Success);
    EXPECT_FALSE(nothing.returnValue.isValid());
}

TEST_F(ScriptEngineConversionTest, DatesAndArrayBuffersAreKept)
{
    const QVariantMap map = runTestModule(engine, "dateAndBuffer").returnValue.toMap();
    EXPECT_EQ(map.value("date").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The length is taken up to the terminating zero, which gives three bytes because none of them
    // is zero itself.
    EXPECT_EQ(map.value("buffer").toByteArray(), QByteArray("\x01\x02\x03"));
}

TEST_F(ScriptEngineConversionTest, CyclesAreCutInsteadOfFollowed)
{
    const ScriptResult result = runTestModule(engine, "cyclic");
    ASSERT_EQ(result.type, Type::Success);
    const QVariantMap map = result.returnValue.toMap();
    EXPECT_EQ(map.keys(), (QStringList { "list", "name" }));
    const QVariantList list = map.value("list").toList();
    // In a list the cut reference leaves an invalid element behind, so the 1 keeps index 1; a
    // dropped element would move it to 0.
    ASSERT_EQ(list.size(), 2);
    EXPECT_FALSE(list.at(0).isValid());
    EXPECT_EQ(list.at(1), QVariant(1));
}

TEST_F(ScriptEngineConversionTest, ResultsNestedTooDeeplyAreErrors)
{
    EXPECT_EQ(runTestModule(engine, "deep", { 900 }).type, Type::Success);
    // Created after the run with 900 levels, so it holds only the messages of the refused one.
    LogCapture log;
    const ScriptResult result = runTestModule(engine, "deep", { 5000 });
    EXPECT_EQ(result.type, Type::Error);
    EXPECT_EQ(result.error, "Return value nested deeper than 1000 levels");
    EXPECT_EQ(log.messages(spdlog::level::err),
        std::vector<std::string> { "[js]: Return value nested deeper than 1000 levels" });
}

TEST_F(ScriptEngineConversionTest, ResultsThatCannotBeReadOrAreTooLargeAreErrors)
{
    struct Case {
        const char* script;
        const char* error;
    };
    // All cases run on the same engine, so a refused result must not disturb the next one. A
    // thrown Error is reported with its type name, a thrown string as it is. In the last case,
    // setting index 16777216 makes the length 16777217, one above the limit, although only one
    // element is stored.
    const std::vector<Case> cases {
        // The thrown value would otherwise read as the member's value.
        { "({ a: 1, get b() { throw new Error('getter'); } })", "Reading the result failed: Error: getter" },
        { "[1, { get c() { throw 'plain'; } }]", "Reading the result failed: plain" },
        { "new Proxy({}, { ownKeys: function () { throw new TypeError('keys'); } })",
            "Reading the result failed: TypeError: keys" },
        // Promise callbacks never run in a run: nothing tells its outcome.
        { "Promise.resolve(1)", "Error: Asynchronous results are not supported" },
        { "Promise.reject(new Error('no'))", "Error: Asynchronous results are not supported" },
        { "({ inner: new Promise(function () {}) })", "Error: Asynchronous results are not supported" },
        { "var a = []; a[16777216] = 1; a",
            "RangeError: Result array of 16777217 elements, more than 16777216 (program setting "
            "script/max_array_elements)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        LogCapture log;
        const ScriptResult result = runText(engine, "limits", QString::fromUtf8(c.script));
        EXPECT_EQ(result.type, Type::Error);
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    }
    // An array of exactly the limit is no error for its length.
    EXPECT_EQ(runText(engine, "limits", "var a = []; a[16777215] = null; a.length").returnValue, QVariant(16777216));
}

TEST_F(ScriptEngineConversionTest, StringsThatWouldExceedTheValueLimitAreRefusedBeforeTheyAreMade)
{
    // At two bytes per UTF-16 character the limit of 1073741824 bytes is 536870912 characters. The
    // repeat would make twice that, padStart exactly one character more, padEnd 1000000000, and
    // the join of empty elements 599999999 separators.
    for (const char* script : { "'ab'.repeat(536870912)", "''.padStart(536870913)", "'x'.padEnd(1e9, 'y')",
             "new Array(600000000).join('x')" }) {
        SCOPED_TRACE(script);
        const ScriptResult result = runText(engine, "limits", QString::fromUtf8(script));
        EXPECT_EQ(result.type, Type::Error);
        EXPECT_TRUE(result.error.contains("is above the limit of 1073741824 bytes (program setting "
                                          "script/max_value_bytes)"))
            << result.error.toStdString();
    }
    // Below the limit they work as always.
    EXPECT_EQ(runText(engine, "limits", "'ab'.repeat(3) + 'x'.padStart(2, '-') + [1, 2].join('+')").returnValue,
        QVariant("ababab-x1+2"));
}

TEST_F(ScriptEngineConversionTest, ArgumentsNestedTooDeeplyAreErrors)
{
    // The empty list is level 1 and the loop wraps it 999 times, which gives exactly the 1000
    // levels still allowed. The argument list passed to nestedTooDeep() does not count as a level.
    QVariant nested = QVariantList {};
    for (int i = 1; i < 1000; ++i) {
        nested = QVariantList { nested };
    }
    EXPECT_FALSE(kelo::backend::nestedTooDeep({ nested }));
    EXPECT_EQ(runTestModule(engine, "echo", { QVariantList { QVariantList { 1 } } }).type, Type::Success);
    // A map counts as a level like a list does, so this makes 1001.
    nested = QVariantMap { { "a", nested } };
    // The deep value comes second here, so looking at the first argument alone would not be
    // enough.
    EXPECT_TRUE(kelo::backend::nestedTooDeep({ 1, nested }));
    const ScriptResult result = runTestModule(engine, "echo", { nested });
    EXPECT_EQ(result.type, Type::Error);
    EXPECT_EQ(result.error, "Line 0:0: RangeError: An argument is nested deeper than 1000 levels");
}

TEST_F(ScriptEngineConversionTest, AnInterruptedRunEndsWithTheReasonAndTheEngineGoesOn)
{
    // No run in progress: nothing to interrupt, and the next run is not affected.
    engine.interruptRun("Error: too early");
    EXPECT_EQ(runText(engine, "before", "1 + 1").returnValue, QVariant(2));

    // From another thread, as a time limit or Ctrl+C does, until it takes.
    std::atomic<bool> done { false };
    // An interrupt sent before the run has started is dropped, as shown above, so a single call
    // could come too early and the loop would never end. Repeating it every 50 ms makes sure that
    // one arrives during the run.
    std::thread watchdog([this, &done] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            engine.interruptRun("Error: Interrupted: enough");
        }
    });
    // The script's own catch does not keep it going.
    const ScriptResult interrupted = runText(engine, "loop", "for (;;) { try { for (;;) {} } catch (e) {} }");
    // The flag must be set before join(), or the thread would never leave its loop. Joining before
    // the next run ensures that no late interrupt can hit that one.
    done = true;
    watchdog.join();
    EXPECT_EQ(interrupted.type, Type::Error);
    EXPECT_EQ(interrupted.error, "Error: Interrupted: enough");
    EXPECT_EQ(runText(engine, "after", "2 + 2").returnValue, QVariant(4));
}

// The result form is read straight from the script value; it must be what
// the cleaned script copy converts to, type for type, with the same members
// read in the same order and the same results refused.
bool sameVariant(const QVariant& a, const QVariant& b)
{
    // QVariant's own comparison converts between number types, so an int 1 would equal a double
    // 1.0. Checking the type first keeps such a difference visible, and the recursion applies it
    // at every level.
    if (a.userType() != b.userType()) {
        return false;
    }
    if (a.userType() == QMetaType::QVariantList) {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        // The sizes are compared first because std::equal reads as many elements from y as x has.
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameVariant);
    }
    if (a.userType() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // Both key lists are sorted, so comparing them is enough to know that each k exists in
        // both maps.
        return x.keys() == y.keys()
            && std::all_of(x.keyBegin(), x.keyEnd(), [&](const QString& k) { return sameVariant(x[k], y[k]); });
    }
    if (a.userType() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN is not equal to itself, so two of them are matched explicitly. 0 and -0 compare
        // equal, so the sign bit has to tell them apart.
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    return a == b;
}

// Text for failure messages, with the type at every level: a list of the int 1 and the string x
// gives "QVariantList(int(1) QString(x) )". Without the types, int 1 and double 1 would look the
// same.
std::string rendered(const QVariant& v)
{
    std::string text = std::string(v.typeName() != nullptr ? v.typeName() : "invalid") + "(";
    if (v.userType() == QMetaType::QVariantList) {
        for (const QVariant& e : v.toList()) {
            text += rendered(e) + " ";
        }
    } else if (v.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            text += it.key().toStdString() + ":" + rendered(it.value()) + " ";
        }
    } else {
        text += v.toString().toStdString();
    }
    return text + ")";
}

TEST(ScriptResultForm, IsWhatTheCleanedCopyConvertsTo)
{
    // Among the keys, '0' and '1' are array indices, while '00', '-1' and '4294967295' are plain
    // names, the largest index being 4294967294. JSON.parse makes "__proto__" an ordinary own
    // member, where an object literal would set the prototype. The shared object occurs three
    // times without containing itself, so it is no cycle.
    const std::vector<const char*> cases {
        "1",
        "2.5",
        "-0",
        "0.5 * 4",
        "Math.pow(2, 40)",
        "NaN",
        "'text'",
        "true",
        "null",
        "undefined",
        "[1, 2.0, 3 / 3, 7 * 0.5, -0, null, undefined, , 'x', [null], {}]",
        "({ a: 1, b: 2 / 2, c: 1e300 * 10, d: null, e: undefined, f: [1, null, 2], g: { h: null, i: 'j' } })",
        "({ '0': 'zero', '00': 'twice', '1': 1, '4294967295': 'big', '-1': 'minus' })",
        "JSON.parse('{\"__proto__\": {\"x\": 1}, \"y\": 2}')",
        "JSON.parse('{\"__proto__\": 5, \"y\": [3, 4.5]}')",
        "({ date: new Date(Date.UTC(2020, 0, 2, 3, 4, 5)), re: /a+b/g, buffer: new Uint8Array([1, 2, 3]).buffer })",
        "({ typed: new Uint8Array([1, 2]), fn: function () {}, err: new Error('e'), boxed: new String('s'),"
        " num: new Number(3), map: new Map() })",
        "Symbol('top')",
        "(function () { var o = { name: 'o', list: [] }; o.self = o; o.list.push(o, 1); return o; })()",
        "(function () { var shared = { k: 1 }; return [shared, { s: shared }, shared]; })()",
        "(function () { var a = [1, 2, 3]; a.extra = 'e'; return { a: a }; })()",
        "(function () { var o = Object.create({ inherited: 1 }); o.own = 2;"
        " Object.defineProperty(o, 'hidden', { value: 3, enumerable: false }); return o; })()",
        "[[[[[[[[[[1]]]]]]]]]]",
        "({ then: 1, other: { then: 'not callable' } })",
        "({ p: Promise.resolve(1) })",
        "({ get bad() { throw new Error('getter'); } })",
        "kelo",
        "({ k: kelo })",
    };
    QJSEngine engine;
    kelo::backend::fixValueLimits(engine, kelo::backend::ScriptValueLimits { 1 << 20, 1000 });
    // The object has the engine as its parent, so the script's garbage collector leaves it alone
    // and it is deleted with the engine.
    engine.globalObject().setProperty("kelo", engine.newQObject(new QObject(&engine)));
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const QJSValue value = engine.evaluate(QString::fromUtf8(text));
        // evaluate() returns a thrown exception as an error value. Without this check a mistyped
        // case would pass by comparing two conversions of the same error.
        ASSERT_FALSE(value.isError() && !QByteArray(text).contains("Error")) << value.toString().toStdString();
        // Empty means that the conversion threw. That differs from holding an invalid QVariant,
        // which is the proper result for undefined.
        std::optional<QVariant> copied;
        std::optional<QVariant> direct;
        try {
            copied = kelo::backend::cleanResultValue(engine, value).toVariant();
        } catch (...) {
        }
        try {
            direct = kelo::backend::cleanResultVariant(engine, value);
        } catch (...) {
        }
        // Both ways must refuse the same results; which exception they throw is not compared. The
        // assertion also ends the test before an empty optional could be dereferenced below.
        ASSERT_EQ(copied.has_value(), direct.has_value());
        if (copied) {
            EXPECT_TRUE(sameVariant(*copied, *direct)) << rendered(*copied) << " / " << rendered(*direct);
        }
    }

    // A symbol inside a list or map has no value form: it is left undefined
    // (the engine's own conversion of the copy crashed on it).
    const QVariantMap withSymbol = kelo::backend::cleanResultVariant(
        engine, engine.evaluate("({ sym: Symbol('s'), list: [Symbol('t')], k: 1 })"))
                                       .toMap();
    // Unlike a member that is undefined in the script, one holding a symbol keeps its key and has
    // an invalid value.
    EXPECT_EQ(withSymbol.keys(), (QStringList { "k", "list", "sym" }));
    EXPECT_FALSE(withSymbol.value("sym").isValid());
    EXPECT_EQ(withSymbol.value("list").toList().size(), 1);
    EXPECT_EQ(withSymbol.value("k"), QVariant(1));

    // The getters of the result run as often and in the same order.
    engine.evaluate("var log = [];"
                    "function logged() { return { get a() { log.push('a'); return { get b() { log.push('b');"
                    " return [1, { get c() { log.push('c'); return 2; } }]; } }; },"
                    " get d() { log.push('d'); return 3; } }; }");
    QJSValue logged = engine.globalObject().property("logged");
    // Each call empties the script's log, converts a fresh object from logged() and returns the
    // getter names in the order they ran, so the two conversions cannot see each other's entries.
    const auto orderOf = [&](const auto& convert) {
        engine.evaluate("log = [];");
        convert(logged.call());
        return engine.evaluate("log.join(',')").toString();
    };
    // toVariant() is part of what is measured, so a getter it ran again would show up as an extra
    // entry.
    const QString copiedOrder
        = orderOf([&](const QJSValue& v) { kelo::backend::cleanResultValue(engine, v).toVariant(); });
    const QString directOrder = orderOf([&](const QJSValue& v) { kelo::backend::cleanResultVariant(engine, v); });
    // The members of one object are all read before any of them is entered: d comes before b,
    // which lies inside a. This check also keeps two empty logs from passing as equal.
    EXPECT_TRUE(copiedOrder.startsWith("a,d")) << copiedOrder.toStdString();
    EXPECT_EQ(directOrder, copiedOrder);
}

} // namespace
