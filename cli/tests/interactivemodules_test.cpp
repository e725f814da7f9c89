// The interactive edition's modules run as module runs: files opened into the
// graph and saved from it, and settings handed over in one go.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Each exported function returns JSON text rather than an object, because run() reads the return
// value as a string and parses it again. In open() the last argument is the save path and
// everything before it is opened: [a.step, out.kelo] opens a.step and saves to out.kelo. With ''
// as last argument nothing is saved, and JSON.stringify then drops the undefined "saved" member.
const QByteArray interactiveModule
    = "import { openFiles, saveFile } from 'qrc:/js/src/gui_io_filesystem.js';\n"
      "import { run as updateSettings } from 'qrc:/js/src/gui_update_settings.js';\n"
      "// Arguments: paths to open, then the path to save to (or '').\n"
      "export function open() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var opened = openFiles(a.slice(0, a.length - 1));\n"
      "  var saved = a[a.length - 1] === '' ? undefined : saveFile(a[a.length - 1]);\n"
      "  return JSON.stringify({ opened: opened, saved: saved, vertices: kelo.graph.vertices().length });\n"
      "}\n"
      "// Argument: the JSON text of the settings; then what the store holds.\n"
      "export function update() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  updateSettings(a[0]);\n"
      "  return JSON.stringify({ abc: kelo.io.settings.read('a_b_c'), xy: kelo.io.settings.read('x_y'),\n"
      "    qc: String(kelo.io.settings.read('q_c')) });\n"
      "}\n"
      "import { run as erpExport } from 'qrc:/js/src/gui_erp_export.js';\n"
      "// Argument: a CAD file added before the export.\n"
      "export function erp() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  openFiles([a[0]]);\n"
      "  return JSON.stringify({ exported: erpExport() });\n"
      "}\n"
      "import { toVertex } from 'qrc:/js/lib/ui_utils.js';\n"
      "// Vertices by key after a CAD file was opened; the argument's key resolved.\n"
      "export function vertexByKey() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  openFiles([a[0]]);\n"
      "  var keys = kelo.graph.vertices().map(function (v) { return kelo.util.toKey(v); });\n"
      "  var same = keys.every(function (k, i) { return kelo.util.toKey(toVertex(k)) === k\n"
      "    && kelo.util.toKey(toVertex(kelo.graph.vertices()[i])) === k; });\n"
      "  return JSON.stringify({ same: same, count: keys.length, missing: a[1] === '' ? '' : String(toVertex(a[1])) "
      "});\n"
      "}\n";

// One module run as the tests see it. The value is the object parsed from the function's returned
// text; it is empty when the run returned no text or the text is no JSON object.
struct Answer {
    QString type;
    QString error;
    QJsonObject value;
};

class InteractiveModulesTest : public ::testing::Test {
protected:
    // The script has to be in place before run() names it, so it is written ahead of each test
    // body.
    void SetUp() override { kelocli.writeScript(QStringLiteral("interactive.js"), interactiveModule); }

    // Runs one exported function of interactive.js. The options come before the module flags and
    // the arguments after the function name, which is where the script finds them as its
    // positional arguments.
    Answer run(const QString& function, const QStringList& arguments, const QStringList& options = {})
    {
        QStringList all = options;
        all += QStringList { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("interactive.js"), QStringLiteral("--function"), function };
        const RunResult result = kelocli.run(all + arguments);
        // EXPECT rather than ASSERT, as ASSERT can only be used in functions returning void. An
        // unfinished run therefore still yields an Answer.
        EXPECT_TRUE(result.finished) << result.err.toStdString();
        // Output that does not parse gives an empty object and so an empty type, which matches
        // neither "Success" nor "Error" in the checks that follow.
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        // JSON is unpacked twice here: {"type": "Success", "return": "{\"count\":3}"} becomes the
        // type "Success" and a value whose count is 3.
        return { answer.value("type").toString(), answer.value("error").toString(),
            QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object() };
    }

    QString home(const QString& name) const { return kelocli.home() + "/" + name; }

    // The runs of one test share this object and its home directory, so a file saved by one run
    // can be opened by the next.
    Kelocli kelocli;
};

