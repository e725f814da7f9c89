// The interactive edition's ERP exports through the whole backend: the Dorvel
// order written into the folder the user picks, its settings dialog, and the
// graph representation posted to a stand-in ERP server on the loopback
// interface and written to a file.
#include "guimoduletest.h"

#include <kelo/testing/recordinghttpserver.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kelo::backend {
namespace {

using namespace kelo::api::ui;
using namespace kelo::backend::guitesting;

// Each exported function is run by name through json() or run() and returns its result as JSON
// text. open() clears the graph before it loads the file, because a test may run several orders in
// a row. An empty name keeps whatever project name opening the file gave. postGraph also returns
// the translated failure text, so a test can compare a dialog title without fixing the language.
const char* const erpModule = R"(
import { run as configure } from "qrc:/js/src/cli_configuration.js";
import { openFiles } from "qrc:/js/src/gui_io_filesystem.js";
import { changeProjectName } from "qrc:/js/lib/graph_manipulator.js";
import { getSettingOrDefault } from "qrc:/js/lib/settings_table.js";
import * as dorvel from "qrc:/js/opt/erp/dorvel_gui.js";
import { run as erpExport } from "qrc:/js/src/gui_erp_export.js";
import { run as shopOrder } from "qrc:/js/opt/erp/dorvel_shop.js";
function open(path, name) {
  configure();
  kelo.graphManipulator.clear();
  openFiles([path]);
  if (name !== "") { changeProjectName(name); }
}
export function dorvelOrder(path, name) {
  open(path, name);
  dorvel.run();
  return JSON.stringify({ uuid: kelo.graph.currentUuid() });
}
export function dorvelConfig() {
  configure();
  dorvel.editDorvelConfig();
  return JSON.stringify({ config: getSettingOrDefault("thirdPartyErpInterfaceConfig") });
}
export function shopOrderOf(path, input) {
  open(path, "");
  return JSON.stringify(shopOrder(JSON.parse(input)));
}
export function postGraph(path) {
  open(path, "");
  return JSON.stringify({ result: erpExport(), failed: kelo.util.translate("erp_export_failed") });
}
)";

// An element of the order as its path of tag names from the root, with its
// text; elements that hold others have an empty text.
struct Element {
    // Tag names joined by slashes, for example "Auftragsdaten/Kunde/KundenNr". Repeated siblings
    // share the same path.
    QString path;
    QString text;
};

struct Order {
    QString encoding;
    std::vector<Element> elements;
    // The reader's error text; empty when the whole document parsed. Tests check it before they
    // trust the elements.
    QString error;

    // Matches the full path only and keeps document order. A missing element gives an empty
    // vector, which is how a test shows that an element is absent.
    std::vector<QString> all(const QString& path) const
    {
        std::vector<QString> texts;
        for (const auto& element : elements) {
            if (element.path == path) {
                texts.push_back(element.text);
            }
        }
        return texts;
    }

    // For an element expected exactly once. Otherwise the result is a marker such as "<0 times>"
    // or "<2 times>", so a failed comparison shows the count. An element that is present but empty
    // gives an empty string, which differs from the marker of a missing one.
    QString one(const QString& path) const
    {
        const auto texts = all(path);
        return texts.size() == 1 ? texts.front() : QStringLiteral("<%1 times>").arg(texts.size());
    }
};

// Takes raw bytes rather than a QString, so that the encoding named in the XML declaration decides
// how the text is decoded. The stack of open tags yields the path of each element.
Order parseOrder(const QByteArray& xml)
{
    Order order;
    QXmlStreamReader reader(xml);
    QStringList open;
    // atEnd() also becomes true after a parse error, so malformed XML ends the loop and is picked
    // up by the hasError() check below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            order.encoding = reader.documentEncoding().toString();
            break;
        case QXmlStreamReader::StartElement:
            open.push_back(reader.name().toString());
            // The tag was pushed just before, so the joined path includes the element itself.
            order.elements.push_back({ open.join('/'), QString() });
            break;
        case QXmlStreamReader::Characters:
            // Skips the indentation between tags. Text goes to the element started last, which
            // relies on elements holding either text or children, not both. It is appended because
            // the reader may deliver one text in several pieces, for instance around a CDATA
            // section.
            if (!reader.isWhitespace() && !order.elements.empty()) {
                order.elements.back().text += reader.text().toString();
            }
            break;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        order.error = reader.errorString();
    }
    return order;
}

