// sharedData: the shared data object and the command-line arguments.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::HookScriptEngine;
using kelo::backend::MainScriptEngine;
using kelo::backend::ScriptEngineBase;
using kelo::testing::LogCapture;
using kelo::testing::runText;

namespace {

using Type = ScriptResult::Type;

// Records the main engine's data announcements from construction on, so a test can check both what
// a script reads back and whether a write was signalled.
class JsSharedDataTest : public ::testing::Test {
protected:
    JsSharedDataTest()
    {
        QObject::connect(&engine, &ScriptEngineBase::sharedDataChanged,
            [this](const kelo::UserData& data) { announced.push_back(data); });
    }

    QVariant run(const QString& script) { return runText(engine, "s", script).returnValue; }

    MainScriptEngine engine { false, false, {}, std::nullopt };
    std::vector<kelo::UserData> announced;
};

TEST_F(JsSharedDataTest, ReadGivesACopyOfTheLastWrite)
{
    EXPECT_EQ(run("kelo.sharedData.read()"), QVariant(QVariantMap {}));
    run("kelo.sharedData.write({a: 1})");
    EXPECT_EQ(run("kelo.sharedData.read()"), QVariant(QVariantMap { { "a", 1 } }));
    // The change to copy.a stays in the script's own object: the next read still gives 1, not 2.
    EXPECT_EQ(run("var copy = kelo.sharedData.read(); copy.a = 2; kelo.sharedData.read().a"), QVariant(1));
    run("kelo.sharedData.write({b: [true, 'x']})");
    EXPECT_EQ(run("kelo.sharedData.read()"), QVariant(QVariantMap { { "b", QVariantList { true, "x" } } }));
    // Each write is announced once through the engine, whole.
    ASSERT_EQ(announced.size(), 2u);
    // announced[0] is {a: 1} and announced[1] holds b alone, since a write replaces the data
    // instead of merging. The reads and the changed copy in between announced nothing.
    EXPECT_EQ(announced[1], (kelo::UserData { { "b", QVariantList { true, "x" } } }));
    // A third write, placed after the count of two so as not to disturb it.
    EXPECT_EQ(run("typeof kelo.sharedData.write({})"), QVariant("undefined"));
}

TEST_F(JsSharedDataTest, WritingAnythingButAnObjectFailsAndChangesNothing)
{
    run("kelo.sharedData.write({kept: true})");
    // Drops the announcement of the write above, so the list stays empty only if no refused write
    // is announced.
    announced.clear();
    // Arrays and null, which typeof reports as "object", are refused too and named by their own
    // kind.
    const std::pair<const char*, const char*> cases[] = { { "5", "a number" }, { "'text'", "a string" },
        { "[1, 2]", "an array" }, { "null", "null" }, { "undefined", "undefined" } };
    for (const auto& [argument, kind] : cases) {
        SCOPED_TRACE(argument);
        const QString expected = QStringLiteral(R"(Error converting script argument of type StringIndexedInterface )"
                                                R"((argument 1 "data" is %1) for function "write")")
                                     .arg(QLatin1String(kind));
        // A fresh capture per case: the exact match below expects one error, logged even though
        // the script catches it.
        LogCapture log;
        EXPECT_EQ(run(QStringLiteral("try { kelo.sharedData.write(%1); 'no' } catch (e) { e.message }").arg(argument)),
            QVariant(expected));
        EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "[js]: " + expected.toStdString() });
    }
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(run("kelo.sharedData.read()"), QVariant(QVariantMap { { "kept", true } }));
}

TEST_F(JsSharedDataTest, ArgumentsAreArraysOfTheTextsInCommandLineOrder)
{
    EXPECT_EQ(run("[kelo.sharedData.scriptArgs(), kelo.sharedData.positionalArguments()]"),
        QVariant(QVariantList { QVariantList {}, QVariantList {} }));
    // Positional arguments come first, script arguments second. The names out of order and the
    // repeated text show that nothing is sorted or merged, and the JSON stays a text.
    emit engine.setCommandLineArguments({ "b.step", "a.step" }, { R"({"type": "x"})", R"({"type": "x"})" });
    EXPECT_EQ(
        run("Array.isArray(kelo.sharedData.scriptArgs()) && Array.isArray(kelo.sharedData.positionalArguments())"),
        QVariant(true));
    EXPECT_EQ(run("kelo.sharedData.positionalArguments()"), QVariant(QVariantList { "b.step", "a.step" }));
    EXPECT_EQ(run("kelo.sharedData.scriptArgs()"), QVariant(QVariantList { R"({"type": "x"})", R"({"type": "x"})" }));
}

TEST_F(JsSharedDataTest, AHookEngineReadsWhatItsHandlerGaveItAndKeepsItsOwnWrites)
{
    run("kelo.sharedData.write({nestorTimeLimit: 5})");
    HookScriptEngine hook { false, false, {}, std::nullopt };
    // The document graph handler hands the main engine's data to its hook engine.
    emit hook.sharedDataChanged(announced.back());
    // The signal the main engine emits on a write serves the hook engine as input, so its script
    // reads 5 without a write of its own.
    EXPECT_EQ(runText(hook, "h", "kelo.sharedData.read().nestorTimeLimit").returnValue, QVariant(5));
    EXPECT_EQ(runText(hook, "h", "[kelo.sharedData.scriptArgs().length, kelo.sharedData.positionalArguments().length]")
                  .returnValue,
        QVariant(QVariantList { 0, 0 }));
    // This write replaces the hook's data only; the main engine still reads nestorTimeLimit 5 and
    // no fromHook.
    runText(hook, "h", "kelo.sharedData.write({fromHook: 1})");
    EXPECT_EQ(run("kelo.sharedData.read()"), QVariant(QVariantMap { { "nestorTimeLimit", 5 } }));
}

TEST_F(JsSharedDataTest, TooFewArgumentsAreRefusedBeforeTheMethodRuns)
{
    // Calls runText directly because run() would drop the type and the error text. With no
    // argument at all the call fails on the count, whereas write(undefined) passes the count and
    // fails on conversion.
    const ScriptResult result = runText(engine, "s", "kelo.sharedData.write()");
    EXPECT_EQ(result.type, Type::Error);
    EXPECT_TRUE(result.error.contains("Insufficient arguments")) << result.error.toStdString();
    EXPECT_TRUE(announced.empty());
}

} // namespace
