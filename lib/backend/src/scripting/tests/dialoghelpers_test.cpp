// The dialog helpers of the interactive modules, each run from a module
// through the user input requests, with the answer a test receiver gives:
// answered, cancelled, and answered by a dialog of another kind.
#include "scriptenginetesting.h"
#include "widgetanswers.h"

#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/base/geometryentity/geometryentity.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/dialoganswerer.h>
#include <kelo/testing/isolatedenvironment.h>

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using namespace kelo::api::ui;

namespace {

// Every request gets the answer the test set.
using Answerer = kelo::testing::DialogAnswerer<WidgetConfig, WidgetResult>;

// The fixture writes this JavaScript to a file, and each run names one of its exports as the
// function to call. The export call looks its argument up in calls, so a new helper needs an entry
// there before a test row can use it. JSON.stringify gives no text for undefined, which is why
// call spells that case out as a word and the tests can compare plain strings. A closing
// parenthesis followed directly by a double quote would end the literal early.
const char* const helperModule = R"(
import * as g from "qrc:/js/lib/gui_utils.js";
import * as f from "qrc:/js/lib/gui_form_widget.js";
import { openFiles } from "qrc:/js/src/gui_io_filesystem.js";
var P = function (x, y) { return { entries: [x, y] }; };
var L = function (a, b, c, d) { return { type: "line", content: { from: P(a, b), to: P(c, d) } }; };
function block() {
  var rect = [L(0, 0, 10, 0), L(10, 0, 10, 20), L(10, 20, 0, 20), L(0, 20, 0, 0)];
  return kelo.geo.assembly.fromIop(kelo.geo.util.createIop(rect), 2, "block");
}
var rows = [f.createCheckBoxRow("c", "C", true), f.createSpinBoxRow({ key: "s", name: "S", min: 0, max: 9,
  decimals: 0, initialValue: 2 })];
export var calls = {
  showFormWidget: function () { return g.showFormWidget(rows); },
  askQuestion: function () { return g.askQuestion("t", "q"); },
  showInfo: function () { return g.showInfo("t", "i"); },
  showWarning: function () { return g.showWarning("t", "w"); },
  showError: function () { return g.showError("t", "e"); },
  getOpenFilePath: function () { return g.getOpenFilePath("t", "/tmp", "*.step"); },
  getOpenFilePaths: function () { return g.getOpenFilePaths("t", "/tmp", "*.step"); },
  getSaveFilePath: function () { return g.getSaveFilePath("t", "/tmp", "*.csv"); },
  getDirectoryPath: function () { return g.getDirectoryPath("t", "/tmp"); },
  showCalcParamEditor: function () { return g.showCalcParamEditor({ setupTime: 3, userDefinedScalePrices: [] }); },
  showGeometryColorSelector: function () { return g.showGeometryColorSelector(block(), { edge: true, face: true },
    rows, "color", []); },
  showFaceColorEditor: function () { return g.showFaceColorEditor(block(), rows, "color", []); },
  showAssemblyView: function () { return g.showAssemblyView(block()); },
};
export function call(name) {
  var value = calls[name]();
  return value === undefined ? "undefined" : JSON.stringify(value);
}
export function thickness(drawing) {
  g.showLayeredImportDialog("t", { layers: [], layeredPaths: [], layerToLayeredPathDescriptors: [] }, "n", "m",
    drawing === 0 ? undefined : drawing);
}
// A GEO drawing that carries its sheet thickness, opened as the edition opens files.
export function openDrawing(path, drawing) {
  var u = kelo.geo.util;
  var scene = u.createScene({ material: "", thickness: drawing, identifier: "", comment: "", globalMaterial: "" });
  var rect = [L(0, 0, 10, 0), L(10, 0, 10, 20), L(10, 20, 0, 20), L(0, 20, 0, 0)];
  scene = u.addInnerOuterPolygonsToScene(scene, [u.createIop(rect)], {});
  if (!kelo.io.fs.writeFile(path, u.renderScene(scene, "geo", {}))) {
    throw new Error("cannot write " + path);
  }
  return openFiles([path]).success;
}
export function dropDown(index) {
  var row = f.createDropDownRow({ key: "d", name: "D", values: ["a", "b", "c"], toId: function (v) { return v; },
    toName: function (v) { return v.toUpperCase(); }, computeInitialValueIndex: function () { return index; } });
  return row.config.content.initialValue;
}
export function tableRow(id) {
  return g.extractTableDropDownResult([{ identifier: "x" }, { identifier: "y" }], id).identifier;
}
export function materialText(description) {
  return g.sheetMaterialToString({ identifier: "1.4301", name: "Steel", description: description });
}
)";

