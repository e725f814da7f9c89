// The graph widget's actions through the whole backend: a fixture model
// opened into the graph by a module run, the action run on one of its nodes
// with the user's answers given by the test, and the graph or the written
// file read back.
#include "guimoduletest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace kelo::backend {
namespace {

using namespace kelo::api::ui;
using namespace kelo::backend::guitesting;

const char* const actionsModule = R"(
import { run as configure } from "qrc:/js/src/cli_configuration.js";
import { openFiles } from "qrc:/js/src/gui_io_filesystem.js";
import * as actions from "qrc:/js/src/gui_graph_widget_actions.js";
import { appendNodeWithProcessId } from "qrc:/js/lib/graph_manipulator.js";
import { getNodeUserDataEntry } from "qrc:/js/lib/userdata_utils.js";
function firstOfType(type) {
  return kelo.graph.vertices().filter(function (v) { return kelo.node.workStepType(v) === type; })[0];
}
// The node an action runs on: the first of a work step type, or a threading
// or packaging node appended behind the bent part (the cut part of a flat
// one).
function target(on) {
  if (on === "threading" || on === "packaging") {
    var part = firstOfType("sheetBending");
    return appendNodeWithProcessId(on === "threading" ? "userDefinedThreadingId" : "packagingId",
      part === undefined ? firstOfType("sheetCutting") : part);
  }
  return firstOfType(on);
}
function entry(name) { return function (v) { return getNodeUserDataEntry(name, v); }; }
var readers = {
  testReportRequired: entry("testReportRequired"),
  numThreads: entry("numThreads"),
  calcParams: function (v) {
    return { materialCostsPerPiece: getNodeUserDataEntry("materialCostsPerPiece", v),
      setupTime: getNodeUserDataEntry("setupTime", v), unitTimePerPiece: getNodeUserDataEntry("unitTimePerPiece", v),
      userDefinedScalePrices: getNodeUserDataEntry("userDefinedScalePrices", v) };
  },
  processId: function (v) { return kelo.node.processId(v); },
  workStepType: function (v) { return kelo.node.workStepType(v); },
  thickness: function (v) { return kelo.node.sheetThickness(v); },
  sourceProcesses: function (v) {
    return kelo.graph.sources(v).map(function (s) { return kelo.node.processId(s); }); },
  vertices: function () { return kelo.graph.vertices().length; },
  lstSettings: function () { return kelo.io.settings.read("gui_local_settings_lst_config_json"); },
};
// An action on one node, and what the reader gives before and after it.
export function widgetAction(path, name, on, reader) {
  configure();
  kelo.graphManipulator.clear();
  openFiles([path]);
  var vertex = target(on);
  if (vertex === undefined) { kelo.throwError("No node for " + on); }
  var rootId = kelo.node.rootId(vertex);
  var read = function () {
    var v = kelo.node.vertexFromRootId(rootId);
    var value = v === undefined ? undefined : readers[reader](v);
    return value === undefined ? null : value;
  };
  var before = read();
  var result = actions[name]([Number(kelo.util.toKey(rootId))]);
  return JSON.stringify({ result: result, before: before, after: read(),
    types: kelo.graph.vertices().map(function (v) { return kelo.node.workStepType(v); }) });
}
// The thickness of the model's flat part changed, then the test report
// requirement of the same node: each result, and the graph read back after
// each.
export function thicknessThenTestReport(path) {
  configure();
  kelo.graphManipulator.clear();
  openFiles([path]);
  var cut = kelo.graph.vertices().filter(function (v) {
    return kelo.node.workStepType(v) === "sheetCutting" && kelo.node.isInitial(v); })[0];
  if (cut === undefined) { kelo.throwError("No flat part"); }
  var rootId = kelo.node.rootId(cut);
  var key = [Number(kelo.util.toKey(rootId))];
  var state = function () {
    var v = kelo.node.vertexFromRootId(rootId);
    return { thickness: v === undefined ? null : kelo.node.sheetThickness(v),
      testReportRequired: v === undefined ? null : getNodeUserDataEntry("testReportRequired", v),
      types: kelo.graph.vertices().map(function (w) { return kelo.node.workStepType(w); }),
      arcs: kelo.graph.vertices().map(function (w) { return kelo.graph.targets(w).length; }) };
  };
  var before = state();
  var thickness = actions.editThickness(key);
  var afterThickness = state();
  var testReport = actions.editTestReport(key);
  return JSON.stringify({ before: before, thickness: thickness, afterThickness: afterThickness,
    testReport: testReport, afterTestReport: state() });
}
)";

