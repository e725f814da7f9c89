// Programs that run a plain core application (no fonts, no painting) get an
// empty PDF and no bars instead of Qt ending the process.
#include <kelo/testing/logcapture.h>
#include <kelo/testing/timefactor.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <nkcommonqt/renderers/code128barcode.h>
#include <nkcommonqt/renderers/documentgenerator.h>

#include <string>
#include <vector>

namespace {

using namespace nkcommonqt::renderers;

TEST(WithoutGui, RenderersRefuseQuietly)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        // Run this test again in a child of this program under a core application.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NKCOMMONQT_CORE_APPLICATION"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=WithoutGui.*") });
        ASSERT_TRUE(child.waitForFinished(kelo::testing::scaledSeconds(20) * 1000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return;
    }
    const kelo::testing::LogCapture log;
    DocumentParagraph p;
    p.text = QStringLiteral("x");
    EXPECT_TRUE(DocumentGenerator::renderIntoPdf({ { p } }, {}).isEmpty());
    EXPECT_EQ(log.messages(spdlog::level::err),
        std::vector<std::string> { "PDF output needs the program's GUI application" });
    EXPECT_FALSE(registerCode128Font());
    // The HTML page needs no fonts of its own.
    EXPECT_NE(DocumentGenerator::renderIntoHtml({ { p } }, {}).indexOf(QStringLiteral("<p align=\"left\">x</p>")), -1);
}

} // namespace