using kelo::testing::accepted;
using kelo::testing::form;
using kelo::testing::paths;
using kelo::testing::result;

// The setup time of 7 differs from the 3 the module passes in, so a 7 in the result proves that
// the answer came through and not the input. The same value also serves as the answer of a wrong
// kind for showError.
WidgetResult calcParams()
{
    WidgetResultContent<WidgetType::calcParamEditor> content;
    content.setupTime = 7;
    return result<WidgetType::calcParamEditor>(std::move(content));
}

// One face of the block in green.
WidgetResult colorSelection()
{
    kelo::GeometryEntity face;
    // The 1 reappears as the descriptor's value in greenFace below, so the two must change
    // together. The assembly path stays at its default and is expected as an empty index list.
    face.descriptor = nkgeo::d3::FaceDescriptor(1);
    WidgetResultContent<WidgetType::geometryColorSelector> content;
    // One selection entry pairs a list of entities with the data set on them; the expected JSON
    // shows them as entities and data.
    content.selection.push_back({ { face }, QVariantMap { { "color", "#00ff00" } } });
    return result<WidgetType::geometryColorSelector>(std::move(content));
}

// Compared as text with the module's JSON.stringify output, so spacing and key order count: the
// keys stand in alphabetical order at each level.
const char* const greenFace
    = R"([{"data":{"color":"#00ff00"},"entities":[{"assemblyPath":{"indices":[]},"descriptor":{"content":{"value":1},"type":"face"}}]}])";

// GoogleTest builds a new fixture for each test, so requests, answers and a thickness entered in
// one test's engine start afresh in the next. Within one test they carry over from run to run.
class DialogHelpersTest : public ::testing::Test {
protected:
    // The checks are EXPECT ones because GoogleTest's ASSERT macros return from the function,
    // which a constructor does not allow. A failure here is reported and the test body still runs.
    DialogHelpersTest()
    {
        EXPECT_TRUE(answerer.listen(&engine, &MainScriptEngine::userInputRequest));
        // The local file object closes at the end of the constructor, which flushes the text to
        // disk before the first run reads the module.
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(helperModule);
    }

    QString path() const { return dir.filePath(QStringLiteral("helpers.js")); }

    // Arguments reach the exported function in list order, so { "askQuestion" } with the function
    // call becomes call("askQuestion").
    ScriptResult run(const QString& function, const QVariantList& arguments)
    {
        return engine.runScriptModule(QStringLiteral("t"), path(), function, arguments);
    }

    // Members are destroyed in reverse order: the answerer goes before the engine it listens to,
    // the engine before the folder holding its module, and the environment last. Keep this order
    // when adding members.
    kelo::testing::IsolatedEnvironment environment;
    QTemporaryDir dir;
    MainScriptEngine engine { false, false, {}, std::nullopt };
    Answerer answerer;
};

struct Case {
    // A key of calls in the helper module.
    const char* helper;
    // Empty stands for a dialog the user cancelled.
    std::optional<WidgetResult> answer;
    // The helper's value as JSON text, or the start of the run's error.
    std::string expected;
    // Chooses how expected is used: compared whole with the returned text when false, searched for
    // in the error when true.
    bool fails = false;
};