class WidgetActionsTest : public GuiModuleTest {
protected:
    WidgetActionsTest()
        : GuiModuleTest(actionsModule)
    {
    }

    QJsonObject action(const char* part, const char* name, const char* on, const char* reader)
    {
        return json("widgetAction", { fixture(part), name, on, reader });
    }
};

QByteArray compact(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

WidgetResult calcParams(std::optional<double> materialCosts, std::optional<double> setupTime,
    std::optional<double> unitTime, std::vector<UserDefinedScalePrice> prices)
{
    WidgetResultContent<WidgetType::calcParamEditor> content;
    content.materialCostsPerPiece = materialCosts;
    content.setupTime = setupTime;
    content.unitTimePerPiece = unitTime;
    for (const auto& price : prices) {
        content.userDefinedScalePrices.push_back(price);
    }
    return result<WidgetType::calcParamEditor>(std::move(content));
}

// Each action changes what it names on the selected node, read back from the
// graph after the change; cancelled, it changes nothing and reports false.
TEST_F(WidgetActionsTest, ActionsChangeTheGraphOnlyWhenConfirmed)
{
    FAIL_WITHOUT_FIXTURES();
    struct Case {
        const char* action;
        const char* part;
        const char* on;
        const char* reader;
        WidgetResult answer;
        const char* before; // JSON text of the reader's value
        const char* after;
    };
    const char* bent = "sm_hat_bracket_t2.step";
    const std::vector<Case> cases {
        { "editTestReport", bent, "sheetBending", "testReportRequired", form({ { "testReportRequired", true } }),
            "false", "true" },
        { "editNumThreads", bent, "threading", "numThreads", form({ { "numThreads", 4 } }), "0", "4" },
        { "prependNodes", bent, "sheetBending", "sourceProcesses",
            form({ { "processId", "manualMechanicalDeburringId" } }), R"(["laserSheetCuttingId"])",
            R"(["manualMechanicalDeburringId"])" },
        { "editCalcParams", bent, "sheetBending", "calcParams",
            calcParams(3.5, 120., 7.25, { UserDefinedScalePrice { 10, 2.5 }, UserDefinedScalePrice { 100, 1.75 } }),
            R"({"userDefinedScalePrices":[]})",
            R"({"materialCostsPerPiece":3.5,"setupTime":120,"unitTimePerPiece":7.25,)"
            R"("userDefinedScalePrices":[{"price":2.5,"scaleValue":10},{"price":1.75,"scaleValue":100}]})" },
    };
    for (const Case& c : cases) {
        answerer.answers.clear();
        answerer.requests.clear();
        const QJsonObject cancelled = action(c.part, c.action, c.on, c.reader);
        EXPECT_EQ(cancelled.value("result"), QJsonValue(false)) << c.action << " cancelled";
        EXPECT_EQ(compact(cancelled.value("before")), QByteArray(c.before)) << c.action;
        EXPECT_EQ(compact(cancelled.value("after")), QByteArray(c.before)) << c.action << " cancelled";
        EXPECT_EQ(answerer.requests.size(), 1u) << c.action << ": one dialog";

        answerer.answers = { c.answer };
        const QJsonObject answered = action(c.part, c.action, c.on, c.reader);
        EXPECT_EQ(answered.value("result"), QJsonValue(true)) << c.action;
        EXPECT_EQ(compact(answered.value("after")), QByteArray(c.after)) << c.action;
        EXPECT_TRUE(answerer.answers.empty()) << c.action << ": one dialog";
    }
}

// The list offers the processes of the node's own kind of work step only: a
// process of another kind is no answer of the dialog, and the run ends with
// the dialog's error instead of in the graph change.
TEST_F(WidgetActionsTest, EditProcessOffersTheProcessesOfTheNodesKindOfWorkStep)
{
    FAIL_WITHOUT_FIXTURES();
    answerer.answers = { form({ { "processId", "packagingId" } }) };
    const QJsonObject kept = action("sm_hat_bracket_t2.step", "editProcess", "packaging", "processId");
    EXPECT_EQ(kept.value("result"), QJsonValue(true));
    EXPECT_EQ(kept.value("after"), QJsonValue("packagingId"));
    ASSERT_EQ(answerer.requests.size(), 1u);
    const auto* dialog = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[0]);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->rows.size(), 1u);
    const auto* list = std::get_if<FormWidgetConfigContent<FormWidgetType::dropDown>>(&dialog->rows[0].config);
    ASSERT_NE(list, nullptr);
    std::vector<QString> ids;
    for (const auto& entry : list->entries) {
        ids.push_back(entry.id);
    }
    EXPECT_EQ(ids, std::vector<QString> { "packagingId" });
    EXPECT_EQ(list->initialValue, QString("packagingId"));

    answerer.answers = { form({ { "processId", "transportId" } }) };
    const kelo::ScriptResult refused
        = run("widgetAction", { fixture("sm_hat_bracket_t2.step"), "editProcess", "packaging", "processId" });
    EXPECT_EQ(refused.type, kelo::ScriptResult::Type::Error);
    EXPECT_TRUE(refused.error.contains("Return value invalid")) << refused.error.toStdString();
}

