// The interactive edition's exports through the whole backend: a fixture
// model opened into the graph by a module run, the user's answers given by
// the test in the order the dialogs come, and the files read back.
#include "guimoduletest.h"

#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/base/geometryentity/geometryentity.h>
#include <kelo/testing/timefactor.h>
#include <nkcore/nkenum/nkenum.h>
#include <nkgeo/d2/scene.h>
#include <nkqtbase/future.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelo::backend {
namespace {

using namespace kelo::api::ui;

using namespace kelo::backend::guitesting;

// Drives the interactive edition's exports, graph actions and service outputs from script, and
// checks what they leave behind. A test queues dialog results in the answerer, runs an exported
// function of this module by name, and compares the returned text, the recorded dialogs, the graph
// records or the files on disk. The exported functions clear the graph and open the fixture first,
// so one run does not build on another. The exception is readNode, which looks at the graph as the
// preceding run left it and so must follow directly on that run.
const char* const exportModule = R"(
import { run as configure } from "qrc:/js/src/cli_configuration.js";
import { openFiles } from "qrc:/js/src/gui_io_filesystem.js";
import { runGuiExport } from "qrc:/js/src/gui_export.js";
import { createQuotation } from "qrc:/js/src/gui_export_quotation.js";
import { getTable, setExternalTable } from "qrc:/js/lib/table_utils.js";
import { appendNodeWithProcessId, changeProjectName } from "qrc:/js/lib/graph_manipulator.js";
import { tubeProfileForVertex } from "qrc:/js/lib/node_utils.js";
import * as services from "qrc:/js/opt/http_service/gui_export.js";
import { computeGraphRepresentation } from "qrc:/js/src/gui_graph_representation.js";
import * as actions from "qrc:/js/src/gui_graph_widget_actions.js";
import { getNodeUserDataEntry } from "qrc:/js/lib/userdata_utils.js";
import { getArticleSignatureVertex } from "qrc:/js/lib/workstep_util.js";
var readers = {
  comment: function (v) { return getNodeUserDataEntry("comment", v); },
  fixedRotations: function (v) { return getNodeUserDataEntry("fixedRotations", v); },
  bendLineEngravingMode: function (v) { return getNodeUserDataEntry("bendLineEngravingMode", v); },
  multiplicity: function (v) { return kelo.node.multiplicity(v); },
  processId: function (v) { return kelo.node.processId(v); },
  articleComment: function (v) {
    var data = getNodeUserDataEntry("articleUserData", getArticleSignatureVertex(kelo.graph.article(v)));
    return data === undefined ? undefined : data.comment; },
  projectName: function () { return kelo.graph.userData().name; },
  attachments: function (v) {
    return (getNodeUserDataEntry("attachments", v) || []).map(function (a) { return a.name; }); },
  graphAttachments: function () {
    return (kelo.graph.userData().attachments || []).map(function (a) { return a.name; }); },
  vertices: function () { return kelo.graph.vertices().length; },
  // The process, and the stock tube of the node's profile, material and
  // specification.
  tube: function (v) {
    var material = getNodeUserDataEntry("tubeMaterial", v);
    var specification = getNodeUserDataEntry("tubeSpecification", v);
    var profile = tubeProfileForVertex(v);
    return [kelo.node.processId(v), getTable("tube").filter(function (t) {
      return profile !== undefined && material !== undefined && specification !== undefined
        && t.tubeProfileId === profile.identifier && t.tubeMaterialId === material.identifier
        && t.tubeSpecificationId === specification.identifier;
    }).map(function (t) { return t.identifier; })]; },
  dieChoiceMap: function (v) { return kelo.node.dieChoiceMap(v); },
  // The dies of each bend.
  dies: function (v) {
    return (kelo.node.dieChoiceMap(v) || []).map(function (e) {
      return [e.bendDescriptor, e.bendDieChoice.upperDieGroupId, e.bendDieChoice.lowerDieGroupId]; }); },
  // A sheet node is made anew when its filter changes: the filter as its
  // cutting node keeps it.
  sheetFilter: function () { return getNodeUserDataEntry("sheetFilterSheetIds", firstOf("sheetCutting")); },
  joining: function (v) {
    return kelo.node.joining(v).joiningSteps.map(function (s) { return s.entries.length; }); },
  commands: function (v) { return kelo.node.commands(v); },
  tapping: function (v) {
    return (getNodeUserDataEntry("sheetTappingData", v) || []).map(function (e) { return e.screwThread.identifier; }); },
};
function firstOf(select) {
  var process = select.indexOf("process:") === 0 ? select.substr(8) : undefined;
  return kelo.graph.vertices().filter(function (v) {
    return process !== undefined ? kelo.node.processType(v) === process : kelo.node.workStepType(v) === select;
  })[0];
}
// Nodes that the file alone does not give.
var setups = {
  // A thread whose core hole is the plate's 5 mm holes.
  tapping: function () {
    setExternalTable("screwThread", [{ identifier: "m6Id", name: "M6", coreHoleDiameter: 5, minDepth: 1,
      symmetricTolerance: 0.1 }]);
    appendNodeWithProcessId("sheetTappingId", firstOf("process:laserSheetCutting"));
  },
  coating: function () { appendNodeWithProcessId("powderCoatingId", firstOf("sheetBending")); },
};
// An action on the first node selected by work step type (or by
// "process:" and the process type), and what the reader gives before and
// after it.
export function widgetAction(path, name, select, reader, setup) {
  open(path, true);
  if (setup) { setups[setup](); }
  var vertex = firstOf(select);
  var rootId = kelo.node.rootId(vertex);
  var read = function () {
    var value = readers[reader](kelo.node.vertexFromRootId(rootId));
    return value === undefined ? null : value;
  };
  var before = read();
  var result = actions[name]([Number(kelo.util.toKey(rootId))]);
  return JSON.stringify({ result: result, before: before, after: read() });
}
// What the reader gives on the graph as an earlier run left it.
export function readNode(select, reader) {
  var value = readers[reader](firstOf(select));
  return JSON.stringify({ value: value === undefined ? null : value });
}
function open(path, sheets) {
  configure();
  kelo.graphManipulator.clear();
  if (!sheets) { setExternalTable("sheet", []); }
  openFiles([path]);
}
export function exportProject(path, sheets, quotation, name) {
  open(path, sheets);
  if (name !== undefined) { changeProjectName(name); }
  kelo.io.settings.write("export_settings", JSON.stringify({ quotation: quotation }));
  return JSON.stringify({ exported: runGuiExport(), failed: kelo.util.translate("export_failed"),
    notReady: kelo.util.translate("graph_not_export_ready"), calculation: kelo.util.translate("Calculation"),
    quotation: kelo.util.translate("Quotation"), unknown: kelo.util.translate("Unknown") });
}
// The bent part powder-coated after bending, two faces in red and one in
// blue, exported with the default settings.
export function exportWith(path, settings) {
  open(path, true);
  kelo.io.settings.write("export_settings", settings);
  return JSON.stringify({ exported: runGuiExport() });
}
export function exportCoated(path) {
  open(path, true);
  var of = function (type) {
    return kelo.graph.vertices().filter(function (v) { return kelo.node.workStepType(v) === type; })[0]; };
  var row = kelo.tables.get("process").content.filter(function (r) { return r.type === "powderCoating"; })[0];
  kelo.graphManipulator.createNode("powderCoating", row.identifier);
  kelo.graphManipulator.addArc(of("sheetBending"), of("transform"));
  var face = function (f) {
    return { assemblyPath: { indices: [] }, descriptor: { type: "face", content: { value: f } } }; };
  kelo.graphManipulator.setCommands(of("transform"), [
    { type: "setColor", content: { entities: [face(0), face(1)], color: { entries: [1, 0, 0] } } },
    { type: "setColor", content: { entities: [face(2)], color: { entries: [0, 0, 1] } } }]);
  kelo.io.settings.write("export_settings", JSON.stringify({}));
  return JSON.stringify({ exported: runGuiExport() });
}
export function quotation(path) {
  open(path, true);
  var rows = createQuotation();
  return rows === undefined ? "undefined" : JSON.stringify(rows);
}
// The whole graph, then with every node known, then with the first one not.
export function graphRep(path) {
  open(path, true);
  computeGraphRepresentation([]);
  var ids = kelo.graph.vertices().map(function (v) { return kelo.node.nodeId(v); });
  computeGraphRepresentation(ids);
  computeGraphRepresentation(ids.slice(1));
  return JSON.stringify({ count: ids.length, first: kelo.util.toKey(ids[0]) });
}
export function service(path, name) {
  open(path, true);
  return JSON.stringify({ written: services[name]() });
}
)";