using kelo::testing::SeenRequest;

// The ERP server: records each request; "/ok" is answered with 200, every
// other path with 500.
void answerErp(QTcpSocket* socket, const kelo::testing::SeenRequest& seen)
{
    kelo::testing::RecordingHttpServer::send(socket, seen.path == "/ok" ? "200 OK" : "500 Internal Server Error");
}

class ErpExportTest : public GuiModuleTest {
protected:
    // The server member is constructed before this body runs, so its state can be checked here.
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    ErpExportTest()
        : GuiModuleTest(erpModule)
    {
        EXPECT_TRUE(server.listening());
    }

    // Plain names without the folder, sorted, so that two listings of the same folder can be
    // compared with ==.
    QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // The ERP export's script argument.
    void erpConfig(const QJsonObject& content)
    {
        const QJsonObject arg { { "type", "erpExportConfig" }, { "content", content } };
        emit handler.commandLineArguments({}, { QString::fromUtf8(QJsonDocument(arg).toJson(QJsonDocument::Compact)) });
    }

    // GoogleTest builds a new fixture object for each test, so the recorded requests start empty
    // and their counts belong to one test alone.
    kelo::testing::RecordingHttpServer server { answerErp };
};

// Gives null when the dialog is no form, when the row, counted from 0, does not exist, or when it
// holds another kind of widget; callers assert on that. The pointer refers into config, so use it
// before the recorded requests are cleared.
template <class Content> const Content* rowConfig(const WidgetConfig& config, std::size_t row)
{
    const auto* form = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&config);
    return form == nullptr || row >= form->rows.size() ? nullptr : std::get_if<Content>(&form->rows[row].config);
}

