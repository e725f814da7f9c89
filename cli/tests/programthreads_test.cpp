// The program with its threads, from start-up to quit: the script engine's,
// the backend's, the storage's tasks and the graph handler's pool. The test
// also runs in the thread sanitizer's build, where the program is sanitized
// too and a race it sees ends the program with the sanitizer's report.
//
// A server run is left out: results the engine queues to the main thread
// while it is busy with the network are ordered only inside Qt's event
// queue, which the sanitizer cannot see, and it reports them now and then.
#include "kelocliprocess.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kelo::cli