// Keys must equal the row keys of the quotation form: the quotation test demands six offered rows,
// each with a key from this map, and looks for the six values in the rows the script returns. A
// row added to the form needs an entry here and a new count there.
const QVariantMap quotationValues { { "senderAddress", "Sender Ltd" }, { "receiverAddress", "Receiver Inc" },
    { "customerId", "C-17" }, { "quotationId", "Q-4711" }, { "textBegin", "Dear customer" },
    { "textEnd", "Kind regards" } };

// Pages of a PDF drawn by poppler, and how many of them show something
// besides the white page.
std::pair<int, int> pdfPages(const QString& pdf, const QString& scratch)
{
    // Needs pdftoppm on the path. 30 dots per inch keep the pixel scan below short: an A4 page
    // becomes about 248 by 351 pixels, enough to tell ink from none.
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), { "-png", "-r", "30", pdf, scratch + "/page" });
    // A tool that is missing, too slow or ends with an error gives -1 for both numbers. Callers
    // therefore have to check the page count against a minimum as well: comparing drawn with pages
    // alone would hold for -1 and -1.
    if (!process.waitForFinished(kelo::testing::scaledSeconds(20) * 1000) || process.exitCode() != 0) {
        return { -1, -1 };
    }
    int pages = 0;
    int drawn = 0;
    // Looks in the scratch folder itself and not below it, so pictures in deeper folders are not
    // counted as pages.
    for (const QString& name : QDir(scratch).entryList({ "page*.png" })) {
        ++pages;
        const QImage image(scratch + "/" + name);
        // Stays true until the first pixel that is not opaque white, which ends both loops. A
        // picture that could not be loaded has height 0, skips the loops and counts as blank, so
        // it shows up as a page that was not drawn.
        bool blank = true;
        for (int y = 0; y < image.height() && blank; ++y) {
            for (int x = 0; x < image.width() && blank; ++x) {
                blank = image.pixel(x, y) == qRgb(255, 255, 255);
            }
        }
        drawn += blank ? 0 : 1;
        // The scratch folder is shared by successive calls. Without the removal, a document of
        // three pages followed by one of a single page would leave page pictures behind and give
        // the second document too many pages.
        QFile::remove(scratch + "/" + name);
    }
    return { pages, drawn };
}

// Hands the script module to the base fixture; the helpers the tests use, such as json, run, out
// and the answerer, are inherited. Tests that need another script function add it to the module
// text, not here.
class GuiExportTest : public GuiModuleTest {
protected:
    GuiExportTest()
        : GuiModuleTest(exportModule)
    {
    }
};

// The project folder below the chosen one holds the calculation and the
// quotation as PDF files whose pages show something, the graph
// representation and the bill of materials; an existing folder is replaced
// only when the user agrees.
TEST_F(GuiExportTest, TheExportWritesDocumentsGraphAndBillOfMaterialsIntoTheProjectFolder)
{
    FAIL_WITHOUT_FIXTURES();
    const QString base = out("exports");
    ASSERT_TRUE(QDir().mkpath(base));
    // One answer for each dialog, in the order they come: the folder, then the quotation form,
    // which is asked because the third script argument switches the quotation on.
    answerer.answers = { paths({ base }), form(quotationValues) };
    // The name argument is left out, so it is undefined in the script and the project keeps the
    // name that opening the file gave it.
    const QJsonObject first = json("exportProject", { fixture("sm_hat_bracket_t2.step"), true, true });
    EXPECT_EQ(first.value("exported"), QJsonValue(true));
    // The test does not know the project folder's name, so it reads it from disk. Exactly one
    // folder must be there, or front() below would pick an arbitrary one.
    const QStringList projects = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(projects.size(), 1) << projects.join(", ").toStdString();
    const QString project = base + "/" + projects.front();

    const QJsonObject rep = QJsonDocument::fromJson(readAll(project + "/graph.json")).object();
    EXPECT_EQ(rep.value("erpInterfaceVersion"), QJsonValue("v1"));
    EXPECT_FALSE(rep.value("articles").toArray().isEmpty());
    // Splitting "header\n" already gives two parts, the second of them empty. The size check thus
    // makes bom[1] readable, and the check for text in it is what shows that an article was
    // written.
    const QList<QByteArray> bom = readAll(project + "/bom.csv").split('\n');
    ASSERT_GE(bom.size(), 2);
    EXPECT_FALSE(bom[1].trimmed().isEmpty()) << "a header and at least one article";

    // The documents lie in the folder named by the translated word, under
    // their translated names.
    const QString calculation = first.value("calculation").toString();
    // The script returns the translated words with its result, so the paths built here hold in
    // whatever language the backend runs.
    const QString documents = project + "/" + calculation;
    const QStringList pdfs { calculation + ".pdf", first.value("quotation").toString() + ".pdf" };
    // Counting the PDF files as well as looking for both names rules out a further, unexpected
    // document in the folder.
    EXPECT_EQ(QDir(documents).entryList({ "*.pdf" }, QDir::Files).size(), 2);
    for (const QString& pdf : pdfs) {
        ASSERT_TRUE(QFile::exists(documents + "/" + pdf)) << pdf.toStdString();
        // Both documents are rendered into the same scratch folder one after the other, which
        // works because pdfPages removes its pictures before it returns.
        const auto [pages, drawn] = pdfPages(documents + "/" + pdf, outDir.path());
        EXPECT_GE(pages, 1) << pdf.toStdString();
        EXPECT_EQ(drawn, pages) << pdf.toStdString() << ": no page is blank";
    }

    // Each article's files in its own folder, by the default export settings.
    QStringList articleFiles;
    // The documents' folder is skipped so that its files cannot satisfy an article pattern below.
    // The names of all other folders are pooled, as the test asks whether each kind of file exists
    // and not which article it belongs to.
    for (const QString& sub : QDir(project).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sub != calculation) {
            articleFiles += QDir(project + "/" + sub).entryList(QDir::Files);
        }
    }
    // The converted wildcard is anchored and has to match the whole name: "*_cutting.svg" accepts
    // "a_cutting.svg" but not "a_cutting.svg.tmp". On failure the message lists the names that
    // were found.
    for (const char* pattern : { "*.step", "*_input.step", "*.png", "*_cutting.svg", "*_cutting.dxf", "*_bending.geo",
             "*_bend_drawing.pdf", "*_job_card.pdf" }) {
        EXPECT_FALSE(
            articleFiles.filter(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))).isEmpty())
            << pattern << " in " << articleFiles.join(", ").toStdString();
    }

    // Declined: the earlier export stays as it was.
    QFile marker(project + "/marker");
    // The marker is a file the export does not write itself. If it is still there, the folder was
    // kept; if it is gone, the folder was replaced.
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    answerer.answers = { paths({ base }), accepted(false) };
    // The same file and the same chosen folder lead to the same project folder, and that is what
    // brings up the question. The quotation is off, so no form comes between the two answers.
    EXPECT_EQ(
        json("exportProject", { fixture("sm_hat_bracket_t2.step"), true, false }).value("exported"), QJsonValue(false));
    EXPECT_TRUE(QFile::exists(project + "/marker"));
    // Agreed: the folder is written anew, without the quotation this time.
    answerer.answers = { paths({ base }), accepted(true) };
    EXPECT_EQ(
        json("exportProject", { fixture("sm_hat_bracket_t2.step"), true, false }).value("exported"), QJsonValue(true));
    // A folder that was merely written over would still hold the marker and the quotation of the
    // first export. Both being gone shows that the old folder was removed before the new files
    // were written.
    EXPECT_FALSE(QFile::exists(project + "/marker"));
    EXPECT_TRUE(QFile::exists(documents + "/" + pdfs[0]));
    EXPECT_FALSE(QFile::exists(documents + "/" + pdfs[1]));
    EXPECT_TRUE(QFile::exists(project + "/graph.json"));
}

// Files below the folder whose names match the pattern, as paths.
QStringList filesBelow(const QString& folder, const QString& pattern)
{
    QStringList found;
    // The pattern is held against the file name and not the path, so a folder whose name happens
    // to fit does not bring in its files.
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern));
    // The iterator promises no order. The callers demand exactly one hit before they use front(),
    // or none at all, and so do not depend on it.
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (match.match(QFileInfo(path).fileName()).hasMatch()) {
            found.push_back(path);
        }
    }
    return found;
}