// The order of the project in the chosen folder: the XML file named by the
// prefix, parseable, with the customer, the alias address, the order number
// made of the alias and the time, today's date, and every file it names lying
// beside it; the answers are offered again next time.
TEST_F(ErpExportTest, TheDorvelOrderIsWrittenIntoTheChosenFolder)
{
    FAIL_WITHOUT_FIXTURES();
    // 27 characters with XML and file name special characters. The first 19 end after "<Nord", so
    // the cut, the escaping and the file name cleaning all show in the results below.
    const QString alias = QStringLiteral("Muster & Sohn <Nord> Werk 2");
    const QString folder = out("orders");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Answers are used up in the order of the dialogs: the form first, then the folder.
    answerer.answers = { form({ { "customerNumber", 4711 }, { "aliasName", alias } }), paths({ folder }) };
    // The order's date is expected in UTC; a local date could differ from it around midnight.
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    json("dorvelOrder", { fixture("sm_hat_bracket_t2.step"), "Bracket" });
    ASSERT_EQ(answerer.requests.size(), 2u);

    const QStringList written = files(folder);
    const QStringList xmls = written.filter(QRegularExpression("\\.xml$"));
    // Must stop the test on failure, since front() below needs an entry.
    ASSERT_EQ(xmls.size(), 1) << written.join(", ").toStdString();
    // The alias's first 19 characters, and the file name cleaned.
    const QRegularExpression name("^gui_4711_Muster & Sohn _Nord_\\d\\d_\\d\\d_\\d\\d_Bracket\\.xml$");
    EXPECT_TRUE(name.match(xmls.front()).hasMatch()) << xmls.front().toStdString();
    // Drops ".xml". What remains, such as "gui_4711_Muster & Sohn _Nord_10_15_30_Bracket", is the
    // prefix expected on each file of the order.
    const QString prefix = xmls.front().chopped(4);

    const QByteArray xml = readAll(folder + "/" + xmls.front());
    // Checked on the bytes, because the parsed order no longer shows how the declaration was
    // written.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n")) << xml.left(80).toStdString();
    const Order order = parseOrder(xml);
    ASSERT_TRUE(order.error.isEmpty()) << order.error.toStdString();
    EXPECT_EQ(order.encoding.toLower(), QString("iso-8859-1"));
    EXPECT_EQ(order.elements.front().path, QString("Auftragsdaten"));
    EXPECT_EQ(order.one("Auftragsdaten/Auftrag/ErteiltAm"), today);
    // The element must exist and be empty; if it were missing, one() would return its marker and
    // the comparison would fail.
    EXPECT_EQ(order.one("Auftragsdaten/Auftrag/Bemerkung"), QString());
    const QString orderNumber = order.one("Auftragsdaten/Auftrag/KundenAuftragsNr");
    // Unlike the file name, the order number keeps the "<", which the XML carries escaped.
    EXPECT_TRUE(QRegularExpression("^Muster & Sohn <Nord_\\d\\d_\\d\\d_\\d\\d$").match(orderNumber).hasMatch())
        << orderNumber.toStdString();
    EXPECT_EQ(order.one("Auftragsdaten/Auftrag/Auftragsdatei"), prefix + ".kelo");
    EXPECT_EQ(order.one("Auftragsdaten/Kunde/KundenNr"), QString("4711"));
    // This input gives no email address, and the element is then left out rather than written
    // empty.
    EXPECT_TRUE(order.all("Auftragsdaten/Kunde/Email").empty());
    // The alias is neither cut nor cleaned here; it has to survive escaping and parsing unchanged.
    EXPECT_EQ(order.one("Auftragsdaten/Rechnungsanschrift/Aliasname"), alias);
    EXPECT_EQ(order.all("Auftragsdaten/Auftragspositionen/Auftragsposition").size(), 1u);

    // Every file the order names lies in the folder.
    QStringList named { order.one("Auftragsdaten/Auftrag/Auftragsdatei") };
    // Collects file names at any depth. Duplicates are dropped, so the count below is one of
    // distinct files.
    for (const auto& element : order.elements) {
        if (element.path.endsWith("/Dateiname") && !named.contains(element.text)) {
            named.push_back(element.text);
        }
    }
    EXPECT_GE(named.size(), 3) << "the project, the STEP model and a drawing";
    for (const QString& file : named) {
        EXPECT_TRUE(written.contains(file)) << file.toStdString() << " in " << written.join(", ").toStdString();
        EXPECT_TRUE(file.startsWith(prefix)) << file.toStdString();
    }
    EXPECT_FALSE(written.filter(QRegularExpression("_input\\.step$")).isEmpty());
    EXPECT_FALSE(written.filter(QRegularExpression("\\.geo$")).isEmpty());
    // The opposite direction: the folder holds no file outside the prefix, including files the
    // order does not name.
    for (const QString& file : written) {
        EXPECT_TRUE(file.startsWith(prefix)) << file.toStdString();
    }

    // The next order offers the last answers; cancelled at the folder, it
    // writes nothing.
    answerer.requests.clear();
    // Only the form is answered. The folder dialog finds no answer left, which counts as
    // cancelling it.
    answerer.answers = { form({ { "customerNumber", 4711 }, { "aliasName", alias } }) };
    json("dorvelOrder", { fixture("sm_hat_bracket_t2.step"), "Bracket" });
    ASSERT_EQ(answerer.requests.size(), 2u);
    // Row 0 of the form is the customer number, row 1 the alias.
    const auto* number = rowConfig<FormWidgetConfigContent<FormWidgetType::spinBox>>(answerer.requests[0], 0);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->initialValue, 4711.);
    EXPECT_EQ(number->min, 0.);
    const auto* name2 = rowConfig<FormWidgetConfigContent<FormWidgetType::lineEdit>>(answerer.requests[0], 1);
    ASSERT_NE(name2, nullptr);
    EXPECT_EQ(name2->initialValue, alias);
    const auto* dialog = std::get_if<WidgetConfigContent<WidgetType::fileDialog>>(&answerer.requests[1]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->type, FileDialogType::directory);
    EXPECT_EQ(dialog->defaultPath, folder);
    // Compares with the listing taken after the first order, so an added or removed file would
    // show.
    EXPECT_EQ(files(folder), written);
}

