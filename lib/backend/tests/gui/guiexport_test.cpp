// The interactive edition's exports through the whole backend: a fixture
// model opened into the graph by a module run, the user's answers given by
// the test in the order the dialogs come, and the files read back.
#include "backendtesting.h"

#include <kelo/backend/backendhandler.h>
#include <kelo/base/api/internal/guidata.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/testing/dialoganswerer.h>
#include <kelo/testing/fixtures.h>

#include <QDir>
#include <QFile>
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

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kelo::backend {
namespace {

using namespace kelo::api::ui;

const kelo::ProgramVersion version { 1, 16, 3 };

// Answers the requests in turn with the answers the test queued; a request
// beyond them is cancelled.
class Answerer : public QObject, public kelo::testing::DialogAnswerer<WidgetConfig, WidgetResult> {
    Q_OBJECT

public slots:
    void onUserInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition)
    {
        answer(config, resultOpt, mutex, waitCondition);
    }
};

const char* const exportModule = R"(
import { run as configure } from "qrc:/js/src/cli_configuration.js";
import { openFiles } from "qrc:/js/src/gui_io_filesystem.js";
import { runGuiExport } from "qrc:/js/src/gui_export.js";
import { createQuotation } from "qrc:/js/src/gui_export_quotation.js";
import { setExternalTable } from "qrc:/js/lib/table_utils.js";
import { changeProjectName } from "qrc:/js/lib/graph_manipulator.js";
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
};
// An action on the first node of the work step type, and what the reader
// gives before and after it.
export function widgetAction(path, name, type, reader) {
  open(path, true);
  var vertex = kelo.graph.vertices().filter(function (v) { return kelo.node.workStepType(v) === type; })[0];
  var rootId = kelo.node.rootId(vertex);
  var read = function () {
    var value = readers[reader](kelo.node.vertexFromRootId(rootId));
    return value === undefined ? null : value;
  };
  var before = read();
  var result = actions[name]([Number(kelo.util.toKey(rootId))]);
  return JSON.stringify({ result: result, before: before, after: read() });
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

template <WidgetType T> WidgetResult result(WidgetResultContent<T> content)
{
    return WidgetResult(std::in_place_index<static_cast<std::size_t>(T)>, std::move(content));
}

WidgetResult accepted(bool value)
{
    return result<WidgetType::messageBox>({ value });
}

WidgetResult paths(std::vector<QString> list)
{
    WidgetResultContent<WidgetType::fileDialog> content;
    for (auto& path : list) {
        content.paths.push_back(std::move(path));
    }
    return result<WidgetType::fileDialog>(std::move(content));
}

WidgetResult form(QVariantMap values)
{
    return result<WidgetType::formEditor>({ std::move(values) });
}

const QVariantMap quotationValues { { "senderAddress", "Sender Ltd" }, { "receiverAddress", "Receiver Inc" },
    { "customerId", "C-17" }, { "quotationId", "Q-4711" }, { "textBegin", "Dear customer" },
    { "textEnd", "Kind regards" } };

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages of a PDF drawn by poppler, and how many of them show something
// besides the white page.
std::pair<int, int> pdfPages(const QString& pdf, const QString& scratch)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), { "-png", "-r", "30", pdf, scratch + "/page" });
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return { -1, -1 };
    }
    int pages = 0;
    int drawn = 0;
    for (const QString& name : QDir(scratch).entryList({ "page*.png" })) {
        ++pages;
        const QImage image(scratch + "/" + name);
        bool blank = true;
        for (int y = 0; y < image.height() && blank; ++y) {
            for (int x = 0; x < image.width() && blank; ++x) {
                blank = image.pixel(x, y) == qRgb(255, 255, 255);
            }
        }
        drawn += blank ? 0 : 1;
        QFile::remove(scratch + "/" + name);
    }
    return { pages, drawn };
}