// The thickness changes on a flat part taken from a 3D model; a bent part's
// or a tube's thickness follows from its model, and the edit is refused
// there: the action reports false and the thickness stays.
TEST_F(WidgetActionsTest, EditThicknessReportsWhetherTheThicknessChanged)
{
    FAIL_WITHOUT_FIXTURES();
    struct Case {
        const char* part;
        const char* on;
        double before;
        bool changed;
    };
    for (const Case& c : { Case { "plate_kb_switch_t1p5.step", "sheetCutting", 1.5, true },
             Case { "sm_hat_bracket_t2.step", "sheetBending", 2., false },
             Case { "sm_hat_bracket_t2.step", "sheetCutting", 2., false },
             Case { "tube_square_perforated_1to48.step", "tubeCutting", 0.056, false } }) {
        answerer.answers = { form({ { "thickness", 3. } }) };
        const QJsonObject edited = action(c.part, "editThickness", c.on, "thickness");
        EXPECT_EQ(edited.value("result"), QJsonValue(c.changed)) << c.part << " " << c.on;
        EXPECT_DOUBLE_EQ(edited.value("before").toDouble(), c.before) << c.part << " " << c.on;
        EXPECT_DOUBLE_EQ(edited.value("after").toDouble(), c.changed ? 3. : c.before) << c.part << " " << c.on;
        EXPECT_TRUE(answerer.answers.empty()) << c.part << " " << c.on;
    }
    const QJsonObject cancelled = action("plate_kb_switch_t1p5.step", "editThickness", "sheetCutting", "thickness");
    EXPECT_EQ(cancelled.value("result"), QJsonValue(false));
    EXPECT_DOUBLE_EQ(cancelled.value("after").toDouble(), 1.5);
}

// The plate of a nested assembly lists its occurrences as individual sources
// of the assembly: rebuilt from its drawing at another thickness it would no
// longer have the input assembly they stem from, and that graph would refuse
// every later change. The change is refused and the graph stays as it was, so
// the next change of the job still goes through.
TEST_F(WidgetActionsTest, RefusedThicknessChangeLeavesTheGraphUsable)
{
    FAIL_WITHOUT_FIXTURES();
    answerer.answers = { form({ { "thickness", 12. } }), form({ { "testReportRequired", true } }) };
    const QJsonObject r = json("thicknessThenTestReport", { fixture("asm_as1_nested.step") });
    const QJsonObject before = r.value("before").toObject();
    ASSERT_GT(before.value("thickness").toDouble(), 0.);
    EXPECT_NE(before.value("thickness").toDouble(), 12.);
    EXPECT_EQ(r.value("thickness"), QJsonValue(false));
    EXPECT_EQ(r.value("afterThickness").toObject(), before) << "the graph stays as it was";
    EXPECT_EQ(r.value("testReport"), QJsonValue(true)) << "a later change still goes through";
    const QJsonObject after = r.value("afterTestReport").toObject();
    EXPECT_EQ(after.value("testReportRequired"), QJsonValue(true));
    EXPECT_EQ(after.value("thickness"), before.value("thickness"));
    EXPECT_TRUE(answerer.answers.empty());
}