// A project file opened alone names itself; opened with a second one, or with
// files of other kinds only, no path is named.
TEST_F(InteractiveModulesTest, OpenFilesNamesTheOneProjectFileAndSaveFileWritesTheGraph)
{
    // Absent fixtures fail the test instead of skipping it, and GTEST_FAIL returns before a path
    // is built from the empty root.
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString part = QString::fromStdString(kelo::testing::fixturePath("step/sm_hat_bracket_t2.step").string());
    // Only the STEP file is opened, since the last argument is the save path. Opening succeeds
    // without naming a path, while saving names its target.
    const Answer first = run(QStringLiteral("open"), { part, home("first.kelo") });
    ASSERT_EQ(first.type, QString("Success")) << first.error.toStdString();
    EXPECT_TRUE(first.value.value("opened").toObject().value("success").toBool());
    EXPECT_EQ(first.value.value("opened").toObject().value("path").toString(), QString(""));
    EXPECT_FALSE(first.value.value("opened").toObject().value("graphUuid").toString().isEmpty());
    const QJsonObject saved = first.value.value("saved").toObject();
    EXPECT_TRUE(saved.value("success").toBool());
    EXPECT_EQ(saved.value("path").toString(), home("first.kelo"));
    ASSERT_TRUE(QFile::exists(home("first.kelo")));
    // The two-project case needs a second valid project file. QFile::copy does not overwrite, so
    // the target must not exist yet.
    ASSERT_TRUE(QFile::copy(home("first.kelo"), home("second.kelo")));
    const int vertices = first.value.value("vertices").toInt();
    ASSERT_GT(vertices, 0);

    struct Case {
        const char* name;
        QStringList paths;
        bool success;
        QString path;
    };
    // Success and path are independent: in the last case the missing STEP file makes success
    // false, yet the single project file is still named. A project file that is itself missing is
    // not named.
    const std::vector<Case> cases {
        { "one project file", { home("first.kelo") }, true, home("first.kelo") },
        { "two project files", { home("first.kelo"), home("second.kelo") }, true, "" },
        { "a missing file", { home("missing.kelo") }, false, "" },
        { "a project file and a missing one", { home("first.kelo"), home("missing.step") }, false, home("first.kelo") },
    };
    for (const Case& c : cases) {
        // The trailing empty string takes the place of the save path, so these runs only open
        // files.
        const Answer answer = run(QStringLiteral("open"), c.paths + QStringList { "" });
        // A file that cannot be opened is reported in the result and does not end the run, so the
        // type stays "Success" even where success is false.
        ASSERT_EQ(answer.type, QString("Success")) << c.name << ": " << answer.error.toStdString();
        const QJsonObject opened = answer.value.value("opened").toObject();
        EXPECT_EQ(opened.value("success").toBool(), c.success) << c.name;
        EXPECT_EQ(opened.value("path").toString(), c.path) << c.name;
    }
}

TEST_F(InteractiveModulesTest, UpdateSettingsWritesEachValueUnderItsJoinedKeyOrNothing)
{
    // Sections and key are joined by underscores: ["a", "b"] with "c" is read back as a_b_c. The
    // store gives text, the number 1 as "1" and the object as compact JSON; toString() would be
    // empty for a plain JSON number.
    const Answer written = run(QStringLiteral("update"),
        { R"([{"sections": ["a", "b"], "key": "c", "value": 1}, {"sections": ["x"], "key": "y", "value": {"z": true}}])" });
    ASSERT_EQ(written.type, QString("Success")) << written.error.toStdString();
    EXPECT_EQ(written.value.value("abc").toString(), QString("1"));
    EXPECT_EQ(written.value.value("xy").toString(), QString(R"({"z":true})"));

    // Each text is paired with a part of the error it must cause. A section that is not a string
    // counts like missing sections, and in the last entry a valid q_c precedes the bad one.
    const std::vector<std::pair<QString, QString>> refused {
        { "not json", "Objects do not form array of StringIndexedInterface" },
        { R"({"sections": ["a"], "key": "c", "value": 1})", "Objects do not form array of StringIndexedInterface" },
        { R"([{"key": "c", "value": 1}])", "sections not available" },
        { R"([{"sections": ["a", 2], "key": "c", "value": 1}])", "sections not available" },
        { R"([{"sections": ["a"], "value": 1}])", "key not available" },
        { R"([{"sections": ["q"], "key": "c", "value": 5}, {"sections": ["a"], "key": "c"}])", "value not available" },
    };
    for (const auto& [text, error] : refused) {
        const Answer answer = run(QStringLiteral("update"), { text });
        EXPECT_EQ(answer.type, QString("Error")) << text.toStdString();
        EXPECT_TRUE(answer.error.contains(error)) << text.toStdString() << ": " << answer.error.toStdString();
    }
    // A refused list writes none of its values.
    const Answer after = run(QStringLiteral("update"), { R"([{"sections": ["a", "b"], "key": "c", "value": 1}])" });
    EXPECT_EQ(after.value.value("abc").toString(), QString("1"));
    // The script wraps this value in String(), so an unset key arrives as the text "undefined"
    // instead of being dropped from the JSON.
    EXPECT_EQ(after.value.value("qc").toString(), QString("undefined")) << "the valid entry before a bad one";
}

