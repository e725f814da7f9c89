// The customer modules run as a module run would run them: the batch
// conversion of a fixture CAD file into a graph representation file, what it
// refuses and that it never removes a file it did not convert.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

const QByteArray customerModule = "import { run as lumbo } from 'qrc:/js/usr/lumbo/main.js';\n"
                                  "// Arguments: the configuration as JSON, then the allowed folders as JSON.\n"
                                  "export function batch() {\n"
                                  "  var a = kelo.sharedData.positionalArguments();\n"
                                  "  kelo.io.settings.write('lumbo_input_dirs', a[1]);\n"
                                  "  return JSON.stringify(lumbo(JSON.parse(a[0])));\n"
                                  "}\n";

struct Answer {
    QString type;
    QString error;
    QJsonObject value;
};

class CustomerModulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelocli.writeScript(QStringLiteral("customer.js"), customerModule);
        ASSERT_TRUE(QDir().mkpath(inDir()));
        ASSERT_TRUE(QDir().mkpath(outsideDir()));
    }

    Answer run(const QString& function, const QStringList& arguments)
    {
        QStringList all { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("customer.js"), QStringLiteral("--function"), function };
        all += arguments;
        const RunResult result = kelocli.run(all, {}, 180000);
        EXPECT_TRUE(result.finished) << result.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        return { answer.value("type").toString(), answer.value("error").toString(),
            QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object() };
    }

    Answer batch(const QString& input, bool dryRun)
    {
        const QJsonObject config { { "inputFilePath", input }, { "outputDirPath", outDir() },
            { "dryRunEnabled", dryRun } };
        const QString allowed = QString::fromUtf8(QJsonDocument(QJsonArray { inDir() }).toJson());
        return run(QStringLiteral("batch"),
            { QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)), allowed });
    }

    QString inDir() const { return dir.filePath(QStringLiteral("in")); }
    QString outsideDir() const { return dir.filePath(QStringLiteral("outside")); }
    QString outDir() const { return dir.filePath(QStringLiteral("out")); }
    QStringList written() const { return QDir(outDir()).entryList(QDir::Files); }

    // A copy of a fixture, since the conversion consumes its input.
    QString copyFixture(const std::string& relative, const QString& folder)
    {
        const QString target = folder + "/" + QString::fromStdString(relative).section('/', -1);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(kelo::testing::fixturePath(relative).string()), target));
        return target;
    }

    QString writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    Kelocli kelocli;
    QTemporaryDir dir;
};

TEST_F(CustomerModulesTest, BatchConversionTurnsAFixtureAssemblyIntoAGraphRepresentationFile)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_SKIP() << "fixtures not found (../shared/fixtures)";
    }
    const QString input = copyFixture("step/asm_as1_nested.step", inDir());
    const Answer answer = batch(input, false);
    ASSERT_EQ(answer.type, QString("Success")) << answer.error.toStdString();
    EXPECT_EQ(answer.value.value("status").toString(), QString("success"));
    EXPECT_FALSE(QFile::exists(input)) << "a converted input is consumed";

    ASSERT_EQ(written(), QStringList { "asm_as1_nested.json" });
    QFile file(outDir() + "/asm_as1_nested.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject result = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(result.value("status").toString(), QString("success"));
    const QJsonObject rep = result.value("graphRep").toObject();
    EXPECT_EQ(rep.value("erpInterfaceVersion").toString(), QString("v1"));
    const QJsonArray nodes = rep.value("nodes").toArray();
    const QJsonArray articles = rep.value("articles").toArray();
    EXPECT_GT(nodes.size(), 1);
    ASSERT_GT(articles.size(), 1);
    // Scale data at the article's own multiplicity only: one entry each for
    // the priced articles (semi-finished ones have none).
    int priced = 0;
    for (const auto& article : articles) {
        const QJsonArray scale = article.toObject().value("scaleData").toArray();
        EXPECT_LE(scale.size(), 1) << QJsonDocument(article.toObject()).toJson().toStdString();
        priced += scale.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(priced, 0);
}

TEST_F(CustomerModulesTest, BatchConversionDryRunConvertsButKeepsTheInputAndWritesNothing)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_SKIP() << "fixtures not found (../shared/fixtures)";
    }
    const QString input = copyFixture("step/asm_as1_nested.step", inDir());
    const Answer answer = batch(input, true);
    ASSERT_EQ(answer.type, QString("Success")) << answer.error.toStdString();
    EXPECT_EQ(answer.value.value("status").toString(), QString("success"));
    EXPECT_TRUE(QFile::exists(input));
    EXPECT_TRUE(written().isEmpty());
}

// Nothing that was not converted is ever removed: a rejected file stays with
// its status written, and a refused path is neither read nor written.
TEST_F(CustomerModulesTest, BatchConversionRefusalsKeepEveryFile)
{
    const QString invalid = writeFile(inDir() + "/broken.step", "ISO-10303-21;\nthis is no model\n");
    const QString outside = writeFile(outsideDir() + "/victim.step", "keep me");
    const QString sneaky = inDir() + "/../outside/victim.step";
    struct Case {
        const char* name;
        QString input;
        QString type;
        QString error;
        QString status;
        QStringList written;
    };
    const std::vector<Case> cases {
        { "invalid file", invalid, "Success", "", "inputFileInvalid", { "broken.json" } },
        { "outside the allowed folder", outside, "Error", "Input path not allowed: ", "", {} },
        { "dot-dot out of the allowed folder", sneaky, "Error", "Input path not allowed: ", "", {} },
        { "missing file", inDir() + "/missing.step", "Error", "Input path invalid: ", "", {} },
    };
    for (const Case& c : cases) {
        QDir(outDir()).removeRecursively();
        const Answer answer = batch(c.input, false);
        EXPECT_EQ(answer.type, c.type) << c.name << ": " << answer.error.toStdString();
        EXPECT_TRUE(answer.error.contains(c.error)) << c.name << ": " << answer.error.toStdString();
        if (!c.status.isEmpty()) {
            EXPECT_EQ(answer.value.value("status").toString(), c.status) << c.name;
        }
        EXPECT_EQ(written(), c.written) << c.name;
    }
    EXPECT_TRUE(QFile::exists(invalid));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(CustomerModulesTest, BatchConversionNamesAnInvalidConfigurationAndAnExample)
{
    const QJsonObject config { { "inputFilePath", 3 }, { "outputDirPath", outDir() } };
    const Answer answer = run(QStringLiteral("batch"),
        { QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)), QStringLiteral("[]") });
    EXPECT_EQ(answer.type, QString("Error"));
    EXPECT_TRUE(answer.error.contains(
        "Config argument invalid;\nReceived config:\n{\"inputFilePath\":3,\"outputDirPath\":\"" + outDir()
        + "\"}\nExample config:\n{\"inputFilePath\":\"path/to/input/file.step\",\"outputDirPath\":"
          "\"path/to/target/dir\",\"dryRunEnabled\":true}"))
        << answer.error.toStdString();
}

} // namespace
} // namespace kelo::cli