// Cancelled at the first dialog nothing is asked further or written; an
// answer of the wrong form ends the run.
TEST_F(ErpExportTest, ACancelledOrMalformedDorvelOrderWritesNothing)
{
    FAIL_WITHOUT_FIXTURES();
    // No answers are set, so the first dialog is already cancelled and the folder is not asked
    // for.
    json("dorvelOrder", { fixture("plate_kb_switch_t1p5.step"), "" });
    EXPECT_EQ(answerer.requests.size(), 1u);

    // The customer number is text instead of a number. A valid folder is supplied as well, so the
    // empty folder at the end cannot be explained by a cancelled folder dialog.
    answerer.answers = { form({ { "customerNumber", "many" }, { "aliasName", "A" } }), paths({ outDir.path() }) };
    const kelo::ScriptResult malformed = run("dorvelOrder", { fixture("plate_kb_switch_t1p5.step"), "" });
    EXPECT_EQ(malformed.type, kelo::ScriptResult::Type::Error);
    EXPECT_TRUE(malformed.error.contains("run(): Return value invalid")) << malformed.error.toStdString();
    EXPECT_TRUE(files(outDir.path()).isEmpty());
}

// The settings dialog stores the override, which the order then shows as a
// fixed label and uses; -1 removes it; cancelled, the setting stays.
TEST_F(ErpExportTest, TheCustomerNumberOverrideIsStoredAndUsed)
{
    FAIL_WITHOUT_FIXTURES();
    answerer.answers = { form({ { "customerNumberOverride", 99 } }) };
    const QJsonObject stored = json("dorvelConfig", {});
    // The setting is itself JSON text inside the JSON result, hence the second parse. Comparing
    // objects makes key order and spacing irrelevant.
    EXPECT_EQ(QJsonDocument::fromJson(stored.value("config").toString().toUtf8()).object(),
        (QJsonObject { { "guiExportSettings", QJsonObject { { "customerNumberOverride", 99 } } } }));
    const auto* offered = rowConfig<FormWidgetConfigContent<FormWidgetType::spinBox>>(answerer.requests.at(0), 0);
    ASSERT_NE(offered, nullptr);
    // With no override stored yet, the dialog starts at -1, the value that stands for none.
    EXPECT_EQ(offered->initialValue, -1.);
    EXPECT_EQ(offered->min, -1.);

    answerer.requests.clear();
    // The form answer has no customerNumber, because with an override that row is a label and the
    // number comes from the setting.
    answerer.answers = { form({ { "aliasName", "Fixed" } }), paths({ outDir.path() }) };
    json("dorvelOrder", { fixture("plate_kb_switch_t1p5.step"), "" });
    ASSERT_FALSE(answerer.requests.empty());
    const auto* label = rowConfig<FormWidgetConfigContent<FormWidgetType::label>>(answerer.requests[0], 0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->initialValue, QString("99"));
    const QStringList xmls = files(outDir.path()).filter(QRegularExpression("\\.xml$"));
    ASSERT_EQ(xmls.size(), 1);
    EXPECT_TRUE(xmls.front().startsWith("gui_99_Fixed_")) << xmls.front().toStdString();
    const Order order = parseOrder(readAll(outDir.filePath(xmls.front())));
    EXPECT_EQ(order.one("Auftragsdaten/Kunde/KundenNr"), QString("99"));

    // Both answers were used up by the order above, so this dialog is cancelled and the stored 99
    // must come back unchanged.
    EXPECT_EQ(json("dorvelConfig", {}).value("config"), stored.value("config")) << "cancelled";
    // Removing the override leaves an empty object: the surrounding guiExportSettings entry goes
    // too.
    answerer.answers = { form({ { "customerNumberOverride", -1 } }) };
    EXPECT_EQ(
        QJsonDocument::fromJson(json("dorvelConfig", {}).value("config").toString().toUtf8()).object(), QJsonObject());
}