// The ERP export writes the graph representation to the named file, unless
// article names are longer than the receiving system takes.
TEST_F(InteractiveModulesTest, ErpExportWritesTheGraphRepresentationOrRefusesLongNames)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString part = QString::fromStdString(kelo::testing::fixturePath("step/sm_hat_bracket_t2.step").string());
    // Builds the options that hand the export its settings as one compact JSON argument, with the
    // given content beside the type "erpExportConfig".
    const auto config = [&](const QJsonObject& content) {
        return QStringList { QStringLiteral("--script-arg"),
            QString::fromUtf8(QJsonDocument(QJsonObject { { "type", "erpExportConfig" }, { "content", content } })
                                  .toJson(QJsonDocument::Compact)) };
    };
    // With a limit of 2, an article name of three or more characters is too long.
    const Answer refused = run(QStringLiteral("erp"), { part },
        config({ { "filePath", home("refused.json") }, { "articleNameMaxLength", 2 } }));
    ASSERT_EQ(refused.type, QString("Success")) << refused.error.toStdString();
    // Compared as a QJsonValue because toBool() would also give false for a missing member. The
    // refusal is a return value, not a failed run.
    EXPECT_EQ(refused.value.value("exported"), QJsonValue(false));
    EXPECT_FALSE(QFile::exists(home("refused.json")));

    // The same part without a length limit is exported, so the limit alone caused the refusal
    // above.
    const Answer exported = run(QStringLiteral("erp"), { part }, config({ { "filePath", home("graph.json") } }));
    ASSERT_EQ(exported.type, QString("Success")) << exported.error.toStdString();
    EXPECT_EQ(exported.value.value("exported"), QJsonValue(true));
    QFile file(home("graph.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject rep = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(rep.value("erpInterfaceVersion"), QJsonValue("v1"));
    EXPECT_FALSE(rep.value("articles").toArray().isEmpty());
}

TEST_F(InteractiveModulesTest, VerticesByKeyResolveAndAnUnknownKeyEndsTheRun)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString part = QString::fromStdString(kelo::testing::fixturePath("step/sm_hat_bracket_t2.step").string());
    // The empty second argument skips the lookup of a single key.
    const Answer known = run(QStringLiteral("vertexByKey"), { part, QString() });
    ASSERT_EQ(known.type, QString("Success")) << known.error.toStdString();
    // Needed beside the next check, since every() is true for an empty list and "same" would hold
    // without any vertex.
    EXPECT_GT(known.value.value("count").toInt(), 0);
    EXPECT_TRUE(known.value.value("same").toBool()) << "every key gives its vertex, a vertex itself";
    // toVertex has to throw here; had it returned undefined, the run would end in "Success" with
    // the text "undefined" as missing.
    const Answer unknown = run(QStringLiteral("vertexByKey"), { part, QStringLiteral("0x0_99") });
    EXPECT_EQ(unknown.type, QString("Error"));
    EXPECT_TRUE(unknown.error.contains("No vertex found for key 0x0_99")) << unknown.error.toStdString();
}

} // namespace
} // namespace kelo::cli