// The value a data file of the joining page assigns to its variable.
QJsonDocument dataFileValue(const QString& path, const QByteArray& variable)
{
    // Trimming first lets a line break follow the closing semicolon. For the text var
    // globalJoining = {"joiningSteps":[]}; the prefix has 20 characters and the text 40, so
    // mid(20, 19) cuts out exactly the object between prefix and semicolon.
    QByteArray text = readAll(path).trimmed();
    const QByteArray prefix = "var " + variable + " = ";
    // Text of another form gives a null document. It is no object and its array is empty, so the
    // callers' checks on kind and size fail instead of reading a wrong value.
    if (!text.startsWith(prefix) || !text.endsWith(";")) {
        return {};
    }
    return QJsonDocument::fromJson(text.mid(prefix.size(), text.size() - prefix.size() - 1));
}

// A coated part gets its coating details as a PDF whose pages all show
// something.
TEST_F(GuiExportTest, TheExportWritesTheCoatingDetailsOfACoatedPart)
{
    FAIL_WITHOUT_FIXTURES();
    const QString base = out("exports");
    ASSERT_TRUE(QDir().mkpath(base));
    // The folder is the one dialog expected: the script writes an empty settings object, and no
    // answer for a quotation form is queued.
    answerer.answers = { paths({ base }) };
    EXPECT_EQ(json("exportCoated", { fixture("sm_hat_bracket_t2.step") }).value("exported"), QJsonValue(true));
    const QStringList details = filesBelow(base, "*_coating_details*.pdf");
    // One body is coated, so one file is expected; the assertion also makes front() below valid.
    ASSERT_EQ(details.size(), 1) << details.join(", ").toStdString();
    const auto [pages, drawn] = pdfPages(details.front(), outDir.path());
    // The lower bound also catches a failed rendering, which gives -1 for both numbers and would
    // pass the comparison that follows.
    EXPECT_GE(pages, 2) << "the whole part and the coated body";
    EXPECT_EQ(drawn, pages);
}

// An assembly's joining gets its joining instructions: the page in a folder
// of its own, every script and style it names beside it, and the joining
// steps in its data file.
TEST_F(GuiExportTest, TheExportWritesTheJoiningInstructionsOfAJoinedArticle)
{
    FAIL_WITHOUT_FIXTURES();
    const QString base = out("exports");
    ASSERT_TRUE(QDir().mkpath(base));
    answerer.answers = { paths({ base }) };
    EXPECT_EQ(
        json("exportProject", { fixture("ns_cube_cylinder.step"), true, false }).value("exported"), QJsonValue(true));
    // The page is searched for by its ending because the names of the project and article folders
    // are not known here. Exactly one hit is needed for front().
    const QStringList pages = filesBelow(base, "*.html");
    ASSERT_EQ(pages.size(), 1) << pages.join(", ").toStdString();
    const QFileInfo page(pages.front());
    EXPECT_TRUE(page.dir().dirName().endsWith("_joining_instructions")) << page.filePath().toStdString();
    const QString html = QString::fromUtf8(readAll(page.filePath()));
    // Captures the relative path of scripts and styles alike: src="resources/joining.js" gives
    // "resources/joining.js". References that do not start with resources/ are not followed.
    const QRegularExpression reference(QStringLiteral("(?:src|href)=\"(resources/[^\"]+)\""));
    int references = 0;
    for (auto it = reference.globalMatch(html); it.hasNext();) {
        const QString file = it.next().captured(1);
        ++references;
        // QFileInfo reports size 0 for a file that does not exist, so one check covers both a
        // missing and an empty file. The path is resolved against the page's folder, as a browser
        // would do.
        EXPECT_TRUE(QFileInfo(page.dir().filePath(file)).size() > 0) << file.toStdString();
    }
    // Without a minimum count the loop would pass on a page in which the expression finds nothing
    // at all.
    EXPECT_GE(references, 13) << "eleven scripts and two styles";
    const QJsonDocument joining = dataFileValue(page.dir().filePath("resources/joining.js"), "globalJoining");
    ASSERT_TRUE(joining.isObject());
    EXPECT_FALSE(joining.object().value("joiningSteps").toArray().isEmpty());
    // A file of another form gives a null document, whose array has size 0, so the next check
    // fails on it without a separate test for the kind.
    const QJsonDocument assemblies = dataFileValue(page.dir().filePath("resources/assemblies.js"), "globalAssemblyMap");
    EXPECT_GE(assemblies.array().size(), 2) << "both bodies";

    // Switched off, no page is written.
    answerer.answers = { paths({ base }), accepted(true) };
    // Handed over as finished JSON text, since exportWith writes its argument to the settings as
    // it is, whereas exportProject builds an object with the quotation flag alone.
    const QString settings = R"({"joiningInstructions":false})";
    EXPECT_EQ(json("exportWith", { fixture("ns_cube_cylinder.step"), settings }).value("exported"), QJsonValue(true));
    // This run agreed to replace the folder of the first export, so the earlier page is gone too,
    // and an empty result shows that the new run wrote none.
    EXPECT_TRUE(filesBelow(base, "*.html").isEmpty());
}

// A project name that would name the chosen folder or its parent gives the
// fallback folder, so that no existing folder above is replaced.
TEST_F(GuiExportTest, AProjectNameOfDotsDoesNotNameAFolderAbove)
{
    FAIL_WITHOUT_FIXTURES();
    const QString base = out("exports");
    ASSERT_TRUE(QDir().mkpath(base));
    // Joined to the base folder, ".." means its parent and "." the base folder itself. Either one
    // exists already, so an export that took the name literally would be about to replace it.
    for (const char* name : { "..", "." }) {
        answerer.answers = { paths({ base }) };
        // The fourth argument is the project name, set after the file is opened and before the
        // export runs.
        const QJsonObject exported = json("exportProject", { fixture("plate_kb_switch_t1p5.step"), true, false, name });
        EXPECT_EQ(exported.value("exported"), QJsonValue(true)) << name;
        // The folder answer was used, so the dialog did come, and the export went through without
        // a further answer.
        EXPECT_TRUE(answerer.answers.empty()) << name;
        // The fallback's name is a translated word that the script returns with the result. The
        // file in it shows that the export went there and not just that a folder was made.
        EXPECT_TRUE(QFile::exists(base + "/" + exported.value("unknown").toString() + "/graph.json")) << name;
        EXPECT_TRUE(QDir(base).exists()) << name;
        // The second pass falls back to the same folder. Left in place, it would bring the
        // question about replacing it, for which this loop queues no answer.
        ASSERT_TRUE(QDir(base + "/" + exported.value("unknown").toString()).removeRecursively());
    }
}

// A graph with a node that is not fit for export shows the error and asks
// nothing more; a cancelled folder dialog writes nothing either.
TEST_F(GuiExportTest, AGraphNotExportReadyOrACancelledFolderWritesNothing)
{
    FAIL_WITHOUT_FIXTURES();
    // The second answer is there to be left over. Should the folder dialog come after all, it
    // would be answered, and the export would show itself in the request count and in the folder
    // checked at the end.
    answerer.answers = { accepted(true), paths({ outDir.path() }) };
    // The second argument false empties the sheet table before the file is opened, which is what
    // makes a node unfit for export here.
    const QJsonObject refused = json("exportProject", { fixture("plate_kb_switch_t1p5.step"), false, false });
    EXPECT_EQ(refused.value("exported"), QJsonValue(false));
    ASSERT_EQ(answerer.requests.size(), 1u) << "only the error box";
    const auto* box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, MessageBoxType::error);
    // Title and text are compared with the translations the script returned, so the check does not
    // depend on the language.
    EXPECT_EQ(box->title, refused.value("failed").toString());
    EXPECT_EQ(box->text, refused.value("notReady").toString());

    // An empty queue stands for a user who cancels. The sheet table is kept this time, so the
    // export is not refused beforehand and the folder dialog is what ends it.
    answerer.answers.clear();
    EXPECT_EQ(json("exportProject", { fixture("plate_kb_switch_t1p5.step"), true, true }).value("exported"),
        QJsonValue(false));
    // Covers both runs: neither the refused nor the cancelled export may have left so much as an
    // empty folder.
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The quotation asks once for its inputs and offers the last answers again;
// cancelled, it gives no document.
TEST_F(GuiExportTest, TheQuotationTakesTheAnswersAndRemembersThem)
{
    FAIL_WITHOUT_FIXTURES();
    // One answer for two runs: the first uses it up, and the second finds the queue empty and so
    // is cancelled.
    answerer.answers = { form(quotationValues) };
    // Uses run instead of json because the text may be the bare word undefined, which is not JSON.
    const kelo::ScriptResult answered = run("quotation", { fixture("sm_hat_bracket_t2.step") });
    ASSERT_EQ(answered.type, kelo::ScriptResult::Type::Success) << answered.error.toStdString();
    const QString rows = answered.returnValue.toString();
    for (const char* text : { "Sender Ltd", "Receiver Inc", "C-17", "Q-4711", "Dear customer", "Kind regards" }) {
        EXPECT_TRUE(rows.contains(QString::fromUtf8(text))) << text;
    }
    // The script opens the file anew before it asks, so the second form comes from a fresh graph.
    const kelo::ScriptResult cancelled = run("quotation", { fixture("sm_hat_bracket_t2.step") });
    EXPECT_EQ(cancelled.returnValue.toString(), QString("undefined"));
    // One request from each run. The second one, at index 1, is the form as it was offered after
    // the first answers had been given.
    ASSERT_EQ(answerer.requests.size(), 2u);
    const auto* offered = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[1]);
    ASSERT_NE(offered, nullptr);
    // Together with the key check below this ties the form to quotationValues: six rows, and none
    // with a key the map does not have.
    ASSERT_EQ(offered->rows.size(), 6u);
    for (const auto& row : offered->rows) {
        EXPECT_TRUE(quotationValues.contains(row.key)) << row.key.toStdString();
    }
}