// The web shop's order: the XML in Latin-1 and every resource in Base64,
// all named by the order number; an order input of the wrong form ends the
// run.
TEST_F(ErpExportTest, TheShopOrderCarriesTheXmlAndTheResourcesInBase64)
{
    FAIL_WITHOUT_FIXTURES();
    const QJsonObject address { { "title", "Frau" }, { "company", "Blech & Co" }, { "genericLine0", "Einkauf" },
        { "genericLine1", "" }, { "street", "Hauptstr. 1" }, { "zipCode", "80331" }, { "city", "M\u00fcnchen" },
        { "countryCode", "DE" } };
    // QJsonObject has value semantics, so the tag is added to the billing copy only and address
    // stays as it is for shipping.
    QJsonObject billing = address;
    billing.insert("tag", "drvRegularAddress");
    const QJsonObject input { { "orderDataBase",
                                  QJsonObject { { "date", "2026-12-19" }, { "comment", "eilig <bitte> & sorgsam" },
                                      { "orderNumber", "A-17" } } },
        { "customer", QJsonObject { { "customerNumber", 12 }, { "email", "a@b.de" } } }, { "billingAddress", billing },
        { "shippingAddress", address } };
    const QJsonObject order = json("shopOrderOf",
        { fixture("plate_kb_switch_t1p5.step"),
            QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) });
    const QByteArray xml = QByteArray::fromBase64(order.value("base64Xml").toString().toLatin1());
    // In Latin-1 the "ü" is the single byte FC; UTF-8 would give the two bytes C3 BC and fail
    // here.
    EXPECT_TRUE(xml.contains("M\xfc"
                             "nchen"))
        << "Latin-1";
    // Looks at the escaped form in the bytes; the parsed comment further down shows that it reads
    // back as entered.
    EXPECT_TRUE(xml.contains("eilig &lt;bitte&gt; &amp; sorgsam"));
    const Order parsed = parseOrder(xml);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.one("Auftragsdaten/Auftrag/Bemerkung"), QString("eilig <bitte> & sorgsam"));
    EXPECT_EQ(parsed.one("Auftragsdaten/Auftrag/KundenAuftragsNr"), QString("A-17"));
    EXPECT_EQ(parsed.one("Auftragsdaten/Kunde/KundenNr"), QString("12"));
    EXPECT_EQ(parsed.one("Auftragsdaten/Kunde/Email"), QString("a@b.de"));
    EXPECT_EQ(parsed.one("Auftragsdaten/Rechnungsanschrift/Ort"), QString::fromUtf8("M\u00fcnchen"));
    // The shipping fields repeat the billing fields, and for this input the flag is expected to be
    // 1.
    EXPECT_EQ(parsed.one("Auftragsdaten/Lieferanschrift/IstRechnungsanschrift"), QString("1"));
    EXPECT_EQ(
        parsed.one("Auftragsdaten/Auftragspositionen/Auftragsposition/Hauptbaugruppe/ArtTafelbelegung"), QString("O"));

    QStringList names;
    for (const QJsonValue& resource : order.value("resources").toArray()) {
        const QString name = resource.toObject().value("fileName").toString();
        EXPECT_TRUE(name.startsWith("shop_order_A-17")) << name.toStdString();
        EXPECT_FALSE(QByteArray::fromBase64(resource.toObject().value("base64Content").toString().toLatin1()).isEmpty())
            << name.toStdString();
        names.push_back(name);
    }
    // The project file the XML refers to must be among the delivered resources, so the order is
    // complete in itself.
    EXPECT_TRUE(names.contains(parsed.one("Auftragsdaten/Auftrag/Auftragsdatei")));
    EXPECT_EQ(parsed.one("Auftragsdaten/Auftrag/Auftragsdatei"), QString("shop_order_A-17.kelo"));
    EXPECT_FALSE(names.filter(QRegularExpression("_input\\.step$")).isEmpty());

    // Valid JSON, but without customer and addresses, so it gets past JSON.parse and is refused by
    // the order's own input check.
    const kelo::ScriptResult refused
        = run("shopOrderOf", { fixture("plate_kb_switch_t1p5.step"), R"({"orderDataBase":{"orderNumber":"A"}})" });
    EXPECT_EQ(refused.type, kelo::ScriptResult::Type::Error);
    EXPECT_TRUE(refused.error.contains("run(): Order data input invalid: ")) << refused.error.toStdString();
}

