// Test entry with a Qt application object: the hook engine and the result
// delivery through the event loop need one.
#include <kelo/scripting/scriptengineresult.h>

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<kelo::ScriptResult>("kelo::ScriptResult");
    // The program sets up its log before any worker runs; here the first log
    // line may come from a pool task, and the uninstrumented log library
    // would then be seen building its registry in one thread while another
    // reads it.
    spdlog::default_logger_raw();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
