// The program with all its threads, from start-up to quit: the script
// engine's, the backend's, the storage's tasks, the graph handler's pool and
// the server's I/O thread. These tests also run in the thread sanitizer's
// build, where the program is sanitized too and a race it sees ends the
// program with the sanitizer's report.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdint>

namespace kelo::cli {
namespace {

using testing::Kelocli;

constexpr const char* sanitizerReport = "ThreadSanitizer";

class ProgramThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The graph edit is the engine's first work: the editor factory must
        // be there already, handed over before the engine's thread started.
        kelocli.writeScript(QStringLiteral("edit.js"),
            "export function run() {\n"
            "    return [kelo.graphManipulator.changeGraphUserData({ customer: 'ACME' }),\n"
            "        kelo.graph.userData().customer];\n"
            "}\n");
        kelocli.writeScript(QStringLiteral("m.js"),
            "export function answer() { return 42; }\n"
            "export function stop() { kelo.quit(); return 1; }\n");
    }

    Kelocli kelocli;
};

TEST_F(ProgramThreadsTest, AModuleRunThatEditsTheGraphRacesNowhereFromStartToQuit)
{
    // With the profile, the quit also waits for the engine's thread to write it.
    const testing::RunResult run = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(),
        QStringLiteral("--profile"), QStringLiteral("-c"), QStringLiteral("-m"), QStringLiteral("edit.js") });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.err.indexOf(sanitizerReport), -1) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.indexOf(R"("return":[true,"ACME"],)"), -1) << run.out.toStdString();
}

TEST_F(ProgramThreadsTest, AServerRunRacesNowhereFromStartToQuit)
{
    std::uint16_t port = 0;
    testing::ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(testing::scriptCall(port, *server, "m.js", "answer", QJsonArray()).toInt(), 42);
    }
    // The calls above drained the server's output; what the quit leaves is
    // read here. A report among the drained output still shows in the exit code.
    (void)testing::rawExchange(port, testing::httpPost(R"({"modulePath":"m.js","functionName":"stop"})"));
    ASSERT_TRUE(server->waitForFinished(60000));
    const QByteArray err = server->readAllStandardError();
    EXPECT_EQ(err.indexOf(sanitizerReport), -1) << err.toStdString();
    EXPECT_EQ(server->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server->exitCode(), 0);
}

} // namespace
} // namespace kelo::cli