// Every record holds all nodes and articles; resources come only for the
// nodes the widget does not know.
TEST_F(GuiExportTest, TheGraphRepresentationCarriesResourcesOfUnknownNodesOnly)
{
    FAIL_WITHOUT_FIXTURES();
    // The script computes the representation three times: with no node known, with all of them
    // known, and with all but the first known. Each call adds one record to guiData, in that
    // order.
    const QJsonObject ids = json("graphRep", { fixture("sm_hat_bracket_t2.step") });
    const auto count = static_cast<std::size_t>(ids.value("count").toInt());
    ASSERT_GT(count, 1u);
    ASSERT_EQ(guiData.size(), 3u);
    // Expected number of resource entries in each record. With a graph of four nodes this reads 4,
    // 0, 1, while the list of nodes itself has four entries in all three records.
    const std::vector<std::size_t> withResources { count, 0, 1 };
    for (std::size_t i = 0; i < guiData.size(); ++i) {
        const auto& rep = std::get<0>(guiData[i]);
        EXPECT_EQ(rep.nodes.size(), count) << i;
        EXPECT_FALSE(rep.articles.empty()) << i;
        EXPECT_EQ(rep.resources.manufacturingStates.size(), withResources[i]) << i;
        EXPECT_EQ(rep.resources.nodeTexts.size(), withResources[i]) << i;
        EXPECT_EQ(rep.resources.nodeCalcData.size(), withResources[i]) << i;
    }
    const auto& last = std::get<0>(guiData[2]);
    ASSERT_EQ(last.resources.manufacturingStates.size(), 1u);
    // The script drops the first vertex from the known ones with slice(1). Comparing with nodes[0]
    // relies on the record listing its nodes in the same order as the graph's vertices.
    EXPECT_EQ(last.resources.manufacturingStates[0].nodeId.graphNodeId, last.nodes[0].nodeId.graphNodeId)
        << "the one node left out of the known ones";
}

// Whether a picture shows something: more than one colour.
bool drawsSomething(const QByteArray& png)
{
    // Data that cannot be read as PNG gives a null image, which counts as showing nothing.
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull()) {
        return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The first pixel is the reference, so a plain area of whatever colour counts as
            // empty. This differs from pdfPages, where white paper is the reference.
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                return true;
            }
        }
    }
    return false;
}

// Finds a node's entry by comparing the graph node id and returns null when there is none, which
// the tests use to check absence as well as presence. The pointer leads into the caller's vector,
// so it must not be used once that record is gone or changed. With several entries for a node the
// first one is returned.
template <class Entry>
const Entry* entryOf(const nkstd::vector<Entry>& entries, const kelo::api::internal::NodeId& nodeId)
{
    for (const Entry& entry : entries) {
        if (entry.nodeId.graphNodeId == nodeId.graphNodeId) {
            return &entry;
        }
    }
    return nullptr;
}

// Used to show that a list holds entries for one node alone: the count for that node must equal
// the size of the list. An empty list passes too, 0 being equal to 0, so the comparison suits
// nodes that have no such resource.
template <class Entry> std::size_t countOf(const nkstd::vector<Entry>& entries, std::uint32_t graphNodeId)
{
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
        [graphNodeId](const Entry& entry) { return entry.nodeId.graphNodeId == graphNodeId; }));
}

// The bent part's record: a picture of each node with a model, the bend
// zones and the lower dies' zones drawn over the flat part, the bend
// measurement drawings, and prices of nodes and articles that add up; none
// of it again for nodes the widget knows.
TEST_F(GuiExportTest, TheWidgetRecordCarriesPicturesDrawingsAndPricesOfUnknownNodes)
{
    FAIL_WITHOUT_FIXTURES();
    const QJsonObject ids = json("graphRep", { fixture("sm_hat_bracket_t2.step") });
    ASSERT_EQ(guiData.size(), 3u);
    // The first record was made with no node known and so carries the resources of the whole
    // graph. The references stay usable because no further script run touches guiData in this
    // test.
    const auto& rep = std::get<0>(guiData[0]);
    const auto& resources = rep.resources;
    std::size_t bending = 0;
    for (const auto& node : rep.nodes) {
        SCOPED_TRACE(node.nodeId.graphNodeId);
        // A model on either side of the work step is enough to expect a picture.
        const bool hasModel = entryOf(resources.inputAssemblies, node.nodeId) != nullptr
            || entryOf(resources.outputAssemblies, node.nodeId) != nullptr;
        const auto* png = entryOf(resources.pngs, node.nodeId);
        // Compares two truth values, so it fails both for a model without a picture and for a
        // picture without a model.
        EXPECT_EQ(png != nullptr, hasModel) << "a picture exactly for the nodes with a model";
        if (png != nullptr) {
            EXPECT_TRUE(drawsSomething(png->data));
        }
        const auto* calc = entryOf(resources.nodeCalcData, node.nodeId);
        ASSERT_NE(calc, nullptr);
        // These assertions stop the test before an empty optional is dereferenced, here and in the
        // sum over an article's nodes further down.
        ASSERT_TRUE(calc->manufacturingPriceExclSurcharges.has_value());
        ASSERT_TRUE(calc->manufacturingPriceInclSurcharges.has_value());
        ASSERT_TRUE(calc->sellingPrice.has_value());
        // The small allowance keeps rounding in the last digits from failing the test when the two
        // prices are equal.
        EXPECT_GE(*calc->sellingPrice, *calc->manufacturingPriceInclSurcharges - 1e-9);
        ASSERT_NE(entryOf(resources.nodeProblematicGeometryData, node.nodeId), nullptr);
        EXPECT_FALSE(entryOf(resources.nodeProblematicGeometryData, node.nodeId)->hasProblematicGeometries);
        // Nodes of other kinds must have neither bend zones nor measurement drawings; the checks
        // after this block apply to the bending node.
        if (node.workStepType != kelo::cam::WorkStepType::sheetBending) {
            EXPECT_EQ(entryOf(resources.bendZoneScenes, node.nodeId), nullptr);
            EXPECT_EQ(entryOf(resources.technicalDrawingScenes, node.nodeId), nullptr);
            continue;
        }
        // Counted so that the checks below are known to have run: with no bending node in the
        // graph the loop would otherwise pass without reaching them.
        ++bending;
        // The plain drawing of the flat part is the measure for the next two. A scene with zones
        // on top of it must hold strictly more objects, so one that merely repeats the flat part
        // fails.
        const auto* flat = entryOf(resources.defaultScenes, node.nodeId);
        const auto* zones = entryOf(resources.bendZoneScenes, node.nodeId);
        const auto* dies = entryOf(resources.lowerDieAffectZoneScenes, node.nodeId);
        const auto* drawings = entryOf(resources.technicalDrawingScenes, node.nodeId);
        ASSERT_TRUE(flat != nullptr && zones != nullptr && dies != nullptr && drawings != nullptr);
        EXPECT_GT(zones->data->objectCount(), flat->data->objectCount()) << "the zones over the flat part";
        EXPECT_GT(dies->data->objectCount(), flat->data->objectCount()) << "the dies' zones over the flat part";
        ASSERT_FALSE(drawings->data.empty());
        for (const auto& scene : drawings->data) {
            EXPECT_FALSE(scene->empty());
        }
    }
    EXPECT_EQ(bending, 1u);

    // Each article's price is its share of the sheet and its own nodes'
    // prices; only the sheet itself takes no share.
    ASSERT_EQ(resources.articleCalcData.size(), rep.articles.size());
    for (const auto& article : rep.articles) {
        SCOPED_TRACE(article.nodeId.graphNodeId);
        const auto* calc = entryOf(resources.articleCalcData, article.nodeId);
        ASSERT_NE(calc, nullptr);
        ASSERT_TRUE(calc->manufacturingPriceExclSurcharges.has_value());
        ASSERT_TRUE(calc->sellingPrice.has_value());
        ASSERT_TRUE(calc->recursiveSellingPrice.has_value());
        // A recursive price must not be below the article's own price; the allowance is again for
        // rounding.
        EXPECT_GE(*calc->recursiveManufacturingPriceExclSurcharges, *calc->manufacturingPriceExclSurcharges - 1e-9);
        EXPECT_GE(*calc->recursiveManufacturingPriceInclSurcharges, *calc->manufacturingPriceInclSurcharges - 1e-9);
        // Sums the prices of the article's own nodes. The loop over the nodes has already asserted
        // that each node of the record has calculation data with this price, and the dereferencing
        // here leans on that.
        double own = 0;
        for (const auto& nodeId : article.nodeIds) {
            own += *entryOf(resources.nodeCalcData, nodeId)->manufacturingPriceExclSurcharges;
        }
        // An article counts as the sheet when its id is that of a node whose work step is the
        // sheet. The work step type is looked up in the node list, as this loop has just the
        // article at hand.
        const bool isSheet = rep.nodes.end() != std::find_if(rep.nodes.begin(), rep.nodes.end(), [&](const auto& node) {
            return node.nodeId.graphNodeId == article.nodeId.graphNodeId
                && node.workStepType == kelo::cam::WorkStepType::sheet;
        });
        EXPECT_EQ(calc->approxSemimanufacturedShare.has_value(), !isSheet);
        // The sheet has no share, so 0 stands in and its price must equal the sum of its own
        // nodes.
        const double share = calc->approxSemimanufacturedShare.value_or(0);
        // The tolerance grows with the amount: for own prices of 99 it is 1e-6 * 100, or 0.0001.
        // The added 1 keeps it above zero when the article's own nodes cost nothing.
        EXPECT_NEAR(*calc->manufacturingPriceExclSurcharges, share + own, 1e-6 * (1 + own));
        if (!isSheet) {
            EXPECT_GT(share, 0) << "the bent part is cut from the sheet";
        }
    }

    // Known nodes get nothing again; the one left out gets its own entries.
    const auto& known = std::get<0>(guiData[1]).resources;
    EXPECT_TRUE(known.pngs.empty() && known.bendZoneScenes.empty() && known.lowerDieAffectZoneScenes.empty()
        && known.technicalDrawingScenes.empty() && known.articleCalcData.empty()
        && known.nodeProblematicGeometryData.empty());
    const auto& third = std::get<0>(guiData[2]);
    // The first node is the one the script left out of the known ones in its third call.
    const std::uint32_t left = third.nodes[0].nodeId.graphNodeId;
    // For each kind of scene all entries must belong to that node. The first node need not have a
    // picture or a bend, and an empty list passes as well.
    EXPECT_EQ(countOf(third.resources.pngs, left), third.resources.pngs.size());
    EXPECT_EQ(countOf(third.resources.bendZoneScenes, left), third.resources.bendZoneScenes.size());
    EXPECT_EQ(countOf(third.resources.technicalDrawingScenes, left), third.resources.technicalDrawingScenes.size());
    // This list has an entry for a node whatever its work step, as the first record showed, so
    // exactly one is expected here and not just none for other nodes.
    EXPECT_EQ(third.resources.nodeProblematicGeometryData.size(), 1u);
    EXPECT_EQ(ids.value("count").toInt(), static_cast<int>(rep.nodes.size()));
}

