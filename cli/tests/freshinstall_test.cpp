// A fresh install calculates parts: a module run adds sheet models to an
// empty job with nothing in the script folder but the module itself, so every
// business rule the graph handler consults comes from the program's own
// modules on the default tables.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Per node, sorted: work-step type, process type and identifier, and the user
// data entries a calculation starts from.
const QByteArray jobModule
    = "import { computeActualManufacturingState } from 'qrc:/js/lib/manufacturing_state_util.js';\n"
      "import { computeResultingLevel } from 'qrc:/js/lib/manufacturing_state.js';\n"
      "import { checkGraphAxioms } from 'qrc:/js/lib/axioms.js';\n"
      "import { computeNodeProcessingState } from 'qrc:/js/lib/userdata_utils.js';\n"
      "import { minConstraintLevelMap, minReplyStateLevelMap } from 'qrc:/js/lib/min_manufacturing_state.js';\n"
      "const g = kelo.graph, node = kelo.node;\n"
      "function entry(data, key) {\n"
      "  var value = data[key];\n"
      "  if (value === undefined) { return key + '=-'; }\n"
      "  return key + '=' + (value && value.identifier !== undefined ? value.identifier : JSON.stringify(value));\n"
      "}\n"
      "function describe(v) {\n"
      "  var d = node.userData(v);\n"
      "  var keys = ['material', 'laserCuttingGas', 'testReportRequired', 'comment', 'attachments',\n"
      "    'bendLineEngravingMode', 'sheetFilterSheetIds', 'articleUserData'];\n"
      "  return [node.workStepType(v), node.processType(v), node.processId(v)]\n"
      "    .concat(keys.map(function (k) { return entry(d, k); })).join(' ');\n"
      "}\n"
      "function add(path) {\n"
      "  return kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } "
      "}]);\n"
      "}\n"
      "function sheets() {\n"
      "  return g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; }).map(function (v) {\n"
      "    var d = node.deducedData(v);\n"
      "    return 'sheet ' + g.targets(v).length + ' ' + d.sheetMaterial.identifier + ' ' + d.sheetCuttingProcessId\n"
      "      + ' ' + (d.laserSheetCuttingGas || {}).identifier + ' ' + d.targetsFitOnSheet;\n"
      "  }).join(', ');\n"
      "}\n"
      "// Two plates of one thickness share their sheet; the stored job comes back\n"
      "// through the import hooks with the same nodes and data.\n"
      "export function sharedSheet() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[0]); add(a[0]);\n"
      "  var before = sheets() + ' | ' + g.vertices().map(describe).sort().join(' | ');\n"
      "  checkGraphAxioms();\n"
      "  kelo.io.fs.writeFile(a[1], g.serialize());\n"
      "  kelo.graphManipulator.clear();\n"
      "  kelo.graphManipulator.add([{ type: 'documentGraph', content: { data: kelo.io.fs.readFile(a[1]), id: 'job' } "
      "}]);\n"
      "  var after = sheets() + ' | ' + g.vertices().map(describe).sort().join(' | ');\n"
      "  checkGraphAxioms();\n"
      "  return before === after ? before : before + ' <> ' + after;\n"
      "}\n"
      "export function manufacturingStates() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  return g.vertices().map(function (v) {\n"
      "    var state = computeActualManufacturingState(v, minReplyStateLevelMap, minConstraintLevelMap);\n"
      "    return node.workStepType(v) + ' ' + computeResultingLevel(state) + ' '\n"
      "      + state.map(function (e) { return e.type + ':' + e.level + ':' + e.message; }).join(',');\n"
      "  }).sort().join(' | ');\n"
      "}\n"
      "export function dieChoices() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  return g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetBending'; }).map(function (v) "
      "{\n"
      "    return node.dieChoiceMap(v).map(function (e) {\n"
      "      var c = e.bendDieChoice;\n"
      "      return e.bendDescriptor + ':' + c.type + ':' + c.upperDieGroupId + '/' + c.lowerDieGroupId + ':'\n"
      "        + c.thickness + ':' + c.baseClass.innerRadius.toFixed(3) + ':' + "
      "c.baseClass.roundDeduction.toFixed(3);\n"
      "    }).join(' ');\n"
      "  }).join(' | ');\n"
      "}\n"
      "// The flat outline of the cut part: its pieces, holes, area and extent.\n"
      "export function flatOutline() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetCutting'; })[0];\n"
      "  var rep = node.twoDimRep(cut), u = kelo.cam.util;\n"
      "  var iops = u.extractInnerOuterPolygons(rep), box = u.boundingBox2(rep);\n"
      "  var nesting;\n"
      "  try { u.extractNesting(rep); nesting = 'read'; } catch (e) { nesting = String(e); }\n"
      "  return iops.length + ' ' + iops[0].innerPolygons.length + ' ' + u.twoDimRepVolume(rep).toFixed(2) + ' '\n"
      "    + (box.upper.entries[0] - box.lower.entries[0]).toFixed(2) + 'x'\n"
      "    + (box.upper.entries[1] - box.lower.entries[1]).toFixed(2) + ' ' + u.extractOverlappingAreas(rep).length\n"
      "    + ' | ' + nesting;\n"
      "}\n"
      "// Every model added with a multiplicity; per sheet node the copies its\n"
      "// cutting nodes ask for and the copies its nestings place.\n"
      "export function nestedSheets() {\n"
      "  var args = kelo.sharedData.positionalArguments();\n"
      "  for (var i = 0; i < args.length; i += 2) {\n"
      "    var id = function (v) { return JSON.stringify(node.rootId(v)); };\n"
      "    var before = g.vertices().map(id);\n"
      "    add(args[i]);\n"
      "    var added = g.vertices().filter(function (v) { return before.indexOf(id(v)) < 0\n"
      "      && g.targets(v).length === 0; }).map(node.rootId);\n"
      "    added.forEach(function (root) {\n"
      "      kelo.graphManipulator.changeImportMultiplicity(node.vertexFromRootId(root), Number(args[i + 1]));\n"
      "    });\n"
      "  }\n"
      "  var n2 = kelo.cam.nest2;\n"
      "  return g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; }).map(function (v) {\n"
      "    var wanted = g.targets(v).reduce(function (s, t) { return s + node.multiplicity(t); }, 0);\n"
      "    var rep = node.twoDimRep(v);\n"
      "    if (rep === undefined) { return wanted + ' none'; }\n"
      "    var placed = n2.nestingDescriptors(rep).reduce(function (s, d) {\n"
      "      return s + n2.nesting(rep, d).length * n2.nestingMultiplicity(rep, d); }, 0);\n"
      "    return wanted + ' ' + placed;\n"
      "  }).sort().join(' | ');\n"
      "}\n"
      "// How far the cut plate is processed again when its user data change.\n"
      "export function processingStates() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  var cut = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetCutting'; })[0];\n"
      "  var key = kelo.util.toKey(cut), old = node.userData(cut);\n"
      "  function changed(entries) { return computeNodeProcessingState(key, old, Object.assign({}, old, entries)); }\n"
      "  var invalid;\n"
      "  try { computeNodeProcessingState('nokey', old, old); } catch (e) { invalid = String(e); }\n"
      "  return [changed({}), changed({ comment: 'x' }), changed({ comment: 'x', laserCuttingGas: { identifier: 'O2' } "
      "}),\n"
      "    changed({ material: { identifier: 'other' } }), changed({ comment: 5 }), changed({ unknownKey: 1 }),\n"
      "    changed({ laserCuttingGas: { identifier: 'N2', extra: 1 } }), invalid].join(' ');\n"
      "}\n"
      "// Per node: work step, process and, for a bending node, its bends and\n"
      "// how many of them only the neutral axis can make.\n"
      "export function processes() {\n"
      "  add(kelo.sharedData.positionalArguments()[0]);\n"
      "  return g.vertices().map(function (v) {\n"
      "    var t = node.workStepType(v), map = t === 'sheetBending' ? node.dieChoiceMap(v) : [];\n"
      "    var neutral = map.filter(function (e) { return e.bendDieChoice.type === 'neutralAxis'; }).length;\n"
      "    return t + ':' + node.processId(v) + (t === 'sheetBending' ? ':' + map.length + '/' + neutral : '');\n"
      "  }).sort().join(' ');\n"
      "}\n"
      "export function addPart() {\n"
      "  var path = kelo.sharedData.positionalArguments()[0];\n"
      "  var r = kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } "
      "}]);\n"
      "  checkGraphAxioms();\n"
      "  return r.map(function (x) { return x.status; }).join(',') + ' | '\n"
      "    + g.vertices().map(describe).sort().join(' | ');\n"
      "}\n";

