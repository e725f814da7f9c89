// Test entry with a Qt application object: object threads, dispatchers and
// settings need one.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("kelo-tests");
    QCoreApplication::setApplicationName("nkqtbase_tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
