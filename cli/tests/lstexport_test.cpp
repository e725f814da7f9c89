// LST programs of a nested fixture job written from a script module and read
// back with the program's NC text reader: one sheet program per nesting, the
// job's sheet counts, every placed contour pierced once and cut where the
// nesting put its part. And the constants, number texts and files of the
// export modules.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;
namespace asl = nkcam::manufacturer::trumpf::asl;

// Each exported function is the entry of one program run and returns its findings as a JSON
// string. The helper add() remembers the root ids present before an import and gives the
// multiplicity only to new vertices without targets, the roots of what was imported. It collects
// their ids first and looks each vertex up again by id, because the graph may change with every
// multiplicity set. In lstJob a sheet without a proposed process gets a fixed identifier, so
// createLst still has one to write.
const QByteArray lstModule
    = "import { createLst, getLstMaterial, getPossibleLstIdentifiers, getLstCreationInfoInitialValues,\n"
      "  writeLstCreationInfoToSettings, possibleProcesses } from 'qrc:/js/src/export_lst.js';\n"
      "import { secondsToString, mmToString, squareMmToString, kgToString } from 'qrc:/js/src/export_utils.js';\n"
      "import { createPath, writeFile, symlink } from 'qrc:/js/src/export_fs_util.js';\n"
      "import { escapeHtml } from 'qrc:/js/src/export_utils.js';\n"
      "import { jobCardTimeString } from 'qrc:/js/src/export_job_card.js';\n"
      "const g = kelo.graph, node = kelo.node, n2 = kelo.cam.nest2;\n"
      "function add(path, multiplicity) {\n"
      "  var before = g.vertices().map(function (v) { return JSON.stringify(node.rootId(v)); });\n"
      "  kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } }]);\n"
      "  g.vertices().filter(function (v) { return before.indexOf(JSON.stringify(node.rootId(v))) < 0\n"
      "    && g.targets(v).length === 0; }).map(node.rootId).forEach(function (root) {\n"
      "    kelo.graphManipulator.changeImportMultiplicity(node.vertexFromRootId(root), multiplicity); });\n"
      "}\n"
      "// Per sheet node: its LST job and, per nesting, the sheets it makes, the\n"
      "// contours it places and the box of the placed parts.\n"
      "export function lstJob() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  for (var i = 0; i < a.length; i += 2) { add(a[i], Number(a[i + 1])); }\n"
      "  var info = getLstCreationInfoInitialValues();\n"
      "  return JSON.stringify(g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'\n"
      "    && node.twoDimRep(v) !== undefined; }).map(function (v) {\n"
      "    var rep = node.twoDimRep(v), material = getLstMaterial(v);\n"
      "    var proposals = getPossibleLstIdentifiers(node.sheetThickness(v), material, 'N2');\n"
      "    info.lttIdentifier = proposals.length ? proposals[0].id : 'ST020MD0-N2S0-30-2';\n"
      "    return { lst: createLst(v, info), material: material, nestings: n2.nestingDescriptors(rep).map(function (d) "
      "{\n"
      "      var placed = n2.nesting(rep, d), box = n2.nestingBoundingBox(rep, d);\n"
      "      return { multiplicity: n2.nestingMultiplicity(rep, d), box: box.lower.entries.concat(box.upper.entries),\n"
      "        contours: placed.reduce(function (s, p) {\n"
      "          return s + 1 + n2.partIop(rep, p.descriptor).innerPolygons.length; }, 0) }; }) };\n"
      "  }));\n"
      "}\n"
      "import { setInternalTable } from 'qrc:/js/lib/table_utils.js';\n"
      "// The LST material by the name of the sheet's cutting material, and what\n"
      "// LST creation refuses.\n"
      "export function materials() {\n"
      "  add(kelo.sharedData.positionalArguments()[0], 1);\n"
      "  var sheet = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; })[0];\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetCutting'; })[0];\n"
      "  var rows = kelo.tables.get('sheetCuttingMaterial').content;\n"
      "  var out = {};\n"
      "  ['1.4301', '1.0038', 'AlMg3', 'S235'].forEach(function (name) {\n"
      "    setInternalTable('sheetCuttingMaterial', rows.map(function (r) { return { identifier: r.identifier, name: "
      "name }; }));\n"
      "    out[name] = getLstMaterial(sheet) + '/' + getLstMaterial(cut);\n"
      "  });\n"
      "  setInternalTable('sheetCuttingMaterial', []);\n"
      "  out['no cutting material'] = attempt(function () { return getLstMaterial(sheet); });\n"
      "  setInternalTable('sheetCuttingMaterialMapping', []);\n"
      "  out['no mapping'] = attempt(function () { return getLstMaterial(sheet); });\n"
      "  out['cutting node'] = attempt(function () { return createLst(cut, getLstCreationInfoInitialValues()); });\n"
      "  return JSON.stringify(out);\n"
      "}\n"
      "// Export files and links below the folder; failures give no path.\n"
      "export function files() {\n"
      "  var dir = kelo.sharedData.positionalArguments()[0], fs = kelo.io.fs;\n"
      "  var written = writeFile(dir + '/a/b', 'x:y', 'txt', 'hello');\n"
      "  var blocked = writeFile(written + '/sub', 'n', '', 'data');\n"
      "  var link = symlink(written, dir + '/links', 'l?1');\n"
      "  var again = symlink(written, dir + '/links', 'l?1');\n"
      "  return JSON.stringify({ written: written, content: kelo.util.arrayBufferToString(fs.readFile(written)),\n"
      "    blocked: String(blocked), link: link, again: String(again), linked: fs.exists(link + '.lnk') });\n"
      "}\n"
      "function attempt(f) { try { return f(); } catch (e) { return String(e.message || e); } }\n"
      "function ids(t, m, gas) { return getPossibleLstIdentifiers(t, m, gas).map(function (p) {\n"
      "  return p.id + (p.laserPowerWarning ? '!' : ''); }).join(' '); }\n"
      "export function constants() {\n"
      "  var stored = getLstCreationInfoInitialValues();\n"
      "  var changed = JSON.parse(JSON.stringify(stored)); changed.lttIdentifier = 'X'; changed.evaporate = 'early';\n"
      "  writeLstCreationInfoToSettings(changed);\n"
      "  var reread = getLstCreationInfoInitialValues();\n"
      "  kelo.io.settings.write('gui_local_settings_lst_config_json', '{\"lttIdentifier\": 3}');\n"
      "  var broken = getLstCreationInfoInitialValues();\n"
      "  return JSON.stringify({\n"
      "    'rows': possibleProcesses.length,\n"
      "    'St37 25.05 O2': ids(25.05, 'St37', 'O2'), 'St37 25.1 O2': ids(25.1, 'St37', 'O2'),\n"
      "    'St37 1 N2': ids(1, 'St37', 'N2'), 'St37 10 N2': ids(10, 'St37', 'N2'),\n"
      "    'St37 0.99 N2': ids(0.99, 'St37', 'N2'),\n"
      "    '1.4301 2.5 N2': ids(2.5, '1.4301', 'N2'), '1.4301 12 N2': ids(12, '1.4301', 'N2'),\n"
      "    '1.4301 2 O2': ids(2, '1.4301', 'O2'),\n"
      "    'AlMg3 15 N2': ids(15, 'AlMg3', 'N2'), 'AlMg3 0.5 O2': ids(0.5, 'AlMg3', 'O2'),\n"
      "    'gas Ar': attempt(function () { return ids(2, 'St37', 'Ar'); }),\n"
      "    'defaults': JSON.stringify(stored), 'reread': reread.lttIdentifier + '/' + reread.evaporate,\n"
      "    'broken': broken.lttIdentifier + '/' + broken.loadingSystem,\n"
      "    '90 s': secondsToString(90), '30 s': secondsToString(30), '7200 s min': secondsToString(7200, 2, 'min'),\n"
      "    '7200 s': secondsToString(7200), '60 s': secondsToString(60), '5 s d': secondsToString(5, 2, 'd'),\n"
      "    '0.5 kg': kgToString(0.5), '1000 kg': kgToString(1000), '1500 kg': kgToString(1500),\n"
      "    '1 kg': kgToString(1), '12.345 mm': mmToString(12.345), '12.345 mm 1': mmToString(12.345, 1),\n"
      "    '100000 mm2': squareMmToString(100000), '250000 mm2': squareMmToString(250000),\n"
      "    'path': createPath('/out', 'a/b:c', 'l*st'), 'path no extension': createPath('/out', ' x?y ', ''),\n"
      "    'escaped': escapeHtml('<b>\"x\" & \\'y\\'</b>'),\n"
      "    'card 7200 s': jobCardTimeString(7200), 'card 30 s': jobCardTimeString(30), 'card 90 s': "
      "jobCardTimeString(90)\n"
      "  });\n"
      "}\n";