const std::string articleUserData
    = "articleUserData={\"comment\":\"\",\"externalDrawingNumber\":\"\",\"externalPartNumber\":\"\","
      "\"externalRevisionNumber\":\"\",\"name\":\"\"}";
const std::string plateNode
    = "sheetCutting laserSheetCutting laserSheetCuttingId material=global-1.0038 laserCuttingGas=N2 "
      "testReportRequired=false comment=\"\" attachments=[] bendLineEngravingMode=\"none\" "
      "sheetFilterSheetIds=[] "
    + articleUserData;
const std::string sheetNode = "sheet sheet sheetId material=- laserCuttingGas=- testReportRequired=- comment=- "
                              "attachments=[] bendLineEngravingMode=- sheetFilterSheetIds=- "
    + articleUserData;

class FreshInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            GTEST_SKIP() << "fixtures not found (../shared/fixtures)";
        }
        kelocli.writeScript(QStringLiteral("job.js"), jobModule);
    }

    std::filesystem::path fixtures;
    Kelocli kelocli;
};

// The default tables offer die bending and laser cutting of mild steel cut
// with nitrogen; a bent part is cut as a flat of its own.
TEST_F(FreshInstallTest, SheetModelsGetTheirProcessAndInitialUserData)
{
    struct Case {
        const char* file;
        std::string expected;
    };
    const Case cases[] = {
        { "generated/plate_200x100.step", "success | " + sheetNode + " | " + plateNode },
        // The flat of a bent part is cut: its material is the bent part's.
        { "generated/L90.step",
            "success | " + sheetNode
                + " | sheetBending dieBending dieBendingId material=global-1.0038 laserCuttingGas=- "
                  "testReportRequired=false comment=\"\" attachments=[] bendLineEngravingMode=\"none\" "
                  "sheetFilterSheetIds=- "
                + articleUserData
                + " | sheetCutting laserSheetCutting laserSheetCuttingId material=- laserCuttingGas=N2 "
                  "testReportRequired=- comment=\"\" attachments=[] bendLineEngravingMode=\"none\" "
                  "sheetFilterSheetIds=[] articleUserData=-" },
        { "generated/tube_rect_60x40.step",
            "success | tube tube tubeId material=- laserCuttingGas=- testReportRequired=- comment=\"\" attachments=[] "
            "bendLineEngravingMode=- sheetFilterSheetIds=- "
                + articleUserData
                + " | tubeCutting tubeCutting tubeCuttingN2Id material=- laserCuttingGas=- testReportRequired=- "
                  "comment=\"\" attachments=[] bendLineEngravingMode=- sheetFilterSheetIds=- "
                + articleUserData },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QString::fromStdString((fixtures / c.file).string());
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("addPart"), path });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const auto document = QJsonDocument::fromJson(result.out);
        EXPECT_EQ(document.object().value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(document.object().value("return").toString().toStdString(), c.expected);
        const std::string err = result.err.toStdString();
        EXPECT_EQ(err.find("Script module not found"), std::string::npos) << err;
    }
}