// Bought parts, and only they, come with the test whether they can be made
// as sheet-metal parts, as a future the widget waits for itself.
TEST_F(GuiExportTest, TheWidgetRecordAsksWhetherBoughtPartsCanBeSheetMetal)
{
    FAIL_WITHOUT_FIXTURES();
    // The returned ids are not needed; the call is made for the records it leaves in guiData, of
    // which the first has the resources of all nodes.
    json("graphRep", { fixture("ns_cube_cylinder.step") });
    ASSERT_FALSE(guiData.empty());
    const auto& rep = std::get<0>(guiData[0]);
    std::size_t bought = 0;
    for (const auto& node : rep.nodes) {
        const auto* entry = entryOf(rep.resources.nodeForceSheetMetalPartData, node.nodeId);
        if (node.processType != kelo::ProcessType::externalPart) {
            // The entry's absence is checked before the loop moves on, which covers the "only
            // they" half of the claim.
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ++bought;
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->canForceFuture, nullptr);
        // The future comes in one of two forms: a task still to finish or a value already there.
        // The test waits for a task so that it does not run on past the test. It accepts either
        // outcome, since what matters here is that an answer arrives.
        if (entry->canForceFuture->runsAsTask()) {
            QFuture<bool> task = entry->canForceFuture->task();
            task.waitForFinished();
        } else {
            EXPECT_TRUE(entry->canForceFuture->value().has_value());
        }
    }
    // Each bought node was found to have an entry, so equal numbers rule out duplicates and
    // entries for nodes that are not in the record.
    EXPECT_EQ(bought, rep.resources.nodeForceSheetMetalPartData.size());
    // Keeps the test from passing on a graph in which no bought part was met.
    EXPECT_GE(bought, 1u);
}

// A tube part's cutting node, and only it, has a drawing with the tube's
// outlines: its default drawing and the layer the default leaves out (which
// this straight tube leaves empty, so the two hold the same paths here).
TEST_F(GuiExportTest, TheWidgetRecordHasATubeOutlineDrawingForTheTubeCutOnly)
{
    FAIL_WITHOUT_FIXTURES();
    json("graphRep", { QString::fromStdString(kelo::testing::fixturePath("generated/tube_rect_60x40.step").string()) });
    ASSERT_FALSE(guiData.empty());
    const auto& rep = std::get<0>(guiData[0]);
    std::size_t cuts = 0;
    for (const auto& node : rep.nodes) {
        if (node.workStepType != kelo::cam::WorkStepType::tubeCutting) {
            EXPECT_EQ(entryOf(rep.resources.tubeOutlineScenes, node.nodeId), nullptr);
            continue;
        }
        ++cuts;
        const auto* outlines = entryOf(rep.resources.tubeOutlineScenes, node.nodeId);
        const auto* plain = entryOf(rep.resources.defaultScenes, node.nodeId);
        // Both drawings are needed before the comparison; a missing one ends the test here instead
        // of being dereferenced.
        ASSERT_TRUE(outlines != nullptr && plain != nullptr);
        EXPECT_GE(outlines->data->objectCount(), plain->data->objectCount());
        EXPECT_FALSE(outlines->data->empty());
    }
    // Shows that the loop met the tube's cutting node and so ran the checks above, once.
    EXPECT_EQ(cuts, 1u);
}

// The id of a drop-down of a form, other than the one offered first: the
// last such entry.
QString otherEntry(const WidgetConfig& config, const QString& key)
{
    // The request is a variant of the dialogs' contents, so get_if gives null when another dialog
    // was asked. The empty id returned then makes the caller's later comparison fail and not the
    // helper.
    const auto* form = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&config);
    if (form == nullptr) {
        return {};
    }
    for (const auto& row : form->rows) {
        const auto* dropDown = std::get_if<FormWidgetConfigContent<FormWidgetType::dropDown>>(&row.config);
        if (row.key == key && dropDown != nullptr) {
            // Starts from the preselected id and takes over each entry that differs from it. With
            // entries a, b, c and c preselected, chosen goes c, a, b and stays b. If the
            // preselected entry is the sole one, it is returned itself, and the action test then
            // notices that nothing changed.
            QString chosen = dropDown->initialValue;
            for (const auto& entry : dropDown->entries) {
                chosen = entry.id == dropDown->initialValue ? chosen : entry.id;
            }
            return chosen;
        }
    }
    return {};
}