// The graph representation goes to the server as JSON in one POST and into
// the file, the same text in both.
TEST_F(ErpExportTest, TheGraphRepresentationIsPostedAndWritten)
{
    FAIL_WITHOUT_FIXTURES();
    const QString file = out("graph.json");
    // The configuration has to reach the handler before postGraph runs.
    erpConfig({ { "serverUrl", server.url("/ok") }, { "filePath", file } });
    EXPECT_EQ(json("postGraph", { fixture("sm_hat_bracket_t2.step") }).value("result"), QJsonValue(true));
    // Guards the access to the first request and also shows that the graph was posted only once.
    ASSERT_EQ(server.requests.size(), 1u);
    const SeenRequest& seen = server.requests[0];
    EXPECT_EQ(seen.method, QByteArray("POST"));
    EXPECT_EQ(seen.path, QByteArray("/ok"));
    EXPECT_EQ(seen.contentType, QByteArray("application/json"));
    const QJsonObject rep = QJsonDocument::fromJson(seen.body).object();
    EXPECT_EQ(rep.value("erpInterfaceVersion"), QJsonValue("v1"));
    EXPECT_FALSE(rep.value("articles").toArray().isEmpty());
    // A comparison byte for byte, so even different formatting of the same JSON would fail.
    EXPECT_EQ(readAll(file), seen.body);
}

// A post the server refuses, or one that reaches no server, makes the export
// fail; the file is written all the same.
TEST_F(ErpExportTest, AFailedPostIsReportedAndTheFileStillWritten)
{
    FAIL_WITHOUT_FIXTURES();
    // Listening without a port number lets the system pick a free one. The port is read before
    // close(), as serverPort() gives 0 afterwards; once closed, nothing listens there and the
    // connection fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1/orders").arg(closed.serverPort());
    closed.close();
    for (const QString& url : { server.url("/refused"), nobody }) {
        const QString file = out("graph.json");
        // Both rounds use the same file name. Without the removal, the file of the first round
        // could satisfy the check in the second.
        QFile::remove(file);
        erpConfig({ { "serverUrl", url }, { "filePath", file } });
        EXPECT_EQ(json("postGraph", { fixture("plate_kb_switch_t1p5.step") }).value("result"), QJsonValue(false))
            << url.toStdString();
        // fromJson() gives an empty object for text that does not parse, so this covers empty and
        // broken content alike.
        EXPECT_FALSE(QJsonDocument::fromJson(readAll(file)).object().isEmpty()) << url.toStdString();
    }
    EXPECT_EQ(server.requests.size(), 1u) << "the refused one";
}

// Article names longer than allowed stop the export with a warning that
// names them: nothing is posted or written.
TEST_F(ErpExportTest, TooLongArticleNamesStopTheExport)
{
    FAIL_WITHOUT_FIXTURES();
    const QString file = out("graph.json");
    // The article name checked below has 20 characters against a limit of 3. The path "/ok" would
    // be answered with 200, so the failed result cannot come from the server.
    erpConfig({ { "serverUrl", server.url("/ok") }, { "filePath", file }, { "articleNameMaxLength", 3 } });
    const QJsonObject stopped = json("postGraph", { fixture("plate_kb_switch_t1p5.step") });
    EXPECT_EQ(stopped.value("result"), QJsonValue(false));
    EXPECT_TRUE(server.requests.empty());
    EXPECT_FALSE(QFile::exists(file));
    // The warning is the only dialog of the run.
    ASSERT_EQ(answerer.requests.size(), 1u);
    const auto* box = std::get_if<WidgetConfigContent<WidgetType::messageBox>>(&answerer.requests[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, MessageBoxType::warning);
    // The expected title comes from the script's own translation, so the check holds in whatever
    // language is active.
    EXPECT_EQ(box->title, stopped.value("failed").toString());
    EXPECT_TRUE(box->text.contains("plate_kb_switch_t1p5")) << box->text.toStdString();
}

} // namespace
} // namespace kelo::backend