TEST_F(FreshInstallTest, PlatesOfOneThicknessShareTheirSheetAndComeBackFromTheStoredJob)
{
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("sharedSheet"),
        path, kelocli.home() + QStringLiteral("/job.kelo") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const auto document = QJsonDocument::fromJson(result.out);
    EXPECT_EQ(document.object().value("type").toString(), QString("Success")) << result.out.toStdString();
    // The sheet's deduced data: material, cutting process, gas and fit.
    EXPECT_EQ(document.object().value("return").toString().toStdString(),
        "sheet 2 global-1.0038 laserSheetCuttingId N2 true | " + sheetNode + " | " + plateNode + " | " + plateNode);
    const std::string err = result.err.toStdString();
    EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
}

// What a fresh install reports on each node: the tube step passes, but the
// tube has no nesting yet (the hooks give it no bar length).
TEST_F(FreshInstallTest, NodesGetTheirManufacturingState)
{
    struct Case {
        const char* file;
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        { "generated/plate_200x100.step", "Success", "sheet info  | sheetCutting info " },
        { "generated/L90.step", "Success", "sheet info  | sheetBending info  | sheetCutting info " },
        // Two bends of the 0.8 mm cover have no die in the tables.
        { "step/sm_cover_t0p8.step", "Success",
            "sheet info  | sheetBending warning constraintNoBendDieAssigned:warning:No die assigned | sheetCutting "
            "info " },
        { "generated/tube_rect_60x40.step", "Success",
            "tube recoverableError constraintTubeNestingNotAvailable:recoverableError:Nesting failed | tubeCutting "
            "info " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QString::fromStdString((fixtures / c.file).string());
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("manufacturingStates"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString(c.type)) << result.out.toStdString();
        const auto text = answer.value(QString(c.type) == "Success" ? "return" : "error").toString().toStdString();
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(FreshInstallTest, BendsGetTheirDiesFromTheDefaultTables)
{
    const std::pair<const char*, const char*> cases[] = {
        // 2 mm: the 16 mm die; the table gives a sharp deduction of -4 at 90°.
        { "generated/L90.step", "0:database:Trumpf_OWR0.5/Trumpf_EVG16W30:2:2.560:-2.037" },
        { "generated/U90.step",
            "0:database:Trumpf_OWR0.5/Trumpf_EVG20W30:3:3.200:-3.148 "
            "1:database:Trumpf_OWR0.5/Trumpf_EVG20W30:3:3.200:-3.148" },
        { "generated/hat4.step",
            "0:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517 "
            "1:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517 "
            "2:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517 "
            "3:database:Trumpf_OWR2.0/Trumpf_EVG08W30:1.5:2.000:-1.517" },
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("dieChoices"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
        const std::string err = result.err.toStdString();
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    }
}

// 200 x 100 less ten holes of 5 to 12 mm; the part is no nesting, which
// extractNesting answers without an error.
TEST_F(FreshInstallTest, TheFlatOutlineIsReadableFromAModule)
{
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("flatOutline"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    EXPECT_EQ(answer.value("return").toString().toStdString(), "1 10 19420.43 200.00x100.00 0 | read");
}

// Sheet models added with multiplicities through the program's own hooks and
// tables: every sheet node's nestings place every copy its cutting nodes ask for.
TEST_F(FreshInstallTest, SheetNodesNestEveryCopyOfTheirParts)
{
    QStringList arguments { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("nestedSheets") };
    for (const auto& [file, count] : { std::pair { "generated/plate_200x100.step", 7 },
             std::pair { "generated/L90.step", 12 }, std::pair { "step/sm_hat_bracket_t2.step", 3 } }) {
        arguments << QString::fromStdString((fixtures / file).string()) << QString::number(count);
    }
    const RunResult result = kelocli.run(arguments);
    const auto answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    // The two 2 mm parts share one sheet node, the 1.5 mm plate has its own.
    EXPECT_EQ(answer.value("return").toString().toStdString(), "15 15 | 7 7");
}

// A changed comment needs nothing again, a changed gas new sources, a changed
// material the work step; a value of the wrong type counts as changed, and
// the gas is compared by its identifier only.
TEST_F(FreshInstallTest, ChangedUserDataSendTheNodeBackAsFarAsTheyMatter)
{
    const QString path = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
    const RunResult result
        = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
            QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("processingStates"), path });
    const auto answer = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
    EXPECT_EQ(answer.value("return").toString().toStdString(),
        "Finished Finished CreateSources UpdateWorkStep Finished Finished Finished "
        "Error: Vertex key invalid: \"nokey\"");
}

// Every model of the fixtures: sheet parts are cut or bent on a sheet of
// their own, tubes cut from a tube, the rest bought; every bend has its dies
// (on the 0.8 mm cover two bends have no die of the tables and keep the
// neutral axis). The front panel and the base tray, whose countersinks keep
// them from unfolding by themselves, are bought parts unless forced.
TEST_F(FreshInstallTest, EveryFixtureModelGetsItsProcessAndItsDies)
{
    const std::string flat = "sheet:sheetId sheetCutting:laserSheetCuttingId";
    const auto bent = [](const char* bends) {
        return std::string("sheet:sheetId sheetBending:dieBendingId:") + bends + " sheetCutting:laserSheetCuttingId";
    };
    const std::string bought = "userDefinedBase:externalPartId";
    const std::string tube = "tube:tubeId tubeCutting:tubeCuttingN2Id";
    const std::pair<const char*, std::string> cases[] = {
        { "step/plate_kb_switch_t1p5.step", flat },
        { "step/plate_kb_back_t2p5_tilted.step", bought },
        { "step/sm_base_tray_t2.step", bought },
        { "step/sm_center_bracket_t2.step", bent("16/0") },
        { "step/sm_cover_t0p8.step", bent("10/2") },
        { "step/sm_front_panel_t2.step", bought },
        { "step/sm_hat_bracket_t2.step", bent("4/0") },
        { "step/sm_lidar_support_t1p2.step", bent("5/0") },
        { "step/sm_side_panel_t0p8.step", bent("16/0") },
        { "step/sm_support_bracket_t1p2.step", bent("4/0") },
        { "step/sm_wheel_bracket_inner_t2.step", bent("5/0") },
        { "step/sm_wheel_bracket_outer_t2.step", bent("2/0") },
        { "step/tube_square_perforated_1to48.step", tube },
        { "generated/L120_thin.step", bent("1/0") },
        { "generated/L135.step", bent("1/0") },
        { "generated/L45.step", bent("1/0") },
        { "generated/L90.step", bent("1/0") },
        { "generated/U90.step", bent("2/0") },
        { "generated/Z90.step", bent("2/0") },
        { "generated/box_120x80.step", bent("4/0") },
        { "generated/hat4.step", bent("4/0") },
        { "generated/mixed4.step", bent("4/0") },
        { "generated/plate_200x100.step", flat },
        { "generated/tube_rect_60x40.step", tube },
        { "generated/tube_round_40.step", tube },
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const QString path = QString::fromStdString((fixtures / file).string());
        const RunResult result = kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("job.js"), QStringLiteral("--function"), QStringLiteral("processes"), path });
        const auto answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success")) << result.out.toStdString();
        EXPECT_EQ(answer.value("return").toString().toStdString(), expected);
        const std::string err = result.err.toStdString();
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
    }
}

} // namespace
} // namespace kelo::cli