TEST_F(DialogHelpersTest, EveryHelperGivesItsValueForAnsweredCancelledAndMalformedAnswers)
{
    // The word that call returns for a helper without a value, not an undefined script value.
    const std::string undefined = "undefined";
    // Cancelling does not look the same everywhere: askQuestion gives false, getOpenFilePaths an
    // empty list, the others undefined. An empty path list counts as cancelled for
    // getOpenFilePath, while two paths are an error there. The form answers false and 4 against
    // initial values of true and 2, so defaults cannot pass for the answer.
    const std::vector<Case> cases {
        { "showFormWidget", form({ { "c", false }, { "s", 4 } }), R"({"c":false,"s":4})" },
        { "showFormWidget", std::nullopt, undefined },
        { "showFormWidget", accepted(true), "Return value invalid", true },
        { "askQuestion", accepted(true), "true" },
        { "askQuestion", accepted(false), "false" },
        { "askQuestion", std::nullopt, "false" },
        { "askQuestion", paths({ "/x" }), "Value invalid", true },
        { "showInfo", accepted(true), undefined },
        { "showInfo", form({}), "Value invalid", true },
        { "showWarning", std::nullopt, undefined },
        { "showWarning", paths({}), "Value invalid", true },
        { "showError", accepted(false), undefined },
        { "showError", calcParams(), "Value invalid", true },
        { "getOpenFilePath", paths({ "/in/a.step" }), R"("/in/a.step")" },
        { "getOpenFilePath", paths({}), undefined },
        { "getOpenFilePath", std::nullopt, undefined },
        { "getOpenFilePath", paths({ "/a", "/b" }), "Dialog result invalid", true },
        { "getOpenFilePath", accepted(true), "Dialog result invalid", true },
        { "getOpenFilePaths", paths({ "/a", "/b" }), R"(["/a","/b"])" },
        { "getOpenFilePaths", std::nullopt, "[]" },
        { "getOpenFilePaths", form({}), "Dialog result invalid", true },
        { "getSaveFilePath", paths({ "/out/a.csv" }), R"("/out/a.csv")" },
        { "getSaveFilePath", std::nullopt, undefined },
        { "getSaveFilePath", accepted(false), "Dialog result invalid", true },
        { "getDirectoryPath", paths({ "/out" }), R"("/out")" },
        { "getDirectoryPath", std::nullopt, undefined },
        { "getDirectoryPath", form({}), "Dialog result invalid", true },
        { "showCalcParamEditor", calcParams(), R"({"setupTime":7,"userDefinedScalePrices":[]})" },
        { "showCalcParamEditor", std::nullopt, undefined },
        { "showCalcParamEditor", accepted(true), "Dialog result invalid", true },
        { "showGeometryColorSelector", colorSelection(), greenFace },
        { "showGeometryColorSelector", std::nullopt, undefined },
        { "showGeometryColorSelector", paths({}), "Dialog result invalid", true },
        { "showFaceColorEditor", colorSelection(), greenFace },
        { "showFaceColorEditor", std::nullopt, undefined },
        { "showFaceColorEditor", accepted(true), "Dialog result invalid", true },
        { "showAssemblyView", std::nullopt, undefined },
    };
    for (const Case& c : cases) {
        answerer.otherwise = c.answer;
        // Requests pile up over the whole table because the rows share one answerer, so the check
        // is on growth: the third row must take the count from 2 to 3.
        const std::size_t before = answerer.requests.size();
        const ScriptResult r = run(QStringLiteral("call"), { QString::fromLatin1(c.helper) });
        EXPECT_EQ(answerer.requests.size(), before + 1) << c.helper << ": one request per helper";
        if (c.fails) {
            EXPECT_EQ(r.type, ScriptResult::Type::Error) << c.helper << " " << c.expected;
            // The search is case-sensitive, so "Value invalid" does not match an error that says
            // "Return value invalid".
            EXPECT_NE(r.error.indexOf(QString::fromStdString(c.expected)), -1)
                << c.helper << ": " << r.error.toStdString();
        } else {
            // A run that fails here stops the whole table, whereas the EXPECT checks let the
            // remaining rows go on.
            ASSERT_EQ(r.type, ScriptResult::Type::Success) << c.helper << ": " << r.error.toStdString();
            EXPECT_EQ(r.returnValue.toString().toStdString(), c.expected) << c.helper;
        }
    }
}

// What each helper asks for: the dialog kind and the parts the user sees.
TEST_F(DialogHelpersTest, RequestsCarryTheDialogTheHelperAsksFor)
{
    // The order of these four runs fixes the indices 0 to 3 used below.
    ASSERT_EQ(run("call", { "askQuestion" }).type, ScriptResult::Type::Success);
    ASSERT_EQ(run("call", { "getDirectoryPath" }).type, ScriptResult::Type::Success);
    ASSERT_EQ(run("call", { "showFaceColorEditor" }).type, ScriptResult::Type::Success);
    ASSERT_EQ(run("call", { "showFormWidget" }).type, ScriptResult::Type::Success);
    // Stops the test before the indexing below could go past the end.
    ASSERT_EQ(answerer.requests.size(), 4u);
    // get_if gives null when the request holds another kind of dialog, so a wrong kind fails the
    // next check instead of throwing.
    const auto* box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, MessageBoxType::question);
    EXPECT_EQ(box->text, QString("q"));
    const auto* dialog = std::get_if<WidgetConfigContent<WidgetType::fileDialog>>(&answerer.requests[1]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->type, FileDialogType::directory);
    EXPECT_EQ(dialog->defaultPath, QString("/tmp"));
    const auto* faces = std::get_if<WidgetConfigContent<WidgetType::geometryColorSelector>>(&answerer.requests[2]);
    ASSERT_NE(faces, nullptr);
    // The key is the third argument the module passes to showFaceColorEditor.
    EXPECT_EQ(faces->content.value("colorDataKey").toString(), QString("color"));
    const auto* formConfig = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[3]);
    ASSERT_NE(formConfig, nullptr);
    ASSERT_EQ(formConfig->rows.size(), 2u);
    // Rows keep the order of the module's array, the check box before the spin box.
    EXPECT_EQ(formConfig->rows[0].key, QString("c"));
    EXPECT_EQ(formConfig->rows[1].key, QString("s"));
}

