// Test entry with a Qt application object: settings, the server's sockets
// and the program runs need one.
#include "returncode.h"

#include <kelo/js/resourcetrees.h>
#include <kelo/scripting/scriptengineresult.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv)
{
    // A server test whose client leaves must see the failed write, not die.
    std::signal(SIGPIPE, SIG_IGN);
    kelo::initResourceTrees();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("kelo-tests");
    QCoreApplication::setApplicationName("kelo_cli_tests");
    qRegisterMetaType<kelo::ScriptResult>("kelo::ScriptResult");
    qRegisterMetaType<kelo::cli::ReturnCodes>("NKflagSet<ReturnCode>");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