// JSON text of a single value. A QJsonDocument takes an array or an object at the top, so the
// value is wrapped in an array and the brackets are cut off again: 5 becomes "[5]" and then "5".
// QJsonObject keeps its keys sorted, so expected texts must list their members in alphabetical
// order.
QByteArray compact(const QJsonValue& value)
{
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// A die choice of the bending tool editor's request, as the script gave it.
kelo::BendDieChoice dieChoiceOf(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    // The deduction and the inner radius lie one level deeper than the other members, under
    // baseClass. A key that is missing reads as 0 or an empty string and raises no error.
    const QVariantMap deduction = map.value("baseClass").toMap();
    kelo::BendDieChoice choice;
    choice.roundDeduction = deduction.value("roundDeduction").toDouble();
    choice.innerRadius = deduction.value("innerRadius").toDouble();
    choice.upperDieGroupId = map.value("upperDieGroupId").toString();
    choice.lowerDieGroupId = map.value("lowerDieGroupId").toString();
    choice.thickness = map.value("thickness").toDouble();
    // A type name the enumeration does not know falls back to database.
    choice.type = nkenum::tryFromString<kelo::BendDieChoiceType>(map.value("type").toString().toStdString())
                      .value_or(kelo::BendDieChoiceType::database);
    choice.sharpDeduction = map.value("sharpDeduction").toDouble();
    return choice;
}

// Serves the editors whose request content is a QVariantMap. When the request belongs to another
// dialog the map is empty, so callers see an editor that offers nothing and need no check of their
// own.
template <WidgetType T> QVariantMap requestContent(const WidgetConfig& config)
{
    const auto* editor = std::get_if<WidgetConfigContent<T>>(&config);
    return editor == nullptr ? QVariantMap() : editor->content;
}

// The bends the bending tool editor offers dies for, each with its dies.
std::vector<std::pair<std::int32_t, QVariantList>> offeredDies(const WidgetConfig& config)
{
    std::vector<std::pair<std::int32_t, QVariantList>> bends;
    for (const QVariant& bend : requestContent<WidgetType::bendingToolEditor>(config).value("input").toList()) {
        const QVariantMap map = bend.toMap();
        const QVariantList choices = map.value("bendDieChoices").toList();
        // Bends without a choice are left out. Each pair returned thus has at least one die, and
        // the callers take front(), back() or the first element without asking.
        if (!choices.isEmpty()) {
            bends.emplace_back(map.value("bendDescriptor").toInt(), choices);
        }
    }
    return bends;
}

// Wraps die choices as the bending tool editor's answer. It passes them on unchecked, because the
// malformed-answer test uses it to send bends and dies that were not offered.
WidgetResult dieChoices(std::vector<kelo::DieChoiceMapEntry> entries)
{
    WidgetResultContent<WidgetType::bendingToolEditor> content;
    content.dieChoiceMap.assign(entries.begin(), entries.end());
    return result<WidgetType::bendingToolEditor>(std::move(content));
}

// Names one face or edge by its number. The assembly path keeps its default, which the colour case
// expects to read back as an empty list of indices.
kelo::GeometryEntity entity(bool face, std::uint32_t value)
{
    kelo::GeometryEntity entity;
    if (face) {
        entity.descriptor = nkgeo::d3::FaceDescriptor(value);
    } else {
        entity.descriptor = nkgeo::d3::EdgeDescriptor(value);
    }
    return entity;
}

// One selection with one entity and its colour as text. The colour is not checked here, so that a
// test can also send one the action has to refuse.
WidgetResult colored(const kelo::GeometryEntity& picked, const QString& color)
{
    WidgetResultContent<WidgetType::geometryColorSelector> content;
    content.selection.push_back({ { picked }, QVariantMap { { "color", color } } });
    return result<WidgetType::geometryColorSelector>(std::move(content));
}

// Each action changes what it names on the selected node, read back from the
// graph; cancelled, it changes nothing.
TEST_F(GuiExportTest, GraphWidgetActionsChangeTheGraphOnlyWhenConfirmed)
{
    FAIL_WITHOUT_FIXTURES();
    using Respond = std::function<WidgetResult(const WidgetConfig&, QByteArray& after)>;
    // One action with its answer and the value expected afterwards. The first five members are
    // given in each case; the rest have defaults, so cases that need just a file or a setup must
    // still fill the members before it. An empty expected text means that respond supplies it.
    struct Case {
        const char* action;
        const char* type; // work step type, or "process:" and the process type
        const char* reader;
        WidgetResult answer;
        const char* after; // JSON text of the reader's value
        // For an editor whose answer is taken from what it offers: the answer,
        // and the reader's value it should give.
        Respond respond = nullptr;
        const char* file = "step/sm_hat_bracket_t2.step";
        // The empty string is false in the script, so no setup function is run for it.
        const char* setup = "";
    };
    // Another process and another tube of the node's profile: the node's
    // material and specification are the tube's.
    const Respond tube = [](const WidgetConfig& config, QByteArray& after) {
        const QString process = otherEntry(config, "processId");
        const QString tube = otherEntry(config, "tubeId");
        // Built in the shape the tube reader returns: the process id and a list of stock tubes.
        // The list has one element, so the node's new profile, material and specification must fit
        // the chosen tube and no other.
        after = compact(QJsonArray { process, QJsonArray { tube } });
        return form({ { "processId", process }, { "tubeId", tube } });
    };
    // The first of the formats the parts fit on.
    const Respond sheets = [](const WidgetConfig& config, QByteArray& after) {
        WidgetResultContent<WidgetType::sheetFilterEditor> content;
        const auto* editor = std::get_if<WidgetConfigContent<WidgetType::sheetFilterEditor>>(&config);
        // If the editor offers nothing, the filter stays empty and the expected text is "[]"; the
        // comparisons in the loop then decide.
        if (editor != nullptr && !editor->sheets.empty()) {
            content.filter.ids.push_back(editor->sheets.front());
        }
        after = compact(QJsonArray::fromStringList(QStringList(content.filter.ids.begin(), content.filter.ids.end())));
        return result<WidgetType::sheetFilterEditor>(std::move(content));
    };
    // Every hole offered, with the first thread that fits it.
    const Respond tapping = [](const WidgetConfig& config, QByteArray& after) {
        WidgetResultContent<WidgetType::sheetTappingEditor> content;
        QJsonArray threads;
        const auto* editor = std::get_if<WidgetConfigContent<WidgetType::sheetTappingEditor>>(&config);
        if (editor != nullptr) {
            for (const auto& candidate : editor->candidates) {
                // A hole that no thread fits is left out of both the answer and the expectation,
                // which keeps the two lists in step.
                if (!candidate.values.empty()) {
                    content.selection.push_back({ candidate.id, candidate.values.front().id });
                    threads.append(candidate.values.front().id);
                }
            }
        }
        after = compact(threads);
        return result<WidgetType::sheetTappingEditor>(std::move(content));
    };
    // For every bend a die other than the node's, where it is offered one.
    const Respond dies = [](const WidgetConfig& config, QByteArray& after) {
        // The choices the node has now, taken from the editor's initial value. They are needed to
        // pick a die that really changes something.
        const QVariantList current = requestContent<WidgetType::bendingToolEditor>(config)
                                         .value("initialValue")
                                         .toMap()
                                         .value("dieChoiceMap")
                                         .toList();
        std::vector<kelo::DieChoiceMapEntry> entries;
        QJsonArray chosen;
        for (const auto& [bend, choices] : offeredDies(config)) {
            // Starts with the last die offered and switches to the first if the last is the one in
            // use. With dies A, B, C the answer is A when C is in use and C otherwise. With a
            // single die on offer, first and last are the same and it is kept.
            QVariant choice = choices.back();
            for (const QVariant& entry : current) {
                if (entry.toMap().value("bendDescriptor").toInt() == bend
                    && entry.toMap().value("bendDieChoice") == choice) {
                    choice = choices.front();
                }
            }
            entries.push_back({ bend, dieChoiceOf(choice) });
            // Bend, upper and lower die group, in the order the dies reader gives them.
            chosen.append(QJsonArray { bend, choice.toMap().value("upperDieGroupId").toString(),
                choice.toMap().value("lowerDieGroupId").toString() });
        }
        after = compact(chosen);
        return dieChoices(std::move(entries));
    };
    // Each part in a step of its own, last part first; when the node joins
    // them so already, all parts in one step.
    const Respond sequence = [](const WidgetConfig& config, QByteArray& after) {
        const QVariantMap content = requestContent<WidgetType::joiningSequenceEditor>(config);
        QStringList ids;
        for (const QVariant& entry : content.value("assemblyMap").toList()) {
            ids.append(entry.toMap().value("id").toString());
        }
        // How many steps the node's present joining has, which decides between the two answers
        // below.
        const auto steps
            = content.value("initialValue").toMap().value("joining").toMap().value("joiningSteps").toList().size();
        WidgetResultContent<WidgetType::joiningSequenceEditor> answer;
        QJsonArray counts;
        // Separate steps for each part would repeat the present joining in number, so the parts go
        // into one step instead. For two parts the reader should then give [2], and in the other
        // branch [1,1].
        if (steps == ids.size()) {
            kelo::JoiningStep step;
            for (const QString& id : ids) {
                step.entries.push_back({ id, id });
            }
            step.comment = "all at once";
            answer.joining.joiningSteps.push_back(step);
            counts.append(static_cast<int>(ids.size()));
        } else {
            // Runs from the last part to the first.
            for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
                kelo::JoiningStep step;
                step.entries.push_back({ *it, *it });
                answer.joining.joiningSteps.push_back(step);
                counts.append(1);
            }
        }
        after = compact(counts);
        return result<WidgetType::joiningSequenceEditor>(std::move(answer));
    };
    // Values in the expectations are what the action stored, not what was typed: "0, 90" is read
    // back as two numbers, "#ff0000" as the fractions 1, 0, 0, and a chosen file as its name
    // without the folder. Cases with an empty answer form are answered by their respond function,
    // and the form stands there to fill the member.
    const std::vector<Case> cases {
        { "editComment", "sheetBending", "comment", form({ { "comment", "deburr by hand" } }), R"("deburr by hand")" },
        { "editFixedRotations", "sheetCutting", "fixedRotations", form({ { "fixedRotations", "0, 90" } }), "[0,90]" },
        { "editBendLineEngravingMode", "sheetBending", "bendLineEngravingMode",
            form({ { "bendLineEngravingMode", "all" } }), R"("all")" },
        { "editMultiplicity", "sheetBending", "multiplicity", form({ { "multiplicity", 5 } }), "5" },
        { "editArticleComment", "sheetBending", "articleComment", form({ { "comment", "red" } }), R"("red")" },
        { "editProjectName", "sheetBending", "projectName", form({ { "name", "P-17" } }), R"("P-17")" },
        { "deleteNodes", "sheetBending", "vertices", accepted(true), "0" },
        { "appendNodes", "sheetBending", "vertices", form({ { "processId", "packagingId" } }), "4" },
        { "editNodeAttachments", "sheetCutting", "attachments", paths({ dir.filePath("export.js") }),
            R"(["export.js"])" },
        { "editGraphAttachments", "sheetCutting", "graphAttachments", paths({ dir.filePath("export.js") }),
            R"(["export.js"])" },
        { "editTubeProcessAndMaterial", "tubeCutting", "tube", form({}), "", tube, "generated/tube_round_40.step" },
        { "editSheetFilter", "sheet", "sheetFilter", form({}), "", sheets },
        // The plate's two 5 mm holes.
        { "editSheetTappingParams", "process:sheetTapping", "tapping", form({}), R"(["m6Id","m6Id"])", tapping,
            "generated/plate_200x100.step", "tapping" },
        { "editBendingTools", "sheetBending", "dies", form({}), "", dies },
        { "editJoiningSequence", "joining", "joining", form({}), "", sequence, "step/ns_cube_cylinder.step" },
        // The first face in red.
        { "editFaceColors", "transform", "commands", colored(entity(true, 0), "#ff0000"),
            R"([{"content":{"color":{"entries":[1,0,0]},"entities":[{"assemblyPath":{"indices":[]},"descriptor":{"content":{"value":0},"type":"face"}}]},"type":"setColor"}])",
            nullptr, "step/sm_hat_bracket_t2.step", "coating" },
    };
    for (const Case& c : cases) {
        const QString file = QString::fromStdString(kelo::testing::fixturePath(c.file).string());
        answerer.answers.clear();
        // The respond function of the preceding pass holds references to that pass's case and
        // local text. It must be cleared before the next dialog comes.
        answerer.respond = nullptr;
        const QJsonObject cancelled = json("widgetAction", { file, c.action, c.type, c.reader, c.setup });
        EXPECT_EQ(cancelled.value("result"), QJsonValue(false)) << c.action << " cancelled";
        // Both values come from the same run, read directly before and after the action.
        EXPECT_EQ(cancelled.value("after"), cancelled.value("before")) << c.action << " cancelled";

        QByteArray after = c.after;
        if (c.respond) {
            // Builds the answer from the request itself, since ids of tubes, sheets or dies are
            // known only once the editor offers them. It captures by reference so that the
            // expected text gets out to the comparison below.
            answerer.respond = [&](const WidgetConfig& config) -> std::optional<WidgetResult> {
                QByteArray expected;
                WidgetResult answer = c.respond(config, expected);
                // A text given in the case takes precedence. The tapping case uses this: its
                // answer is picked from the offer, yet the result must still be the two threads
                // named in the case.
                if (after.isEmpty()) {
                    after = expected;
                }
                return answer;
            };
        } else {
            answerer.answers = { c.answer };
        }
        // Drops the request of the cancelled run, so the count below covers the answered run
        // alone.
        answerer.requests.clear();
        const QJsonObject answered = json("widgetAction", { file, c.action, c.type, c.reader, c.setup });
        EXPECT_EQ(answered.value("result"), QJsonValue(true)) << c.action;
        // Guards against an answer that happens to equal the value the node had before, with which
        // the next comparison would prove nothing.
        EXPECT_NE(answered.value("after"), answered.value("before")) << c.action;
        EXPECT_EQ(compact(answered.value("after")), after) << c.action;
        EXPECT_TRUE(answerer.answers.empty()) << c.action << ": one dialog";
        // When respond answers, the queue is empty from the start and says nothing about the
        // number of dialogs, so the recorded requests are counted instead.
        if (c.respond) {
            EXPECT_EQ(answerer.requests.size(), 1u) << c.action << ": one dialog";
        }
    }
}