// GoogleTest builds a new fixture object for each test, so each has its own Kelocli and temporary
// home. Settings written by the constants function or tables changed by the materials function
// cannot reach another test.
class LstExportTest : public ::testing::Test {
protected:
    void SetUp() override { kelocli.writeScript(QStringLiteral("lst.js"), lstModule); }

    // Calls one exported function of lst.js and unpacks its answer. There are two layers of JSON:
    // the program prints an object with "type", "error" and "return", and "return" is itself a
    // string of JSON made by the module. The checks in here do not end the test, so after a failed
    // run the caller goes on with an empty document and its own checks have to notice.
    QJsonDocument run(const QString& function, const QStringList& arguments)
    {
        // What follows the function name reaches the module as
        // kelo.sharedData.positionalArguments(), so the caller's arguments have to come last.
        QStringList all { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("lst.js"), QStringLiteral("--function"), function };
        all += arguments;
        const RunResult result = kelocli.run(all);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success"))
            << answer.value("error").toString().toStdString();
        return QJsonDocument::fromJson(answer.value("return").toString().toUtf8());
    }

    Kelocli kelocli;
};

struct SheetProgram {
    std::string name;
    asl::ActionList actions;
};

// The blocks of an LST text from "BEGIN_<name>" to "ENDE_<name>".
std::vector<std::string> blocks(const std::string& text, const std::string& name)
{
    std::vector<std::string> found;
    std::size_t at = 0;
    // The line end is part of the search text, so asking for "PROGRAMM" does not also find a block
    // whose longer name merely begins that way.
    while ((at = text.find("BEGIN_" + name + "\r\n", at)) != std::string::npos) {
        const std::size_t end = text.find("ENDE_" + name + "\r\n", at);
        // A block that is never closed is left out and ends the search; the callers notice it by
        // the count of blocks.
        if (end == std::string::npos) {
            break;
        }
        // The piece starts with its BEGIN line and stops just before its ENDE line. The search
        // goes on from that ENDE line, so blocks come back in the order of the text, which the
        // test relies on when it pairs them with nestings by index.
        found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// The data rows of a block ("DA,..." and its continuation lines are not
// needed here: the job rows are short).
std::vector<std::string> dataRows(const std::string& block)
{
    std::vector<std::string> rows;
    // Rows count only from the "ZA,DA," line on; what stands before it in the block is not data. A
    // block without that line has no rows.
    std::size_t at = block.find("ZA,DA,");
    if (at == std::string::npos) {
        return rows;
    }
    // Steps over the rest of the marker line and its two line end characters, to the start of the
    // first row.
    at = block.find("\r\n", at) + 2;
    while (at < block.size()) {
        const std::size_t end = block.find("\r\n", at);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = block.substr(at, end - at);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. "DA,'J','J0','J0',2" is kept as "'J','J0','J0',2"; a line with another start is
        // passed over.
        if (line.rfind("DA,", 0) == 0) {
            rows.push_back(line.substr(3));
        }
        at = end + 2;
    }
    return rows;
}

// Reads a coordinate in whichever of three forms the NC text reader delivers it. An argument of
// another kind makes std::get throw, which fails the test instead of passing for a number.
double coordinate(const asl::Argument& a)
{
    if (const auto* m = std::get_if<asl::MovementValue>(&a)) {
        return m->value;
    }
    if (const auto* d = std::get_if<double>(&a)) {
        return *d;
    }
    return static_cast<double>(std::get<int>(a));
}

// The box starts inside out, so the first point sets both of its corners. If the laser never cuts,
// it stays that way and the comparisons with the parts' box fail. The upper corner needs lowest(),
// since min() of a double is the smallest positive value and would hide negative coordinates.
struct CutFigures {
    std::size_t pierces = 0;
    double lower[2] = { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
    double upper[2] = { std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest() };
};

// Pierces (laser on with a lead-in technology) and the box of the points
// the head reaches with the laser on.
CutFigures cutFigures(const asl::ActionList& actions)
{
    CutFigures figures;
    bool laserOn = false;
    // The position is kept from action to action, because a move may name just one axis: after X10
    // Y5, an action with only X20 leads to (20, 5).
    double at[2] = { 0.0, 0.0 };
    for (const asl::Action& action : actions) {
        bool moved = false;
        for (const auto& [opcode, argument] : action) {
            if (opcode == asl::Opcode::TC_LASER_ON) {
                laserOn = true;
                // The technology number is the first entry of the argument list. A missing entry
                // or one of another type throws and so fails the test.
                const int technology = std::get<int>(std::get<asl::ArgumentList>(argument).at(0));
                // Technologies 1 and 2 count as a pierce. With any other number the laser still
                // goes on, and the points that follow widen the box, but the count stays the same.
                figures.pierces += technology == 1 || technology == 2 ? 1 : 0;
            } else if (opcode == asl::Opcode::TC_LASER_OFF) {
                laserOn = false;
            } else if (opcode == asl::Opcode::X) {
                at[0] = coordinate(argument);
                moved = true;
            } else if (opcode == asl::Opcode::Y) {
                at[1] = coordinate(argument);
                moved = true;
            }
        }
        // Looked at after the whole action, so a move in the same action that switches the laser
        // on counts, and one in an action that switches it off does not. Only the end points of
        // moves enter the box, not the way a curved move takes between them.
        if (moved && laserOn) {
            for (int k = 0; k < 2; ++k) {
                figures.lower[k] = std::min(figures.lower[k], at[k]);
                figures.upper[k] = std::max(figures.upper[k], at[k]);
            }
        }
    }
    return figures;
}

// Compares two accounts of the same job: the LST text and what the nesting itself reports for each
// sheet node. The link between them is the index: nesting i, row i of the job block and PROGRAMM
// block i have to describe the same sheet.
TEST_F(LstExportTest, ProgramsOfANestedFixtureJobReadBackWithTheirParts)
{
    const auto fixtures = kelo::testing::fixturesRoot();
    // Absent fixtures fail the test rather than skip it, so a setup without them cannot look like
    // a pass.
    if (fixtures.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString hat = QString::fromStdString((fixtures / "step/sm_hat_bracket_t2.step").string());
    const QString wheel = QString::fromStdString((fixtures / "step/sm_wheel_bracket_inner_t2.step").string());
    // The arguments are pairs of file and multiplicity, which lstJob reads two at a time: seven
    // hat brackets and three wheel brackets.
    const QJsonArray sheets
        = run(QStringLiteral("lstJob"), { hat, QStringLiteral("7"), wheel, QStringLiteral("3") }).array();
    // Without this an empty answer would skip the loop and pass with nothing checked.
    ASSERT_FALSE(sheets.isEmpty());
    for (const QJsonValue& value : sheets) {
        const QJsonObject sheet = value.toObject();
        const std::string text = sheet.value("lst").toString().toStdString();
        const QJsonArray nestings = sheet.value("nestings").toArray();
        ASSERT_FALSE(text.empty());
        ASSERT_FALSE(nestings.isEmpty());
        // Searched with its quotes, so a longer text that only contains the material name does not
        // match.
        EXPECT_NE(text.find("'" + sheet.value("material").toString().toStdString() + "'"), std::string::npos);

        // The job lists every sheet program, named after the job, with the
        // count of its sheets.
        const std::vector<std::string> job = blocks(text, "FERTIGUNG_AUFTRAG_TMP");
        ASSERT_EQ(job.size(), 1u);
        const std::vector<std::string> rows = dataRows(job[0]);
        // Also the guard for rows[0] and rows[i] below, since the nestings were found not to be
        // empty.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(nestings.size()));
        // The first field, still in its quotes: "'J'" from the row "'J','J0','J0',2".
        const std::string jobName = rows[0].substr(0, rows[0].find(','));
        // More than the two quotes, so the name has at least one character and the subtraction
        // below cannot wrap around.
        ASSERT_GT(jobName.size(), 2u);
        const std::string name = jobName.substr(1, jobName.size() - 2);
        const std::vector<std::string> programs = blocks(text, "PROGRAMM");
        ASSERT_EQ(programs.size(), static_cast<std::size_t>(nestings.size()));
        for (int i = 0; i < nestings.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject nesting = nestings[i].toObject();
            // Programs are numbered from 0 after the job's name. For a job J, the nesting with
            // index 1 that is made 3 times needs the row "'J','J1','J1',3".
            EXPECT_EQ(rows[static_cast<std::size_t>(i)],
                jobName + ",'" + name + std::to_string(i) + "','" + name + std::to_string(i) + "',"
                    + std::to_string(nesting.value("multiplicity").toInt()));
            const std::string& program = programs[static_cast<std::size_t>(i)];
            const std::size_t start = program.find("START_TEXT");
            const std::size_t stop = program.find("STOP_TEXT");
            ASSERT_NE(start, std::string::npos);
            ASSERT_NE(stop, std::string::npos);
            // The 11 takes in the nine characters of "STOP_TEXT" and its two line end characters,
            // so the reader gets the text from the start marker to the end of the stop marker's
            // line.
            const asl::ActionList actions = asl::readNcText(program.substr(start, stop + 11 - start));
            const CutFigures cut = cutFigures(actions);
            // The module counts one outer contour and the inner ones for each placed part, so a
            // part with two holes adds 3. The sheet multiplicity plays no role, as the program
            // describes a single sheet.
            EXPECT_EQ(cut.pierces, static_cast<std::size_t>(nesting.value("contours").toInt()));
            // The head cuts where the nesting placed the parts: the box of
            // the laser-on points covers the parts' box and leaves it only by
            // the lead-ins.
            const QJsonArray box = nesting.value("box").toArray();
            // The box is a flat list of lower x, lower y, upper x, upper y, hence k for the lower
            // and k + 2 for the upper bound of an axis.
            for (int k = 0; k < 2; ++k) {
                // The first two checks ask that the cut reaches the parts' box to within 0.5, the
                // last two that it goes at most 10 beyond. For a box from 20 to 200 the lowest cut
                // point must lie between 10 and 20.5 and the highest between 199.5 and 210.
                EXPECT_LE(cut.lower[k], box[k].toDouble() + 0.5) << k;
                EXPECT_GE(cut.upper[k], box[k + 2].toDouble() - 0.5) << k;
                EXPECT_GE(cut.lower[k], box[k].toDouble() - 10.0) << k;
                EXPECT_LE(cut.upper[k], box[k + 2].toDouble() + 10.0) << k;
            }
        }
    }
}

// The module gives all rows of the cutting material table the same name in turn and asks for the
// LST material, then empties the tables to provoke the refusals. The order matters, because the
// tables stay empty afterwards: "no mapping" runs with both of them empty, and its message shows
// that the mapping is needed before the material.
TEST_F(LstExportTest, MaterialsByCuttingMaterialNameAndRefusals)
{
    const auto fixtures = kelo::testing::fixturesRoot();
    if (fixtures.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QJsonObject values = run(
        QStringLiteral("materials"), { QString::fromStdString((fixtures / "generated/plate_200x100.step").string()) })
                                   .object();
    // The part before the slash comes from the sheet node, the one after it from the cutting node;
    // both must lead to the same material. The refusals are the texts of the errors the module
    // caught.
    const std::map<std::string, std::string> expected {
        { "1.4301", "1.4301/1.4301" },
        { "1.0038", "St37/St37" },
        { "AlMg3", "AlMg3/AlMg3" },
        // Any other name is cut as mild steel (with a warning).
        { "S235", "St37/St37" },
        { "no cutting material", "Assertion failure: Missing material id" },
        { "no mapping", "Assertion failure: Missing sheet cutting material id" },
        { "cutting node", "Assertion failure: Missing twoDimRep" },
    };
    // A key missing from the answer reads as an empty text and fails, as no expected text here is
    // empty.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(values.value(QString::fromStdString(key)).toString().toStdString(), value) << key;
    }
}

TEST_F(LstExportTest, ExportFilesAndLinksGoUnderCleanedNames)
{
    // A folder apart from the program's home, removed with what was written into it when the test
    // ends.
    QTemporaryDir dir;
    const QJsonObject values = run(QStringLiteral("files"), { dir.path() }).object();
    const std::string root = dir.path().toStdString();
    // The slash in the folder argument stays a separator and the missing folders are made, while
    // the colon in the file name "x:y" becomes an underscore.
    EXPECT_EQ(values.value("written").toString().toStdString(), root + "/a/b/x_y.txt");
    EXPECT_EQ(values.value("content").toString().toStdString(), "hello");
    // A file where the folder should be: no path.
    EXPECT_EQ(values.value("blocked").toString().toStdString(), "undefined");
    // The path given back has no extension; the module appends ".lnk" itself when it checks that
    // the link exists.
    EXPECT_EQ(values.value("link").toString().toStdString(), root + "/links/l_1");
    EXPECT_TRUE(values.value("linked").toBool());
    // An existing link is not replaced.
    EXPECT_EQ(values.value("again").toString().toStdString(), "undefined");
}

// One run answers for all entries. The module reads the settings before it writes any, so
// "defaults" shows those of a fresh home; "reread" follows a regular write, and "broken" a stored
// identifier that is a number, which leads back to the default values.
TEST_F(LstExportTest, ProposalTableSettingsAndNumberTexts)
{
    const QJsonObject values = run(QStringLiteral("constants"), {}).object();
    // In the process lists a "!" marks a proposal with a laser power warning, and an empty text
    // means that no process fits. The three digits after the material letters are the thickness in
    // tenths of a millimetre, rounded: 2.5 gives 025 and 25.05 gives 251. Number texts move to the
    // larger unit only above the limit, so 60 s and 1000 kg keep theirs while 90 s becomes 1.50
    // min and 1500 kg becomes 1.50 t. A time unit that is not known, as "d", gives an empty text.
    const std::map<std::string, QJsonValue> expected {
        { "rows", 17 },
        // Both O2 rows that reach 25.1 mm; at 25.1 mm none is left.
        { "St37 25.05 O2", "ST251MD0-O2B0-30-2 ST251MD0-O2S0-30-2!" },
        { "St37 25.1 O2", "" },
        { "St37 1 N2", "ST010MD0-N2H0-30-2! ST010MD0-N2S0-30-2 ST010MD4-N2S0-30-2! ST010MD5-N2S0-30-2!" },
        // Overlapping rows add their entries up.
        { "St37 10 N2",
            "ST100MD0-N2B0-30-2! ST100MD0-N2H0-30-2! ST100MD0-N2S0-30-2! ST100MD4-N2S0-30-2! "
            "ST100MD5-N2S0-30-2!" },
        { "St37 0.99 N2", "" },
        { "1.4301 2.5 N2", "SS025MD0-N2H0-30-2 SS025MD0-N2S0-30-2 SS025MD4-N2S0-30-2 SS025MD5-N2S0-30-2!" },
        { "1.4301 12 N2", "SS120MD0-N2B0-30-2! SS120MD0-N2H0-30-2 SS120MD0-N2S0-30-2" },
        { "1.4301 2 O2", "" },
        { "AlMg3 15 N2", "AL150MD0-N2B0-30-2! AL150MD0-N2S0-30-2" },
        { "AlMg3 0.5 O2", "" },
        { "gas Ar", "Assertion failure: Wrong gas string" },
        { "defaults",
            "{\"lttIdentifier\":\"\",\"measureSheet\":true,\"loadingSystem\":\"paletteChange\",\"evaporate\":\"none\","
            "\"measuringCorner\":\"lowerRight\",\"sheetMetalStop\":\"lowerRight\"}" },
        { "reread", "X/early" },
        { "broken", "/paletteChange" },
        { "90 s", "1.50 min" },
        { "30 s", "30.00 s" },
        { "7200 s min", "120.00 min" },
        { "7200 s", "2.00 h" },
        { "60 s", "60.00 s" },
        { "5 s d", "" },
        { "0.5 kg", "500.00 g" },
        // Numbers come with the default locale's group separator.
        { "1000 kg", "1,000.00 kg" },
        { "1500 kg", "1.50 t" },
        { "1 kg", "1,000.00 g" },
        { "12.345 mm", "12.35 mm" },
        { "12.345 mm 1", "12.3 mm" },
        { "100000 mm2", "100,000.00 mm²" },
        { "250000 mm2", "0.25 m²" },
        { "path", "/out/a_b_c.l_st" },
        { "path no extension", "/out/x_y" },
        // User texts shown in documents that render HTML.
        { "escaped", "&lt;b&gt;&quot;x&quot; &amp; &#39;y&#39;&lt;/b&gt;" },
        // The job card adds the minutes where the automatic unit is another.
        { "card 7200 s", "2.00 h (120.00 min)" },
        { "card 30 s", "30.00 s (0.50 min)" },
        { "card 90 s", "1.50 min" },
    };
    // Compared as JSON values, so the type counts too: the row count has to be a number, and an
    // entry expected to be empty must still be present, since a missing key is undefined and not
    // an empty text.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(values.value(QString::fromStdString(key)), value)
            << key << ": " << values.value(QString::fromStdString(key)).toVariant().toString().toStdString();
    }
}

} // namespace
} // namespace kelo::cli