class GuiExportTest : public ::testing::Test {
protected:
    GuiExportTest()
    {
        testing::registerTypesOnce();
        QObject::connect(&handler,
            SIGNAL(userInputRequest(
                kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
            &answerer,
            SLOT(onUserInputRequest(
                kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
            Qt::DirectConnection);
        QObject::connect(&handler, &BackendHandler::guiData,
            [this](const kelo::api::internal::GuiData& data) { guiData.push_back(data); });
        QObject::connect(&handler, &BackendHandler::scriptResult, [this](const kelo::ScriptResult& r) { last = r; });
        QObject::connect(&handler, &BackendHandler::databaseLoginRequired, [this](const kelo::LoginDataRequest& r) {
            const auto* choice = std::get_if<kelo::LoginDataRequest::DatabaseChoice>(&r.request);
            if (choice != nullptr && !choice->databaseNames.empty()) {
                emit handler.loginChanged(kelo::LoginDataReply::databaseName(choice->databaseNames.front()));
            }
        });
        QObject::connect(&handler, &BackendHandler::databaseSyncComplete, [this] { synced = true; });
        handler.onEstablishServerConnections({}, false);
        EXPECT_TRUE(testing::waitUntil([this] { return synced; }));
        QFile file(dir.filePath(QStringLiteral("export.js")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(exportModule);
    }

    kelo::ScriptResult run(const QString& function, const QVariantList& arguments)
    {
        last = {};
        handler.onRunScriptModule(QStringLiteral("t"), dir.filePath(QStringLiteral("export.js")), function, arguments);
        EXPECT_TRUE(testing::waitUntil([this] { return last.runId == QStringLiteral("t"); }, std::chrono::minutes(3)));
        return last;
    }

    QJsonObject json(const QString& function, const QVariantList& arguments)
    {
        const kelo::ScriptResult r = run(function, arguments);
        EXPECT_EQ(r.type, kelo::ScriptResult::Type::Success) << r.error.toStdString();
        return QJsonDocument::fromJson(r.returnValue.toString().toUtf8()).object();
    }

    static QString fixture(const char* name)
    {
        return QString::fromStdString(kelo::testing::fixturePath(std::string("step/") + name).string());
    }

    QString out(const QString& name) const { return outDir.filePath(name); }

    testing::IsolatedEnvironment environment;
    QTemporaryDir dir;
    QTemporaryDir outDir;
    BackendHandler handler { false, false, {}, QStringLiteral("kelocli"), version };
    Answerer answerer;
    std::vector<kelo::api::internal::GuiData> guiData;
    kelo::ScriptResult last;
    bool synced = false;
};

#define SKIP_WITHOUT_FIXTURES()                                                                                        \
    if (kelo::testing::fixturesRoot().empty()) {                                                                       \
        GTEST_SKIP() << "fixtures not found (../shared/fixtures)";                                                     \
    }

// The project folder below the chosen one holds the calculation and the
// quotation as PDF files whose pages show something, the graph
// representation and the bill of materials; an existing folder is replaced
// only when the user agrees.
TEST_F(GuiExportTest, TheExportWritesDocumentsGraphAndBillOfMaterialsIntoTheProjectFolder)
{
    SKIP_WITHOUT_FIXTURES();
    const QString base = out("exports");
    ASSERT_TRUE(QDir().mkpath(base));
    answerer.answers = { paths({ base }), form(quotationValues) };
    const QJsonObject first = json("exportProject", { fixture("sm_hat_bracket_t2.step"), true, true });
    EXPECT_EQ(first.value("exported"), QJsonValue(true));
    const QStringList projects = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(projects.size(), 1) << projects.join(", ").toStdString();
    const QString project = base + "/" + projects.front();

    const QJsonObject rep = QJsonDocument::fromJson(readAll(project + "/graph.json")).object();
    EXPECT_EQ(rep.value("erpInterfaceVersion"), QJsonValue("v1"));
    EXPECT_FALSE(rep.value("articles").toArray().isEmpty());
    const QList<QByteArray> bom = readAll(project + "/bom.csv").split('\n');
    ASSERT_GE(bom.size(), 2);
    EXPECT_FALSE(bom[1].trimmed().isEmpty()) << "a header and at least one article";

    // The documents lie in the folder named by the translated word, under
    // their translated names.
    const QString calculation = first.value("calculation").toString();
    const QString documents = project + "/" + calculation;
    const QStringList pdfs { calculation + ".pdf", first.value("quotation").toString() + ".pdf" };
    EXPECT_EQ(QDir(documents).entryList({ "*.pdf" }, QDir::Files).size(), 2);
    for (const QString& pdf : pdfs) {
        ASSERT_TRUE(QFile::exists(documents + "/" + pdf)) << pdf.toStdString();
        const auto [pages, drawn] = pdfPages(documents + "/" + pdf, outDir.path());
        EXPECT_GE(pages, 1) << pdf.toStdString();
        EXPECT_EQ(drawn, pages) << pdf.toStdString() << ": no page is blank";
    }

    // Each article's files in its own folder, by the default export settings.
    QStringList articleFiles;
    for (const QString& sub : QDir(project).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sub != calculation) {
            articleFiles += QDir(project + "/" + sub).entryList(QDir::Files);
        }
    }
    for (const char* pattern : { "*.step", "*_input.step", "*.png", "*_cutting.svg", "*_cutting.dxf", "*_bending.geo",
             "*_bend_drawing.pdf", "*_job_card.pdf" }) {
        EXPECT_FALSE(
            articleFiles.filter(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))).isEmpty())
            << pattern << " in " << articleFiles.join(", ").toStdString();
    }

    // Declined: the earlier export stays as it was.
    QFile marker(project + "/marker");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    answerer.answers = { paths({ base }), accepted(false) };
    EXPECT_EQ(
        json("exportProject", { fixture("sm_hat_bracket_t2.step"), true, false }).value("exported"), QJsonValue(false));
    EXPECT_TRUE(QFile::exists(project + "/marker"));
    // Agreed: the folder is written anew, without the quotation this time.
    answerer.answers = { paths({ base }), accepted(true) };
    EXPECT_EQ(
        json("exportProject", { fixture("sm_hat_bracket_t2.step"), true, false }).value("exported"), QJsonValue(true));
    EXPECT_FALSE(QFile::exists(project + "/marker"));
    EXPECT_TRUE(QFile::exists(documents + "/" + pdfs[0]));
    EXPECT_FALSE(QFile::exists(documents + "/" + pdfs[1]));
    EXPECT_TRUE(QFile::exists(project + "/graph.json"));
}

// A project name that would name the chosen folder or its parent gives the
// fallback folder, so that no existing folder above is replaced.
TEST_F(GuiExportTest, AProjectNameOfDotsDoesNotNameAFolderAbove)
{
    SKIP_WITHOUT_FIXTURES();
    const QString base = out("exports");
    ASSERT_TRUE(QDir().mkpath(base));
    for (const char* name : { "..", "." }) {
        answerer.answers = { paths({ base }) };
        const QJsonObject exported = json("exportProject", { fixture("plate_kb_switch_t1p5.step"), true, false, name });
        EXPECT_EQ(exported.value("exported"), QJsonValue(true)) << name;
        EXPECT_TRUE(answerer.answers.empty()) << name;
        EXPECT_TRUE(QFile::exists(base + "/" + exported.value("unknown").toString() + "/graph.json")) << name;
        EXPECT_TRUE(QDir(base).exists()) << name;
        ASSERT_TRUE(QDir(base + "/" + exported.value("unknown").toString()).removeRecursively());
    }
}

// A graph with a node that is not fit for export shows the error and asks
// nothing more; a cancelled folder dialog writes nothing either.
TEST_F(GuiExportTest, AGraphNotExportReadyOrACancelledFolderWritesNothing)
{
    SKIP_WITHOUT_FIXTURES();
    answerer.answers = { accepted(true), paths({ outDir.path() }) };
    const QJsonObject refused = json("exportProject", { fixture("plate_kb_switch_t1p5.step"), false, false });
    EXPECT_EQ(refused.value("exported"), QJsonValue(false));
    ASSERT_EQ(answerer.requests.size(), 1u) << "only the error box";
    const auto* box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, MessageBoxType::error);
    EXPECT_EQ(box->title, refused.value("failed").toString());
    EXPECT_EQ(box->text, refused.value("notReady").toString());

    answerer.answers.clear();
    EXPECT_EQ(json("exportProject", { fixture("plate_kb_switch_t1p5.step"), true, true }).value("exported"),
        QJsonValue(false));
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The quotation asks once for its inputs and offers the last answers again;
// cancelled, it gives no document.
TEST_F(GuiExportTest, TheQuotationTakesTheAnswersAndRemembersThem)
{
    SKIP_WITHOUT_FIXTURES();
    answerer.answers = { form(quotationValues) };
    const kelo::ScriptResult answered = run("quotation", { fixture("sm_hat_bracket_t2.step") });
    ASSERT_EQ(answered.type, kelo::ScriptResult::Type::Success) << answered.error.toStdString();
    const QString rows = answered.returnValue.toString();
    for (const char* text : { "Sender Ltd", "Receiver Inc", "C-17", "Q-4711", "Dear customer", "Kind regards" }) {
        EXPECT_TRUE(rows.contains(QString::fromUtf8(text))) << text;
    }
    const kelo::ScriptResult cancelled = run("quotation", { fixture("sm_hat_bracket_t2.step") });
    EXPECT_EQ(cancelled.returnValue.toString(), QString("undefined"));
    ASSERT_EQ(answerer.requests.size(), 2u);
    const auto* offered = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[1]);
    ASSERT_NE(offered, nullptr);
    ASSERT_EQ(offered->rows.size(), 6u);
    for (const auto& row : offered->rows) {
        EXPECT_TRUE(quotationValues.contains(row.key)) << row.key.toStdString();
    }
}

// Every record holds all nodes and articles; resources come only for the
// nodes the widget does not know.
TEST_F(GuiExportTest, TheGraphRepresentationCarriesResourcesOfUnknownNodesOnly)
{
    SKIP_WITHOUT_FIXTURES();
    const QJsonObject ids = json("graphRep", { fixture("sm_hat_bracket_t2.step") });
    const auto count = static_cast<std::size_t>(ids.value("count").toInt());
    ASSERT_GT(count, 1u);
    ASSERT_EQ(guiData.size(), 3u);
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
    EXPECT_EQ(last.resources.manufacturingStates[0].nodeId.graphNodeId, last.nodes[0].nodeId.graphNodeId)
        << "the one node left out of the known ones";
}

// Each action changes what it names on the selected node, read back from the
// graph; cancelled, it changes nothing.
TEST_F(GuiExportTest, GraphWidgetActionsChangeTheGraphOnlyWhenConfirmed)
{
    SKIP_WITHOUT_FIXTURES();
    struct Case {
        const char* action;
        const char* type;
        const char* reader;
        WidgetResult answer;
        const char* after; // JSON text of the reader's value
    };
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
    };
    const QString part = fixture("sm_hat_bracket_t2.step");
    for (const Case& c : cases) {
        answerer.answers.clear();
        const QJsonObject cancelled = json("widgetAction", { part, c.action, c.type, c.reader });
        EXPECT_EQ(cancelled.value("result"), QJsonValue(false)) << c.action << " cancelled";
        EXPECT_EQ(cancelled.value("after"), cancelled.value("before")) << c.action << " cancelled";

        answerer.answers = { c.answer };
        const QJsonObject answered = json("widgetAction", { part, c.action, c.type, c.reader });
        EXPECT_EQ(answered.value("result"), QJsonValue(true)) << c.action;
        EXPECT_EQ(QJsonDocument(QJsonArray { answered.value("after") }).toJson(QJsonDocument::Compact),
            "[" + QByteArray(c.after) + "]")
            << c.action;
        EXPECT_TRUE(answerer.answers.empty()) << c.action << ": one dialog";
    }
}

// The service results as files: each asks for the file and writes the
// result the service would answer; cancelled, nothing is written.
TEST_F(GuiExportTest, TheServiceOutputsWriteTheServiceResults)
{
    SKIP_WITHOUT_FIXTURES();
    struct Case {
        const char* function;
        std::deque<std::optional<WidgetResult>> answers;
        const char* member; // a member of the success record
    };
    const QVariantMap nestor { { "dimX", 1000 }, { "dimY", 500 }, { "distance", 5 }, { "rotations", "0, 90" },
        { "timeout", 0.5 } };
    const std::vector<Case> cases {
        { "createUnfoldOutput", { paths({ out("unfold.json") }) }, "innerOuterPolygons" },
        { "createAssemblyTreeOutput", { paths({ out("tree.json") }) }, "glbBase64" },
        { "createNestorOutput", { form(nestor), paths({ out("nestor.json") }) }, "transformations" },
    };
    for (const Case& c : cases) {
        answerer.answers = c.answers;
        const QJsonObject written = json("service", { fixture("sm_hat_bracket_t2.step"), c.function });
        EXPECT_EQ(written.value("written"), QJsonValue(true)) << c.function;
        const QString path = std::get<WidgetResultContent<WidgetType::fileDialog>>(*c.answers.back()).paths[0];
        const QByteArray text = readAll(path);
        EXPECT_TRUE(text.contains("\n\t\"")) << c.function << ": tab indentation";
        const QJsonObject record = QJsonDocument::fromJson(text).object();
        EXPECT_EQ(record.value("tag"), QJsonValue("success")) << c.function << ": " << text.left(200).toStdString();
        EXPECT_TRUE(record.contains(c.member)) << c.function;
        // Cancelled: the file is not written again.
        ASSERT_TRUE(QFile::remove(path));
        answerer.answers.clear();
        EXPECT_EQ(
            json("service", { fixture("sm_hat_bracket_t2.step"), c.function }).value("written"), QJsonValue(false));
        EXPECT_FALSE(QFile::exists(path)) << c.function;
    }
}

TEST_F(GuiExportTest, NestorOutputRefusesBadRotationsAndAGraphWithoutFlatPart)
{
    SKIP_WITHOUT_FIXTURES();
    QVariantMap bad { { "dimX", 1000 }, { "dimY", 500 }, { "distance", 5 }, { "rotations", "0, ninety" },
        { "timeout", 0.5 } };
    answerer.answers = { form(bad), accepted(true), paths({ out("never.json") }) };
    EXPECT_EQ(json("service", { fixture("sm_hat_bracket_t2.step"), "createNestorOutput" }).value("written"),
        QJsonValue(false));
    ASSERT_EQ(answerer.requests.size(), 2u) << "the form and the error box, no file dialog";
    const auto* box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[1]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, QString("Error"));
    EXPECT_EQ(
        box->text, QString("Fixed rotations invalid; expecting comma-separated list of numbers; got \"0, ninety\""));
    EXPECT_FALSE(QFile::exists(out("never.json")));

    // A joining of two bodies ends in a node without a flat part.
    answerer.requests.clear();
    answerer.answers.clear();
    EXPECT_EQ(json("service", { fixture("ns_cube_cylinder.step"), "createNestorOutput" }).value("written"),
        QJsonValue(false));
    ASSERT_EQ(answerer.requests.size(), 1u);
    box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, QString("Graph invalid"));
}

} // namespace
} // namespace kelo::backend

#include "guiexport_test.moc"
