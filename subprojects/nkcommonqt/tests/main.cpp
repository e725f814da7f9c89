// Test entry with a widget application on the offscreen platform: fonts,
// painting, the PDF writer and graphics scenes need one. With
// NKCOMMONQT_CORE_APPLICATION set the program runs under a plain core
// application instead, as programs without a GUI application do.
#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariableIsSet("NKCOMMONQT_CORE_APPLICATION")) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
