// The root object kelo: throwError, quit and version.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::HookScriptEngine;
using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runText;

namespace {

using Type = ScriptResult::Type;

TEST(JsKeloEnvironment, ThrowErrorRaisesTheMessageAndLogsIt)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    LogCapture log;
    // The exception carries the bare text; the "[js]: " prefix belongs to the log entry only.
    const ScriptResult caught = runText(engine, "1", "try { kelo.throwError('x'); 'no' } catch (e) { e.message }");
    EXPECT_EQ(caught.returnValue, QVariant("x"));
    // Comparing the whole list proves that there is exactly one error entry, and that it is
    // written even though the script catches the exception.
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "[js]: x" });

    // Without a catch the message gains the place: the name "2" given to runText appears as
    // "file:2", followed by line and column.
    const ScriptResult uncaught = runText(engine, "2", "kelo.throwError('y')");
    EXPECT_EQ(uncaught.type, Type::Error);
    EXPECT_EQ(uncaught.error, R"(In script "file:2" at line 1:0: Error: y)");
}

TEST(JsKeloEnvironment, ArgumentsWithoutATextFormGiveTheConversionError)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // Each pair holds the JavaScript argument and the words the message uses for its kind.
    const std::pair<const char*, const char*> cases[]
        = { { "({a: 1})", "an object" }, { "[1, 2]", "an array" }, { "undefined", "undefined" } };
    for (const auto& [argument, kind] : cases) {
        SCOPED_TRACE(argument);
        // For [1, 2] this reads "argument 1 is an array"; the argument has no name in this
        // message.
        const QString expected
            = QStringLiteral(R"(Error converting script argument of type string (argument 1 is %1) for function )"
                             R"("throwError")")
                  .arg(QLatin1String(kind));
        // A new capture in each round keeps the entries of earlier cases out of the comparison.
        LogCapture log;
        const ScriptResult result = runText(
            engine, "c", QStringLiteral("try { kelo.throwError(%1); 'no' } catch (e) { e.message }").arg(argument));
        EXPECT_EQ(result.returnValue, QVariant(expected));
        // A failed conversion is logged just like a deliberate throwError, once and with the same
        // prefix.
        EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "[js]: " + expected.toStdString() });
    }
    // Numbers and booleans have a text form, and null converts to the empty text.
    EXPECT_EQ(runText(engine, "n", "try { kelo.throwError(12) } catch (e) { e.message }").returnValue, QVariant("12"));
    // Null and undefined are not interchangeable here: the table above has undefined refused.
    EXPECT_EQ(runText(engine, "z", "try { kelo.throwError(null) } catch (e) { e.message }").returnValue, QVariant(""));
}

TEST(JsKeloEnvironment, VersionIsTheProgramVersionInTheMainEngineOnly)
{
    MainScriptEngine main { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
    // Comparing the whole map also rules out additional keys.
    EXPECT_EQ(runText(main, "v", "kelo.version()").returnValue,
        QVariant(QVariantMap { { "major", 1 }, { "minor", 16 }, { "patch", 3 } }));

    HookScriptEngine hook { false, false, {}, std::nullopt };
    LogCapture log;
    const ScriptResult result = hook.runScriptModule("", ":/js/kelo_tests/hook.js", "version", {});
    EXPECT_EQ(result.type, Type::Error);
    // Only the end is compared, because the place in the script comes before it.
    EXPECT_TRUE(result.error.endsWith("Error: kelo.version() is limited to main script engine"))
        << result.error.toStdString();
    EXPECT_EQ(log.messages(spdlog::level::err).front(), "[js]: kelo.version() is limited to main script engine");
}

TEST(JsKeloEnvironment, QuitIsRelayedByTheEngineAndReturnsUndefined)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    int quits = 0;
    // Connected before the script runs, so that its single call is counted.
    QObject::connect(&engine, &kelo::backend::ScriptEngineBase::quit, [&] { ++quits; });
    // typeof gives a text to compare, and getting one shows that the script carries on after quit.
    EXPECT_EQ(runText(engine, "q", "typeof kelo.quit()").returnValue, QVariant("undefined"));
    EXPECT_EQ(quits, 1);

    // Nobody listens to a hook engine's quit: the call changes nothing.
    HookScriptEngine hook { false, false, {}, std::nullopt };
    EXPECT_EQ(runText(hook, "q", "kelo.quit(); 5").returnValue, QVariant(5));
}

TEST(JsKeloEnvironment, EachMethodIsProfiledUnderItsNameBehindADot)
{
    // The second flag switches profiling on; the engine at the end of this test has it off and
    // records nothing.
    MainScriptEngine engine { false, true, {}, kelo::ProgramVersion { 1, 16, 3 } };
    runText(engine, "p", "kelo.version(); kelo.quit(); try { kelo.throwError('x') } catch (e) {}");
    // A call that failed in conversion is recorded too.
    runText(engine, "p", "try { kelo.throwError({}) } catch (e) {}");
    const auto& profile = engine.functionCallProfile();
    // Four calls give three entries, since calls of one method share an entry.
    ASSERT_EQ(profile.size(), 3u);
    EXPECT_EQ(profile.at(".version").count, 1);
    EXPECT_EQ(profile.at(".quit").count, 1);
    // One call threw as asked and one failed in conversion. They come from two runs, so counts add
    // up over the life of the engine.
    EXPECT_EQ(profile.at(".throwError").count, 2);

    MainScriptEngine quiet { false, false, {}, std::nullopt };
    runText(quiet, "p", "kelo.quit()");
    EXPECT_TRUE(quiet.functionCallProfile().empty());
}

} // namespace
