// The worked examples of docs/ run as a user copies them, against the shared
// fixtures; their printed figures are the ones the guide quotes.
#include "kelocliprocess.h"
#include "scriptserver.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sourceroot.h>
#include <kelo/testing/timefactor.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

class GuideExamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
    }

    // Runs a module of docs/examples as the guide shows it and gives what it returned.
    std::string runExample(const char* module, const QStringList& arguments)
    {
        const QString dir = QString::fromStdString((kelo::testing::sourceRoot() / "docs/examples").string());
        QStringList all { QStringLiteral("--script-dir"), dir, QStringLiteral("-c"), QStringLiteral("-m"),
            QString::fromLatin1(module), QStringLiteral("--function"), QStringLiteral("run") };
        all += arguments;
        const RunResult result = kelocli.run(all);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        return answer.value("return").toString().toStdString();
    }

    static std::string readSource(const char* path)
    {
        QFile file(QString::fromStdString((kelo::testing::sourceRoot() / path).string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return file.readAll().toStdString();
    }

    QString fixture(const char* file) const { return QString::fromStdString((fixtures / file).string()); }

    Kelocli kelocli;
    std::filesystem::path fixtures;
};

// The L profile 50 x 30, 40 wide, bent once: the figures docs/scripting.md
// quotes, and a flat drawing that is a whole DXF file.
TEST_F(GuideExamplesTest, PriceAPartPrintsTheFiguresTheGuideQuotes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string expected = "added: L90.step success\n"
                                 "sheetBending: process dieBendingId, thickness 2, bends 1\n"
                                 "sheetCutting: process laserSheetCuttingId, thickness 2, flat 76.006 x 40.000 mm, 2 "
                                 "holes, laser cutting 5.22 s per piece\n"
                                 "sheet: process sheetId, thickness 2\n"
                                 "price for 1: 36.87\n"
                                 "price for 10: 42.60";
    EXPECT_EQ(runExample("price_a_part.js", { fixture("generated/L90.step"), out.path() }), expected);
    // The guide shows these lines and the module as it is.
    const std::string guide = readSource("docs/scripting.md");
    EXPECT_NE(guide.find(expected), std::string::npos) << "docs/scripting.md does not show the printed lines";
    EXPECT_NE(guide.find(readSource("docs/examples/price_a_part.js")), std::string::npos)
        << "docs/scripting.md does not show docs/examples/price_a_part.js as it is";
    QFile dxf(out.filePath(QStringLiteral("flat.dxf")));
    ASSERT_TRUE(dxf.open(QIODevice::ReadOnly));
    const QByteArray text = dxf.readAll();
    EXPECT_TRUE(text.contains("ENTITIES"));
    EXPECT_TRUE(text.contains("EOF"));
    // The outline's four lines and the two holes.
    int lines = 0, circles = 0;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray word = line.trimmed();
        lines += word == "LINE" ? 1 : 0;
        circles += word == "CIRCLE" ? 1 : 0;
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(circles, 2);
}

// An example run without the folder it writes to, or without the file it
// reads, ends with an error that says which argument is missing.
TEST_F(GuideExamplesTest, AnExampleWithoutAnArgumentItNeedsSaysWhichIsMissing)
{
    const QString dir = QString::fromStdString((kelo::testing::sourceRoot() / "docs/examples").string());
    const QString step = fixture("generated/L90.step");
    const struct {
        QStringList arguments;
        std::string error;
    } cases[] = {
        { { step },
            "Error: Missing argument: the folder to write flat.dxf to (the arguments given: [\"" + step.toStdString()
                + "\"])" },
        { {}, "Error: Missing argument: the file to read (the arguments given: [])" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult result
            = kelocli.run(QStringList { QStringLiteral("--script-dir"), dir, QStringLiteral("-c"), QStringLiteral("-m"),
                              QStringLiteral("price_a_part.js"), QStringLiteral("--function"), QStringLiteral("run") }
                + c.arguments);
        EXPECT_EQ(result.exitCode, 4);
        const std::string error = QJsonDocument::fromJson(result.out).object().value("error").toString().toStdString();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Twenty L profiles: the bent part as binary glTF, the twenty flat parts on
// one sheet, and an LST file for the laser, whole from its first block to its
// last.
TEST_F(GuideExamplesTest, NestAndLstPrintsTheFiguresTheGuideQuotes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string expected = "part.glb: 7760 bytes\n"
                                 "nesting: 20 parts per sheet, 1 sheets\n"
                                 "sheet.lst: technology table ST020MD0-N2H0-30-2";
    EXPECT_EQ(
        runExample("nest_and_lst.js", { fixture("generated/L90.step"), QStringLiteral("20"), out.path() }), expected);
    const std::string guide = readSource("docs/scripting.md");
    EXPECT_NE(guide.find(expected), std::string::npos) << "docs/scripting.md does not show the printed lines";
    EXPECT_NE(guide.find(readSource("docs/examples/nest_and_lst.js")), std::string::npos)
        << "docs/scripting.md does not show docs/examples/nest_and_lst.js as it is";
    QFile glb(out.filePath(QStringLiteral("part.glb")));
    ASSERT_TRUE(glb.open(QIODevice::ReadOnly));
    EXPECT_TRUE(glb.readAll().startsWith("glTF"));
    QFile lst(out.filePath(QStringLiteral("sheet.lst")));
    ASSERT_TRUE(lst.open(QIODevice::ReadOnly));
    const QByteArray text = lst.readAll().trimmed();
    EXPECT_TRUE(text.startsWith("BD"));
    EXPECT_TRUE(text.contains("ENDE_PROGRAMM"));
    EXPECT_TRUE(text.endsWith("ED"));
}

// The L profile and the drawing of a 20 x 20 mm V-slot profile cut from 2 mm
// sheet: both flats, and a job card for each of the two articles as PDF.
TEST_F(GuideExamplesTest, DrawingAndDocumentsPrintsTheFiguresTheGuideQuotes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string expected = "added: L90.step success, vslot_2020_profile.dxf success\n"
                                 "flat 20.000 x 20.000 mm, thickness 2\n"
                                 "flat 76.006 x 40.000 mm, thickness 2\n"
                                 "job card: Laser Cutting\n"
                                 "job card: Laser Cutting, Die Bending";
    EXPECT_EQ(
        runExample("drawing_and_documents.js",
            { fixture("generated/L90.step"), fixture("dxf/vslot_2020_profile.dxf"), QStringLiteral("2"), out.path() }),
        expected);
    const std::string guide = readSource("docs/scripting.md");
    EXPECT_NE(guide.find(expected), std::string::npos) << "docs/scripting.md does not show the printed lines";
    EXPECT_NE(guide.find(readSource("docs/examples/drawing_and_documents.js")), std::string::npos)
        << "docs/scripting.md does not show docs/examples/drawing_and_documents.js as it is";
    for (const char* name : { "card0.pdf", "card1.pdf" }) {
        SCOPED_TRACE(name);
        QFile pdf(out.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    }
}

// The HTTP client of docs/http.md against a running server: it unfolds the L
// profile and clears the server's graph, so that a second run unfolds it
// again instead of answering that the graph holds a model already.
TEST_F(GuideExamplesTest, TheHttpClientUnfoldsTwiceOnOneServer)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 not found";
    }
    std::uint16_t port = 0;
    testing::ServerProcess server;
    testing::startServer(kelocli, port, server);
    const QString client
        = QString::fromStdString((kelo::testing::sourceRoot() / "docs/examples/unfold_client.py").string());
    const std::string expected = "thickness 2, flat 76.006 x 40.000 mm, 1 bends\n";
    const std::string guide = readSource("docs/http.md");
    EXPECT_NE(guide.find(expected), std::string::npos) << "docs/http.md does not show the printed line";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QProcess process;
        process.start(
            python, { client, QStringLiteral("http://127.0.0.1:%1/").arg(port), fixture("generated/L90.step") });
        ASSERT_TRUE(process.waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
        server->readAll();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), expected);
    }
}

} // namespace
} // namespace kelo::cli
