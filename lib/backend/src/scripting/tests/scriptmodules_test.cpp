// The library modules of script arguments and shared data, run as module
// functions from the embedded tree.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

using Type = ScriptResult::Type;

// Googletest builds a new fixture for each TEST_F, so arguments and shared data that one test sets
// in the engine don't reach the next. The cases looped over inside one test do share the engine,
// so each case has to set its own state before it runs the module.
class ScriptModulesTest : public ::testing::Test {
protected:
    // The script function is given the key alone, so the arguments must reach the engine through
    // its signal before the run starts.
    ScriptResult scriptArg(const QStringList& scriptArgs, const QString& key)
    {
        emit engine.setCommandLineArguments({}, scriptArgs);
        return engine.runScriptModule("a", ":/js/lib/script_args.js", "getScriptArg", { key });
    }

    // `more` is appended to the key as further script arguments. Left empty, the module falls back
    // on the engine's shared data; with one map in it, the module reads that map.
    QVariant sharedDataEntry(const QString& key, const QVariantList& more = {})
    {
        const ScriptResult result
            = engine.runScriptModule("d", ":/js/lib/shared_data.js", "getSharedDataEntry", QVariantList { key } + more);
        // EXPECT and not ASSERT, since a fatal googletest assertion returns without a value and
        // doesn't compile in a function that returns one.
        EXPECT_EQ(result.type, Type::Success) << result.error.toStdString();
        return result.returnValue;
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(ScriptModulesTest, TheFirstScriptArgumentOfTheKeyWithPassingContentIsReturned)
{
    struct Case {
        QStringList scriptArgs;
        QString key;
        // An invalid QVariant means that no argument matched. That is still a successful run, not
        // an error.
        QVariant content;
    };
    // An argument counts only if its type is the key and its content passes that key's check. In
    // the first case both have the right type, but a serverUrl of 5 is no string, so the second
    // one's content comes back. Members the check doesn't know, such as "extra", are kept, and
    // JSON that is no object, such as [1], is passed over.
    const std::vector<Case> cases {
        { { R"({"type": "erpExportConfig", "content": {"serverUrl": 5}})",
              R"({"type": "erpExportConfig", "content": {"serverUrl": "http://erp", "articleNameMaxLength": 20}})" },
            "erpExportConfig", QVariantMap { { "serverUrl", "http://erp" }, { "articleNameMaxLength", 20 } } },
        { { R"({"type": "erpExportConfig", "content": {"filePath": "/x", "extra": [1]}})" }, "erpExportConfig",
            QVariantMap { { "filePath", "/x" }, { "extra", QVariantList { 1 } } } },
        { { R"({"type": "projectConfig", "content": {"id": 7}})", R"({"type": "projectConfig", "content": {}})" },
            "projectConfig", QVariantMap {} },
        { { R"({"type": "projectConfig", "content": "p"})", R"([1])", R"("text")" }, "projectConfig", QVariant() },
        { { R"({"type": "projectConfig", "content": {"id": "p"}})" }, "erpExportConfig", QVariant() },
        { { R"({"type": "other", "content": {}})" }, "other", QVariant() },
        // Keys without a check of their own, however an object's members are named.
        { { R"({"type": "toString", "content": {}})", R"({"type": "constructor", "content": 1})" }, "toString",
            QVariant() },
        { { R"({"type": "constructor", "content": 1})" }, "constructor", QVariant() },
        { {}, "projectConfig", QVariant() },
    };
    // The last case has an empty list: if arguments piled up from case to case, it would find an
    // earlier projectConfig instead of nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptArgs.join(' ').toStdString());
        const ScriptResult result = scriptArg(c.scriptArgs, c.key);
        EXPECT_EQ(result.type, Type::Success) << result.error.toStdString();
        // QVariant compares an int and a double by value, so 20 matches whichever number type the
        // engine hands back.
        EXPECT_EQ(result.returnValue, c.content);
    }
}

// Whatever key is asked for, also one that no argument can have, and also
// when a valid argument of the key comes first.
TEST_F(ScriptModulesTest, AScriptArgumentThatIsNoJsonEndsTheRunWithAnError)
{
    kelo::testing::LogCapture log;
    struct Case {
        QStringList scriptArgs;
        QString key;
    };
    // The toString argument in the last case is harmless when everything else parses, as the test
    // above shows, so the error comes from the parsing alone: the search doesn't stop before the
    // broken text.
    const std::vector<Case> cases {
        { { "{not json" }, "projectConfig" },
        { { "{not json" }, "noSuchKey" },
        { { R"({"type": "toString", "content": {}})", "{not json" }, "toString" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const ScriptResult result = scriptArg(c.scriptArgs, c.key);
        EXPECT_EQ(result.type, Type::Error);
        // Only the end is compared, which leaves open what the engine puts in front of the
        // message.
        EXPECT_TRUE(result.error.endsWith("SyntaxError: JSON.parse: Parse error")) << result.error.toStdString();
    }
}

TEST_F(ScriptModulesTest, SharedDataEntriesFallBackToTheirDefaults)
{
    struct Case {
        const char* key;
        // Invalid means that the key is absent from the data, not that it is stored empty.
        QVariant stored;
        QVariant read;
    };
    const QVariantMap processConfig { { "deburringMode", "manualDoubleSided" } };
    // The default replaces a missing entry and also one of the wrong type or outside the known
    // names. So a nestorTimeLimit of "50" reads as 100 while 50 stays 50, and a
    // sheetMergingEnabled of 0 isn't taken for false but reads as true. The sheet material has no
    // default: a stored 5 reads as nothing.
    const std::vector<Case> cases {
        { "nestorTimeLimit", QVariant(), 100 },
        { "nestorTimeLimit", "50", 100 },
        { "nestorTimeLimit", 50, 50 },
        { "sheetMergingEnabled", QVariant(), true },
        { "sheetMergingEnabled", false, false },
        { "sheetMergingEnabled", 0, true },
        { "automaticProcessConfig", QVariant(), QVariantMap {} },
        { "automaticProcessConfig", processConfig, processConfig },
        { "automaticProcessConfig", QVariantMap { { "deburringMode", "sometimes" } }, QVariantMap {} },
        { "prismNestingTimeLimit", QVariant(), 100 },
        { "prismNestingTimeLimit", 2.5, 2.5 },
        { "defaultSheetMaterialId", QVariant(), QVariant() },
        { "defaultSheetMaterialId", "1.0038", "1.0038" },
        { "defaultSheetMaterialId", 5, QVariant() },
        { "defaultBendLineEngravingMode", QVariant(), "none" },
        { "defaultBendLineEngravingMode", "upwardOnly", "upwardOnly" },
        { "defaultBendLineEngravingMode", "sideways", "none" },
        { "bendLineEngravingLength", QVariant(), 0 },
        { "bendLineEngravingLength", 12, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored.toString().toStdString());
        // Putting the invalid value into the map would create the key after all, and the case of a
        // missing entry would go untested.
        const QVariantMap data = c.stored.isValid() ? QVariantMap { { c.key, c.stored } } : QVariantMap {};
        emit engine.sharedDataChanged(data);
        EXPECT_EQ(sharedDataEntry(c.key), c.read);
        // The same with the data passed in.
        emit engine.sharedDataChanged({});
        // The engine's own shared data is empty at this point, so a stored 50 can only come from
        // the map passed in. If that argument were ignored, the default 100 would come back.
        EXPECT_EQ(sharedDataEntry(c.key, { data }), c.read);
    }
}

TEST_F(ScriptModulesTest, UpdatedSharedDataIsReturnedNotWritten)
{
    emit engine.sharedDataChanged({ { "defaultSheetMaterialId", "x" }, { "nestorTimeLimit", 7 } });
    // The invalid QVariant as new value removes the key, so only the time limit of 7 remains in
    // the returned map.
    const ScriptResult removed = engine.runScriptModule(
        "u", ":/js/lib/shared_data.js", "createUpdatedSharedData", { "defaultSheetMaterialId", QVariant() });
    EXPECT_EQ(removed.returnValue, QVariant(QVariantMap { { "nestorTimeLimit", 7 } }));
    // The material is still there for a script to read, which proves that the call above changed a
    // copy.
    EXPECT_EQ(runText(engine, "r", "kelo.sharedData.read().defaultSheetMaterialId").returnValue, QVariant("x"));

    // Leaves a material and a limit of 7 in the shared data, neither of which may show up in the
    // next result.
    runText(engine, "w", "kelo.sharedData.write({defaultSheetMaterialId: 'x', nestorTimeLimit: 7})");
    // The map given as third argument is the base in place of the shared data and isn't merged
    // with it: {a: 1} with the limit 9 gives just these two entries.
    const ScriptResult written = engine.runScriptModule("u", ":/js/lib/shared_data.js", "createUpdatedSharedData",
        { "nestorTimeLimit", 9, QVariantMap { { "a", 1 } } });
    EXPECT_EQ(written.returnValue, QVariant(QVariantMap { { "a", 1 }, { "nestorTimeLimit", 9 } }));
}

// The sheet nodes read the nesting time limit in seconds: a fraction of a
// second and 0 (no limit) are set, what is no time is refused by name.
TEST_F(ScriptModulesTest, ANestingTimeLimitThatIsNoTimeIsRefusedWhereItIsSet)
{
    kelo::testing::LogCapture log;
    // The empty map as base keeps the engine's shared data out of it, so an accepted limit is the
    // only entry of the result.
    const auto update = [&](const QVariant& limit) {
        return engine.runScriptModule(
            "u", ":/js/lib/shared_data.js", "createUpdatedSharedData", { "nestorTimeLimit", limit, QVariantMap {} });
    };
    for (const QVariant& limit : { QVariant(0.1), QVariant(0), QVariant(2.5) }) {
        const ScriptResult set = update(limit);
        EXPECT_EQ(set.type, Type::Success) << set.error.toStdString();
        EXPECT_EQ(set.returnValue, QVariant(QVariantMap { { "nestorTimeLimit", limit } }));
    }
    struct Case {
        QVariant value;
        // The value as the message prints it. Strings keep their quotes, which tells a refused "5"
        // from the number 5.
        const char* shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Nothing is converted: "5" and true are refused although JavaScript could make numbers of
    // them. NaN needs a check for finiteness, because NaN < 0 is false and a lower bound alone
    // would let it pass.
    const Case cases[] = { { -1, "-1" }, { -0.5, "-0.5" }, { std::numeric_limits<double>::quiet_NaN(), "NaN" },
        { inf, "Infinity" }, { -inf, "-Infinity" }, { "abc", "\"abc\"" }, { "5", "\"5\"" }, { true, "true" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const ScriptResult refused = update(c.value);
        EXPECT_EQ(refused.type, Type::Error);
        EXPECT_TRUE(refused.error.endsWith(QStringLiteral("Error: createUpdatedSharedData(): nestorTimeLimit %1 is "
                                                          "refused; expecting a finite number of seconds, not below 0")
                                               .arg(QLatin1String(c.shown))))
            << refused.error.toStdString();
    }
}

// The packing takes its time limit as a 32-bit number of milliseconds and the
// engraving its length as the dialog bounds it: a value they cannot take is
// refused where it is set, by name, as the nesting time limit is.
TEST_F(ScriptModulesTest, APackingTimeLimitOrEngravingLengthOutOfItsRangeIsRefusedWhereItIsSet)
{
    kelo::testing::LogCapture log;
    const auto update = [&](const char* key, const QVariant& value) {
        return engine.runScriptModule(
            "u", ":/js/lib/shared_data.js", "createUpdatedSharedData", { key, value, QVariantMap {} });
    };
    struct Entry {
        const char* key;
        const char* expected;
        // Holds both ends of the range, so a bound that is off by one fails here.
        std::vector<QVariant> taken;
    };
    const Entry entries[] = {
        { "prismNestingTimeLimit", "a whole number of milliseconds from 0 to 2147483647", { 0, 100, 2147483647.0 } },
        { "bendLineEngravingLength", "a whole number of millimetres from 0 to 10000000", { 0, 12, 10000000 } },
    };
    struct Case {
        QVariant value;
        const char* shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // These must be refused for both keys, as the list is shared. 1e-9 and 2.5 lie within the
    // ranges but aren't whole; 1e300 is whole but far above either upper bound.
    const Case refusedValues[] = { { -1, "-1" }, { std::numeric_limits<double>::quiet_NaN(), "NaN" },
        { inf, "Infinity" }, { -inf, "-Infinity" }, { 1e-9, "1e-9" }, { 1e300, "1e+300" }, { 2.5, "2.5" },
        { "5", "\"5\"" }, { true, "true" } };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.key);
        for (const QVariant& value : entry.taken) {
            const ScriptResult set = update(entry.key, value);
            EXPECT_EQ(set.type, Type::Success) << set.error.toStdString();
            // Compared as doubles, since the number may return as another type than it was passed
            // in. A double holds 2147483647 exactly, so nothing is lost.
            EXPECT_EQ(set.returnValue.toMap().value(entry.key).toDouble(), value.toDouble());
        }
        for (const Case& c : refusedValues) {
            SCOPED_TRACE(c.shown);
            const ScriptResult refused = update(entry.key, c.value);
            EXPECT_EQ(refused.type, Type::Error);
            // The arg() overload with several strings fills all places in one pass, so text put in
            // for one place is never searched for the next.
            EXPECT_TRUE(refused.error.endsWith(
                QStringLiteral("Error: createUpdatedSharedData(): %1 %2 is refused; expecting %3")
                    .arg(QLatin1String(entry.key), QLatin1String(c.shown), QLatin1String(entry.expected))))
                << refused.error.toStdString();
        }
    }
}

// An unknown key differs from a known one without a value: defaultSheetMaterialId reads as nothing
// in a successful run, whereas a misspelt key ends the run.
TEST_F(ScriptModulesTest, AnUnknownSharedDataKeyIsAnError)
{
    kelo::testing::LogCapture log;
    // Runs the module directly because sharedDataEntry() expects success and would report this
    // error as a failure.
    const ScriptResult result
        = engine.runScriptModule("d", ":/js/lib/shared_data.js", "getSharedDataEntry", { "noSuchKey" });
    EXPECT_EQ(result.type, Type::Error);
    EXPECT_TRUE(result.error.endsWith("Error: getSharedDataEntry(): Unknown shared data key \"noSuchKey\""))
        << result.error.toStdString();
}

} // namespace