// A user-defined step takes another process of its kind: the process is
// changed on the node, read back after the graph has been processed again,
// behind a bent part as behind a flat one.
TEST_F(WidgetActionsTest, EditProcessChangesTheProcessOfAUserDefinedStep)
{
    FAIL_WITHOUT_FIXTURES();
    for (const char* part : { "plate_kb_switch_t1p5.step", "sm_hat_bracket_t2.step" }) {
        answerer.answers = { form({ { "processId", "userDefinedCountersinkingId" } }) };
        const kelo::ScriptResult r = run("widgetAction", { fixture(part), "editProcess", "threading", "processId" });
        EXPECT_EQ(r.type, kelo::ScriptResult::Type::Success) << part << ": " << r.error.toStdString();
        const QJsonObject changed = QJsonDocument::fromJson(r.returnValue.toString().toUtf8()).object();
        EXPECT_EQ(changed.value("before").toString().toStdString(), "userDefinedThreadingId") << part;
        EXPECT_EQ(changed.value("result"), QJsonValue(true)) << part;
        EXPECT_EQ(changed.value("after").toString().toStdString(), "userDefinedCountersinkingId") << part;
        EXPECT_TRUE(changed.value("types").toArray().contains(QJsonValue("userDefined"))) << part;
        EXPECT_TRUE(answerer.answers.empty()) << part;
    }
}

// A part that was not taken for sheet metal becomes a flat sheet part,
// without a dialog; a part that cannot be one is refused and stays as it was.
TEST_F(WidgetActionsTest, ForceSheetNodeMakesASheetPartOrRefuses)
{
    FAIL_WITHOUT_FIXTURES();
    const QJsonObject forced
        = action("plate_kb_back_t2p5_tilted.step", "forceSheetNode", "userDefinedBase", "processId");
    EXPECT_EQ(forced.value("result"), QJsonValue(true));
    EXPECT_EQ(forced.value("after"), QJsonValue("laserSheetCuttingId"));
    EXPECT_TRUE(forced.value("types").toArray().contains(QJsonValue("sheetCutting")))
        << QJsonDocument(forced.value("types").toArray()).toJson(QJsonDocument::Compact).toStdString();

    const QJsonObject refused
        = action("ns_thermoformed_cover_t3.step", "forceSheetNode", "userDefinedBase", "workStepType");
    EXPECT_EQ(refused.value("result"), QJsonValue(false));
    EXPECT_EQ(refused.value("after"), QJsonValue("userDefinedBase"));
    EXPECT_TRUE(answerer.requests.empty());
}

// The flat part's outlines as tab-indented JSON in the chosen file; no file
// chosen, nothing is written.
TEST_F(WidgetActionsTest, DumpIopWritesTheOutlinesIntoTheChosenFile)
{
    FAIL_WITHOUT_FIXTURES();
    const QString path = out("outlines.json");
    EXPECT_EQ(
        action("plate_kb_switch_t1p5.step", "dumpIop", "sheetCutting", "vertices").value("result"), QJsonValue(false));
    EXPECT_FALSE(QFile::exists(path));

    answerer.answers = { paths({ path }) };
    EXPECT_EQ(
        action("plate_kb_switch_t1p5.step", "dumpIop", "sheetCutting", "vertices").value("result"), QJsonValue(true));
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.contains("\n\t")) << "tab indentation";
    const QJsonArray iops = QJsonDocument::fromJson(text).array();
    ASSERT_EQ(iops.size(), 1);
    const QJsonObject iop = iops[0].toObject();
    EXPECT_FALSE(iop.value("outerPolygon").toArray().isEmpty());
    // The switch plate has many cut-outs.
    EXPECT_GT(iop.value("innerPolygons").toArray().size(), 10);
}

