// The main engine in a thread of its own, driven only by queued signals, as
// the backend handler drives it.
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/timefactor.h>
#include <nkqtbase/objectthread.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::backend::ScriptEngineBase;

namespace {

using Type = ScriptResult::Type;

// Stands in for the backend handler: its private signals reach the engine's
// slots across the thread border.
class Requester : public QObject {
    Q_OBJECT

signals:
    void runScript(const QString& runId, const QString& script, const QVariantList& arguments);
    void runScriptModule(
        const QString& runId, const QString& modulePath, const QString& functionName, const QVariantList& arguments);
    void commandLineArguments(const QStringList& positionalArguments, const QStringList& scriptArgs);
};

// Each test gets its own engine thread. A signal of `requester` is posted to the engine's thread,
// and `scriptResult` comes back to the thread of `requester`, which is the test's. So `results` is
// touched by the test thread alone and needs no lock, but nothing arrives until that thread
// processes events in `nextResult()`.
class ScriptEngineThreadTest : public ::testing::Test {
protected:
    ScriptEngineThreadTest()
    {
        QObject::connect(&requester, &Requester::runScript, engine(), &ScriptEngineBase::onRunScript);
        QObject::connect(&requester, &Requester::runScriptModule, engine(), &ScriptEngineBase::onRunScriptModule);
        QObject::connect(
            &requester, &Requester::commandLineArguments, engine(), &ScriptEngineBase::setCommandLineArguments);
        // Queued back into this thread, like the backend handler's relay.
        QObject::connect(engine(), &ScriptEngineBase::scriptResult, &requester,
            [this](const ScriptResult& result) { results.push_back(result); });
    }

    ScriptEngineBase* engine() const { return thread.object(); }

    // Waits for the one result of the request just sent.
    ScriptResult nextResult()
    {
        // The limit is 20 seconds times the scale factor, turned into milliseconds.
        const QDeadlineTimer deadline(kelo::testing::scaledSeconds(20) * 1000);
        // The loop has to process events rather than sleep, because the lambda that fills
        // `results` runs only when this thread handles its queued events. One pass may deliver
        // several results; the surplus stays in the vector for later calls.
        while (results.empty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        // A timeout is reported without stopping the test, so the caller goes on with a default
        // result and its own expectations may fail as well.
        if (results.empty()) {
            ADD_FAILURE() << "no result";
            return {};
        }
        // Taking the oldest result first lets a test send several requests at once and read the
        // answers in the order they arrived.
        ScriptResult result = results.front();
        results.erase(results.begin());
        return result;
    }

    // Declared before `requester`, so it is destroyed after it: the connections are gone before
    // the engine's thread is torn down. The 16 in this version is what the first test reads back
    // as the minor version.
    nkqtbase::ObjectThread<MainScriptEngine> thread { true, nullptr, true, false, QStringList {},
        std::optional<kelo::ProgramVersion>(kelo::ProgramVersion { 1, 16, 3 }), nullptr };
    Requester requester;
    std::vector<ScriptResult> results;
};

TEST_F(ScriptEngineThreadTest, TheEngineLivesInAThreadOfItsOwn)
{
    EXPECT_NE(engine()->thread(), QThread::currentThread());
    emit requester.runScript("1", "kelo.version().minor", {});
    const ScriptResult result = nextResult();
    EXPECT_EQ(result.type, Type::Success);
    EXPECT_EQ(result.runId, "1");
    EXPECT_EQ(result.returnValue, QVariant(16));
}

// All requests are sent before the first result is read. Events queued for one receiver from one
// thread are delivered in order, so the answers come back as t, m, c, x, and each run id confirms
// the match.
TEST_F(ScriptEngineThreadTest, RunsScriptTextAndModulesFromTheEmbeddedTreeAndACustomDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("custom.js"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The module lies in a temporary directory, so it names the library by its full `qrc:` URL; a
    // relative import would be looked up beside the file.
    file.write("import { getScriptArg } from \"qrc:/js/lib/script_args.js\";\n"
               "export function run() { return getScriptArg(\"projectConfig\"); }\n");
    // Closing flushes the text to disk before the engine reads the file from its own thread.
    file.close();

    // Must come first: the text script reads the positional arguments and the custom module reads
    // the script argument, and both are set by this queued call.
    emit requester.commandLineArguments({ "a.step" }, { R"({"type": "projectConfig", "content": {"id": "p7"}})" });
    // The text evaluates to a function, which is then called with the arguments: 1 + 2 gives the
    // 3, and the positional list gives the inner `a.step`.
    emit requester.runScript(
        "t", "(function (a, b) { return [a + b, kelo.sharedData.positionalArguments()]; })", { 1, 2 });
    emit requester.runScriptModule("m", ":/js/kelo_tests/module.js", "run", { 4 });
    emit requester.runScriptModule("c", dir.filePath("custom.js"), "run", {});
    emit requester.runScriptModule("x", ":/js/kelo_tests/module.js", "missing", {});

    const ScriptResult text = nextResult();
    EXPECT_EQ(text.runId, "t");
    EXPECT_EQ(text.returnValue, QVariant(QVariantList { 3, QVariantList { "a.step" } }));
    const ScriptResult module = nextResult();
    EXPECT_EQ(module.runId, "m");
    EXPECT_EQ(module.returnValue, QVariant(108));
    const ScriptResult custom = nextResult();
    EXPECT_EQ(custom.runId, "c");
    // The `type` of the JSON argument is the key to look it up by, and only its `content` is
    // returned, already parsed.
    EXPECT_EQ(custom.returnValue, QVariant(QVariantMap { { "id", "p7" } }));
    const ScriptResult missing = nextResult();
    EXPECT_EQ(missing.type, Type::ModuleInvalid);
    EXPECT_EQ(missing.error, "Function <missing> not found in module <:/js/kelo_tests/module.js>.");
}

// Ten million nested calls must end in a script error instead of overflowing the native stack of
// the engine's thread. The last run, only 100 deep, shows that the same engine still works after
// both errors.
TEST_F(ScriptEngineThreadTest, DeepRecursionIsARangeErrorAfterTheEngineMovedThreads)
{
    emit requester.runScriptModule("r", ":/js/kelo_tests/module.js", "recurse", { 10000000 });
    const ScriptResult module = nextResult();
    EXPECT_EQ(module.type, Type::Error);
    // Only the end is compared, so the location in front of a module's error may change freely.
    // The text run below pins the whole message, including the run id `s` in its file name.
    EXPECT_TRUE(module.error.endsWith("RangeError: Maximum call stack size exceeded.")) << module.error.toStdString();

    emit requester.runScript("s", "function down(n) { return n <= 0 ? 0 : 1 + down(n - 1); } down(10000000)", {});
    const ScriptResult text = nextResult();
    EXPECT_EQ(text.type, Type::Error);
    EXPECT_EQ(text.error, R"(In script "file:s" at line 0:0: RangeError: Maximum call stack size exceeded.)");

    emit requester.runScriptModule("ok", ":/js/kelo_tests/module.js", "recurse", { 100 });
    EXPECT_EQ(nextResult().returnValue, QVariant(100));
}

} // namespace

#include "scriptenginethread_test.moc"