// The drawing's own thickness wins; otherwise the last one entered, first 1.
TEST_F(DialogHelpersTest, LayeredImportOffersTheDrawingsOrTheLastThickness)
{
    // Runs the import with a cancelled dialog and reads the thickness from the request itself, so
    // asking does not enter a new one. The -1 for another kind of dialog equals none of the
    // expected values.
    const auto offered = [&](double drawing) {
        answerer.otherwise.reset();
        const ScriptResult r = run("thickness", { drawing });
        EXPECT_EQ(r.type, ScriptResult::Type::Success) << r.error.toStdString();
        const auto* dialog
            = std::get_if<WidgetConfigContent<WidgetType::layeredImportDialog>>(&answerer.requests.back());
        return dialog == nullptr ? -1.0 : dialog->content.value("thickness").toDouble();
    };
    // The module turns 0 into undefined, meaning the drawing gives no thickness.
    EXPECT_EQ(offered(0), 1.0);
    EXPECT_EQ(offered(2.5), 2.5);
    kelo::api::ui::WidgetResultContent<WidgetType::layeredImportDialog> entered;
    entered.thickness = 4;
    answerer.otherwise = result<WidgetType::layeredImportDialog>(entered);
    // Run directly, since offered would clear the answer and the 4 would never be entered.
    EXPECT_EQ(run("thickness", { 0 }).type, ScriptResult::Type::Success);
    // The fallback is now 4 and not the 2.5 offered before, because that dialog was cancelled.
    EXPECT_EQ(offered(0), 4.0);
    EXPECT_EQ(offered(3), 3.0);
}

// Opening a drawing offers the thickness the drawing gives; one that gives
// none offers the thickness entered last.
TEST_F(DialogHelpersTest, OpeningADrawingOffersTheThicknessItCarries)
{
    const auto offered = [&](double drawing) {
        answerer.otherwise.reset();
        // The thickness is part of the file name, giving part2.5.geo and part0.geo, so the
        // drawings do not overwrite each other.
        const ScriptResult r = run("openDrawing", { dir.filePath(QStringLiteral("part%1.geo").arg(drawing)), drawing });
        EXPECT_EQ(r.type, ScriptResult::Type::Success) << r.error.toStdString();
        EXPECT_FALSE(r.returnValue.toBool()) << "a cancelled dialog adds nothing";
        const auto* dialog = answerer.requests.empty()
            ? nullptr
            : std::get_if<WidgetConfigContent<WidgetType::layeredImportDialog>>(&answerer.requests.back());
        return dialog == nullptr ? -1.0 : dialog->content.value("thickness").toDouble();
    };
    kelo::api::ui::WidgetResultContent<WidgetType::layeredImportDialog> entered;
    entered.thickness = 4;
    answerer.otherwise = result<WidgetType::layeredImportDialog>(entered);
    // Enters 4 through the plain dialog helper first; the last check relies on opening a drawing
    // sharing that remembered value.
    ASSERT_EQ(run("thickness", { 0 }).type, ScriptResult::Type::Success);
    EXPECT_EQ(offered(2.5), 2.5);
    // A thickness of 0 written into the drawing counts as none. The 2.5 before it was offered but
    // cancelled, so 4 is still the last one entered.
    EXPECT_EQ(offered(0), 4.0);
}

TEST_F(DialogHelpersTest, FormRowsAndTableResults)
{
    // An index outside the three values is clamped to the nearest end: -3 gives the first, 7 the
    // last. The expected texts are lower case because the row's initial value is the id, not the
    // upper-case name.
    const std::vector<std::pair<int, const char*>> indices { { -3, "a" }, { 0, "a" }, { 1, "b" }, { 2, "c" },
        { 7, "c" } };
    for (const auto& [index, id] : indices) {
        EXPECT_EQ(run("dropDown", { index }).returnValue.toString(), QString(id)) << index;
    }
    EXPECT_EQ(run("tableRow", { "y" }).returnValue.toString(), QString("y"));
    // An id without a matching row raises an error instead of returning undefined.
    const ScriptResult missing = run("tableRow", { "z" });
    EXPECT_EQ(missing.type, ScriptResult::Type::Error);
    EXPECT_NE(
        missing.error.indexOf("Assertion failure: Result's id \"z\" does not match any row in submitted table"), -1)
        << missing.error.toStdString();
    // An empty description drops the colon as well; otherwise the text follows the colon without a
    // space.
    EXPECT_EQ(run("materialText", { "" }).returnValue.toString(), QString("Steel (id: 1.4301)"));
    EXPECT_EQ(run("materialText", { "rolled" }).returnValue.toString(), QString("Steel (id: 1.4301):rolled"));
}

} // namespace
