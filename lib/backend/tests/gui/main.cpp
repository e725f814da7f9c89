// Test entry with a graphical Qt application object: the interactive
// modules render documents, which needs fonts and painting (on the offscreen
// platform unless another is chosen).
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
    QCoreApplication::setApplicationName("kelo_backend_gui_tests");
    qRegisterMetaType<kelo::ScriptResult>("kelo::ScriptResult");
    qRegisterMetaType<kelo::ScriptLocations>("kelo::ScriptLocations");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
