// Test entry with a Qt application object: the script engine, its threads and
// the translation catalogues need one; reports and pictures need a GUI one
// (on the offscreen platform unless another is chosen).
#include <kelo/scripting/scriptenginelocations.h>
#include <kelo/scripting/scriptengineresult.h>

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("kelo-tests");
    QCoreApplication::setApplicationName("kelo_scripting_tests");
    // Results and locations cross into the script thread by queued signals.
    qRegisterMetaType<kelo::ScriptResult>("kelo::ScriptResult");
    qRegisterMetaType<kelo::ScriptLocations>("kelo::ScriptLocations");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