// An editor's answer that names what it did not offer, or that the action
// cannot take (an edge to colour, a colour that is no colour), ends the run
// and leaves the node as it was; each editor is asked with its own dialog,
// and cancelled it changes nothing.
TEST_F(GuiExportTest, GraphWidgetEditorsChangeNothingOnAMalformedAnswer)
{
    FAIL_WITHOUT_FIXTURES();
    // One malformed answer with the dialog that should ask for it and a part of the error text it
    // should cause. The answer is a function of the request, so that it can be right in all points
    // but the one under test.
    struct Case {
        const char* action;
        const char* type;
        const char* reader;
        const char* file;
        const char* setup;
        WidgetType dialog;
        std::function<WidgetResult(const WidgetConfig&)> answer;
        const char* error;
    };
    const auto sheetFilter = [](std::vector<QString> ids) {
        WidgetResultContent<WidgetType::sheetFilterEditor> content;
        content.filter.ids.assign(ids.begin(), ids.end());
        return result<WidgetType::sheetFilterEditor>(std::move(content));
    };
    const auto tapping = [](const char* candidate, const char* thread) {
        WidgetResultContent<WidgetType::sheetTappingEditor> content;
        content.selection.push_back({ candidate, thread });
        return result<WidgetType::sheetTappingEditor>(std::move(content));
    };
    const char* const bent = "step/sm_hat_bracket_t2.step";
    const char* const plate = "generated/plate_200x100.step";
    const std::vector<Case> cases {
        { "editTubeProcessAndMaterial", "tubeCutting", "tube", "generated/tube_round_40.step", "",
            WidgetType::formEditor,
            [](const WidgetConfig& config) {
                // The process is one the form offers, so the unknown tube is the one thing wrong
                // with the answer.
                return form({ { "processId", otherEntry(config, "processId") }, { "tubeId", "no-such-tube" } });
            },
            "Return value invalid" },
        { "editSheetFilter", "sheet", "sheetFilter", bent, "", WidgetType::sheetFilterEditor,
            [&](const WidgetConfig&) { return sheetFilter({ "no-such-sheet" }); }, "Dialog result invalid" },
        { "editSheetFilter", "sheet", "sheetFilter", bent, "", WidgetType::sheetFilterEditor,
            [](const WidgetConfig&) { return accepted(true); }, "Dialog result invalid" },
        // M8 does not fit a 5 mm hole; there is no third hole.
        { "editSheetTappingParams", "process:sheetTapping", "tapping", plate, "tapping", WidgetType::sheetTappingEditor,
            [&](const WidgetConfig&) { return tapping("0", "m8Id"); }, "Dialog result invalid" },
        { "editSheetTappingParams", "process:sheetTapping", "tapping", plate, "tapping", WidgetType::sheetTappingEditor,
            [&](const WidgetConfig&) { return tapping("2", "m6Id"); }, "Dialog result invalid" },
        // A die offered for a bend given to a bend that does not exist, and a
        // die not offered.
        { "editBendingTools", "sheetBending", "dieChoiceMap", bent, "", WidgetType::bendingToolEditor,
            [](const WidgetConfig& config) {
                // The die is one that was offered, so the refusal must come from the bend number,
                // which no bend has.
                const auto bends = offeredDies(config);
                return dieChoices(
                    { { 9999, bends.empty() ? kelo::BendDieChoice() : dieChoiceOf(bends[0].second[0]) } });
            },
            "Dialog result invalid" },
        { "editBendingTools", "sheetBending", "dieChoiceMap", bent, "", WidgetType::bendingToolEditor,
            [](const WidgetConfig& config) {
                const auto bends = offeredDies(config);
                // Keeps the lines below from reading the first element of an empty list.
                if (bends.empty()) {
                    return dieChoices({});
                }
                kelo::BendDieChoice choice = dieChoiceOf(bends[0].second[0]);
                // Thickness, deductions and the lower die stay as offered; the upper die alone is
                // unknown.
                choice.upperDieGroupId = "no-such-die";
                return dieChoices({ { bends[0].first, choice } });
            },
            "Dialog result invalid" },
        { "editJoiningSequence", "joining", "joining", "step/ns_cube_cylinder.step", "",
            WidgetType::joiningSequenceEditor,
            [](const WidgetConfig&) {
                WidgetResultContent<WidgetType::joiningSequenceEditor> content;
                kelo::JoiningStep step;
                step.entries.push_back({ "no-such-part", "no-such-part" });
                content.joining.joiningSteps.push_back(step);
                return result<WidgetType::joiningSequenceEditor>(std::move(content));
            },
            "Dialog result invalid" },
        { "editFaceColors", "transform", "commands", bent, "coating", WidgetType::geometryColorSelector,
            [](const WidgetConfig&) { return colored(entity(true, 0), "red"); }, "Dialog result invalid" },
        { "editFaceColors", "transform", "commands", bent, "coating", WidgetType::geometryColorSelector,
            [](const WidgetConfig&) { return colored(entity(false, 0), "#ff0000"); }, "Dialog result invalid" },
    };
    for (const Case& c : cases) {
        const QString file = QString::fromStdString(kelo::testing::fixturePath(c.file).string());
        // This test queues no answers, so without a respond function a dialog counts as cancelled.
        answerer.respond = nullptr;
        answerer.requests.clear();
        const QJsonObject cancelled = json("widgetAction", { file, c.action, c.type, c.reader, c.setup });
        EXPECT_EQ(cancelled.value("result"), QJsonValue(false)) << c.action << " cancelled";
        EXPECT_EQ(cancelled.value("after"), cancelled.value("before")) << c.action << " cancelled";
        ASSERT_EQ(answerer.requests.size(), 1u) << c.action;
        // Compares the variant's index with the enumerator's number, which holds as long as the
        // variant lists its alternatives in the order of WidgetType.
        EXPECT_EQ(answerer.requests[0].index(), static_cast<std::size_t>(c.dialog)) << c.action;

        answerer.respond = [&](const WidgetConfig& config) -> std::optional<WidgetResult> { return c.answer(config); };
        // Uses run because the script is expected to end with an error, leaving no JSON text to
        // take apart.
        const kelo::ScriptResult refused = run("widgetAction", { file, c.action, c.type, c.reader, c.setup });
        EXPECT_EQ(refused.type, kelo::ScriptResult::Type::Error) << c.action;
        EXPECT_TRUE(refused.error.contains(QString::fromUtf8(c.error)))
            << c.action << ": " << refused.error.toStdString();
        answerer.respond = nullptr;
        // Reads the graph the failed run left, without opening the file again, so a change made
        // before the error would show. The value to compare with comes from the cancelled run,
        // which opened the same file with the same setup. The responder is cleared first as it
        // refers to the current case.
        EXPECT_EQ(json("readNode", { c.type, c.reader }).value("value"), cancelled.value("before")) << c.action;
    }
}