// The machine program of the sheet under the identifier the user gives, which
// is kept for the next time; cancelled at either dialog, nothing is written.
TEST_F(WidgetActionsTest, ExportLstWritesTheProgramAndKeepsTheIdentifier)
{
    FAIL_WITHOUT_FIXTURES();
    const QString path = out("sheet.lst");
    const QString identifier = QStringLiteral("ST015MD4-O2S0-30-2");
    for (const auto& answers : { std::deque<std::optional<WidgetResult>> {},
             std::deque<std::optional<WidgetResult>> { form({ { "lttIdentifier", identifier } }) } }) {
        answerer.answers = answers;
        const QJsonObject cancelled = action("plate_kb_switch_t1p5.step", "exportLst", "sheet", "lstSettings");
        EXPECT_EQ(cancelled.value("result"), QJsonValue(false));
        EXPECT_EQ(cancelled.value("after"), QJsonValue()) << "no settings written";
        EXPECT_FALSE(QFile::exists(path));
    }

    answerer.requests.clear();
    answerer.answers = { form({ { "lttIdentifier", identifier } }), paths({ path }) };
    const QJsonObject written = action("plate_kb_switch_t1p5.step", "exportLst", "sheet", "lstSettings");
    EXPECT_EQ(written.value("result"), QJsonValue(true));
    const QByteArray program = readAll(path);
    EXPECT_FALSE(program.isEmpty());
    EXPECT_TRUE(program.contains(identifier.toLatin1())) << program.left(400).toStdString();
    const QJsonObject kept = QJsonDocument::fromJson(written.value("after").toString().toUtf8()).object();
    EXPECT_EQ(kept.value("lttIdentifier"), QJsonValue(identifier));

    // The next export offers the kept identifier.
    answerer.requests.clear();
    action("plate_kb_switch_t1p5.step", "exportLst", "sheet", "lstSettings");
    ASSERT_EQ(answerer.requests.size(), 1u);
    const auto* dialog = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[0]);
    ASSERT_NE(dialog, nullptr);
    const auto* line = std::get_if<FormWidgetConfigContent<FormWidgetType::lineEdit>>(&dialog->rows.at(0).config);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->initialValue, identifier);
}

// An answer of the wrong form ends the run with the dialog's error, before
// anything is changed or written.
TEST_F(WidgetActionsTest, MalformedAnswersEndTheRunWithTheDialogsError)
{
    FAIL_WITHOUT_FIXTURES();
    struct Case {
        const char* action;
        const char* on;
        WidgetResult answer;
        const char* error;
    };
    const std::vector<Case> cases {
        { "editTestReport", "sheetBending", accepted(true), "Return value invalid" },
        { "editTestReport", "sheetBending", form({ { "testReportRequired", "yes" } }), "Return value invalid" },
        { "editNumThreads", "threading", form({ { "numThreads", -2 } }), "Return value invalid" },
        { "editNumThreads", "threading", form({ { "numThreads", 1.5 } }), "Return value invalid" },
        { "prependNodes", "sheetBending", form({ { "processId", "noSuchProcessId" } }), "Return value invalid" },
        { "editCalcParams", "sheetBending", form({ { "setupTime", 5 } }), "Dialog result invalid" },
        { "dumpIop", "sheetCutting", form({}), "Dialog result invalid" },
    };
    for (const Case& c : cases) {
        answerer.answers = { c.answer };
        const kelo::ScriptResult r
            = run("widgetAction", { fixture("sm_hat_bracket_t2.step"), c.action, c.on, "vertices" });
        EXPECT_EQ(r.type, kelo::ScriptResult::Type::Error) << c.action;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << c.action << ": " << r.error.toStdString();
    }
}

} // namespace
} // namespace kelo::backend
