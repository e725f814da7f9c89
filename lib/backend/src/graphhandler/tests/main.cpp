// Test entry with a Qt application object: the hook engine and the result
// delivery through the event loop need one.
#include <kelo/scripting/scriptengineresult.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<kelo::ScriptResult>("kelo::ScriptResult");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