// The service results as files: each asks for the file and writes the
// result the service would answer; cancelled, nothing is written.
TEST_F(GuiExportTest, TheServiceOutputsWriteTheServiceResults)
{
    FAIL_WITHOUT_FIXTURES();
    struct Case {
        const char* function;
        // The file dialog's answer must come last, since the path to read is taken from the end of
        // this queue.
        std::deque<std::optional<WidgetResult>> answers;
        const char* member; // a member of the success record
    };
    // Rotations are typed as text with commas, as in the form; the next test sends a text that
    // cannot be read as numbers.
    const QVariantMap nestor { { "dimX", 1000 }, { "dimY", 500 }, { "distance", 5 }, { "rotations", "0, 90" },
        { "timeout", 0.5 } };
    const std::vector<Case> cases {
        { "createUnfoldOutput", { paths({ out("unfold.json") }) }, "innerOuterPolygons" },
        { "createAssemblyTreeOutput", { paths({ out("tree.json") }) }, "glbBase64" },
        { "createNestorOutput", { form(nestor), paths({ out("nestor.json") }) }, "transformations" },
    };
    for (const Case& c : cases) {
        // A copy goes to the answerer, which uses it up; the case keeps its own queue for the path
        // below.
        answerer.answers = c.answers;
        const QJsonObject written = json("service", { fixture("sm_hat_bracket_t2.step"), c.function });
        EXPECT_EQ(written.value("written"), QJsonValue(true)) << c.function;
        const QString path = std::get<WidgetResultContent<WidgetType::fileDialog>>(*c.answers.back()).paths[0];
        const QByteArray text = readAll(path);
        // A line break, a tab and a quotation mark: a member on a line of its own, indented by one
        // tab.
        EXPECT_TRUE(text.contains("\n\t\"")) << c.function << ": tab indentation";
        const QJsonObject record = QJsonDocument::fromJson(text).object();
        EXPECT_EQ(record.value("tag"), QJsonValue("success")) << c.function << ": " << text.left(200).toStdString();
        EXPECT_TRUE(record.contains(c.member)) << c.function;
        // Cancelled: the file is not written again.
        ASSERT_TRUE(QFile::remove(path));
        // With the queue empty the first dialog is cancelled. For the nestor output that is the
        // form, for the other two the file dialog. The file was removed before, so finding it
        // again would mean that this run wrote it.
        answerer.answers.clear();
        EXPECT_EQ(
            json("service", { fixture("sm_hat_bracket_t2.step"), c.function }).value("written"), QJsonValue(false));
        EXPECT_FALSE(QFile::exists(path)) << c.function;
    }
}

// Both refusals end in an error box and not in a file, but at different points: bad rotations are
// found after the form was answered, a graph without a flat part before the form is shown.
TEST_F(GuiExportTest, NestorOutputRefusesBadRotationsAndAGraphWithoutFlatPart)
{
    FAIL_WITHOUT_FIXTURES();
    QVariantMap bad { { "dimX", 1000 }, { "dimY", 500 }, { "distance", 5 }, { "rotations", "0, ninety" },
        { "timeout", 0.5 } };
    // The path is queued although it should not be used. If a file dialog came, it would be
    // answered and the file written, which the checks on the requests and on the file would
    // notice.
    answerer.answers = { form(bad), accepted(true), paths({ out("never.json") }) };
    EXPECT_EQ(json("service", { fixture("sm_hat_bracket_t2.step"), "createNestorOutput" }).value("written"),
        QJsonValue(false));
    ASSERT_EQ(answerer.requests.size(), 2u) << "the form and the error box, no file dialog";
    const auto* box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[1]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, QString("Error"));
    // The message repeats the whole input as it was typed, not just the part that is no number.
    EXPECT_EQ(
        box->text, QString("Fixed rotations invalid; expecting comma-separated list of numbers; got \"0, ninety\""));
    EXPECT_FALSE(QFile::exists(out("never.json")));

    // A joining of two bodies ends in a node without a flat part.
    answerer.requests.clear();
    // The path answer is still in the queue from the first half and must go, or it would be given
    // to the box that comes next.
    answerer.answers.clear();
    EXPECT_EQ(json("service", { fixture("ns_cube_cylinder.step"), "createNestorOutput" }).value("written"),
        QJsonValue(false));
    // The box is the first and last request, so the form was not shown at all.
    ASSERT_EQ(answerer.requests.size(), 1u);
    box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, QString("Graph invalid"));
}

} // namespace
} // namespace kelo::backend
