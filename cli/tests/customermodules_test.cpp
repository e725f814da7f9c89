// The customer modules run as a module run would run them: the batch
// conversion of a fixture CAD file into a graph representation file, what it
// refuses and that it never removes a file it did not convert.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Runs customer modules through the kelocli program and examines both the JSON they return and the
// files they leave. The script below is stored as customer.js for each test, and its exported
// functions are thin wrappers that take positional arguments, call a module and return the result
// as JSON text. The fixture's run() starts the program with one of these functions by name and
// unpacks the answer. Folders for input, output and a forbidden place lie in a temporary directory
// that goes away with the test. Small readers for XML and CSV let the tests look at exported files
// by structure instead of as plain text.
const QByteArray customerModule
    = "import { run as lumbo } from 'qrc:/js/usr/lumbo/main.js';\n"
      "// Argument: the configuration as JSON.\n"
      "export function batch() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  return JSON.stringify(lumbo(JSON.parse(a[0])));\n"
      "}\n"
      "import { run as dorvelShop } from 'qrc:/js/opt/erp/dorvel_shop.js';\n"
      "import { addData } from 'qrc:/js/src/cli_add_data.js';\n"
      "// Arguments: a CAD file, then the order input as JSON.\n"
      "export function erp() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var data = kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.io.fs.readFile(a[0])));\n"
      "  var added = addData([{ importId: 'a', data: data }]);\n"
      "  if (added[0].tag !== 'AddSuccess') { kelo.throwError('not added: ' + JSON.stringify(added)); }\n"
      "  var numbers = kelo.graph.vertices().map(function (v) {\n"
      "    return { n: kelo.util.toNumber(v), type: kelo.node.workStepType(v),\n"
      "      input: kelo.node.inputAssembly(v) !== undefined }; });\n"
      "  return JSON.stringify({ order: dorvelShop(JSON.parse(a[1])), nodes: numbers });\n"
      "}\n"
      "import { writeArticleCsvFiles } from 'qrc:/js/usr/fenra/article_csv_export.js';\n"
      "// Arguments: the output folder, then CAD files.\n"
      "export function scalePrices() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var added = addData(a.slice(1).map(function (path) { return { importId: path,\n"
      "    data: kelo.util.arrayBufferToString(kelo.util.toBase64(kelo.io.fs.readFile(path))) }; }));\n"
      "  return JSON.stringify({ added: added.map(function (r) { return r.tag; }),\n"
      "    files: writeArticleCsvFiles(a[0]) });\n"
      "}\n"
      "import { run as fenraConfiguration } from 'qrc:/js/usr/fenra/configuration.js';\n"
      "// The configuration of an installation that has only legacy settings.\n"
      "export function configuration() {\n"
      "  var s = kelo.io.settings;\n"
      "  s.write('sheetNodeMergingEnabled', 'false');\n"
      "  s.write('gui_local_settings_automatic_process_config',\n"
      "    JSON.stringify({ automaticDeburringEnabled: false, manualDeburringEnabled: true }));\n"
      "  s.write('gui_local_settings_bend_line_engraving_length', '12');\n"
      "  s.write('globalMaterial', JSON.stringify({ identifier: 'm1', name: 'M' }));\n"
      "  var result = fenraConfiguration();\n"
      "  return JSON.stringify({ scripts: result.scripts, shared: kelo.sharedData.read(),\n"
      "    history: kelo.graphManipulator.maxHistorySize() });\n"
      "}\n";

// What is left of a program run once its output is unpacked. After an error, or when the output
// was no JSON, value is an empty object, so tests look at type before they use it.
struct Answer {
    QString type;
    QString error;
    QJsonObject value;
};

class CustomerModulesTest : public ::testing::Test {
protected:
    // The output folder is deliberately not among those made here: the conversion has to create
    // it. ASSERT in SetUp keeps the test body from running when a folder could not be made.
    void SetUp() override
    {
        kelocli.writeScript(QStringLiteral("customer.js"), customerModule);
        ASSERT_TRUE(QDir().mkpath(inDir()));
        ASSERT_TRUE(QDir().mkpath(outsideDir()));
    }

    Answer run(const QString& function, const QStringList& arguments, const QStringList& options = {})
    {
        QStringList all { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("customer.js"), QStringLiteral("--function"), function };
        // Extra options go in front and positional arguments last. The script sees the latter by
        // position, a[0] being the first entry of arguments.
        all = options + all + arguments;
        const RunResult result = kelocli.run(all);
        EXPECT_TRUE(result.finished) << result.err.toStdString();
        // Output that is not JSON parses to a null document and thus to an empty object. The type
        // is then empty and the caller's check for "Success" fails, with no separate parse check
        // needed.
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        // The answer is JSON within JSON: the script returns a string made by JSON.stringify,
        // which the program puts as text into its own result. An output of
        // {"type":"Success","return":"{\"status\":\"success\"}"} therefore needs a second parse
        // before status can be read.
        return { answer.value("type").toString(), answer.value("error").toString(),
            QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object() };
    }

    // The batch conversion with the input folder allowed on the command line.
    Answer batch(const QString& input, bool dryRun)
    {
        const QJsonObject config { { "inputFilePath", input }, { "outputDirPath", outDir() },
            { "dryRunEnabled", dryRun } };
        // The allowed input folders travel as a script argument, apart from the configuration that
        // names the input file. Just inDir() is listed, which is what makes outsideDir() a
        // forbidden place in the refusal test.
        const QJsonObject allowed { { "type", "lumboInputDirs" }, { "content", QJsonArray { inDir() } } };
        return run(QStringLiteral("batch"), { QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)) },
            { QStringLiteral("--script-arg"),
                QString::fromUtf8(QJsonDocument(allowed).toJson(QJsonDocument::Compact)) });
    }

    QString inDir() const { return dir.filePath(QStringLiteral("in")); }
    QString outsideDir() const { return dir.filePath(QStringLiteral("outside")); }
    QString outDir() const { return dir.filePath(QStringLiteral("out")); }
    // Names without their folder, sorted by name as QDir does by default. A folder that does not
    // exist gives an empty list, so this can be asked even when nothing was ever written.
    QStringList written() const { return QDir(outDir()).entryList(QDir::Files); }

    // A copy of a fixture, since the conversion consumes its input.
    QString copyFixture(const std::string& relative, const QString& folder)
    {
        // Keeps the last part of the relative path: "step/asm_as1_nested.step" becomes
        // "asm_as1_nested.step" in the given folder. QFile::copy does not overwrite, so copying
        // the same fixture twice into one folder fails the expectation below.
        const QString target = folder + "/" + QString::fromStdString(relative).section('/', -1);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(kelo::testing::fixturePath(relative).string()), target));
        return target;
    }

    QString writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The data reach the disk when the QFile is destroyed on return, before the caller can
        // start the program on the path.
        file.write(content);
        return path;
    }

    Kelocli kelocli;
    QTemporaryDir dir;
};

TEST_F(CustomerModulesTest, BatchConversionTurnsAFixtureAssemblyIntoAGraphRepresentationFile)
{
    // Absent fixtures fail the test instead of skipping it, so a machine without them cannot pass
    // unnoticed.
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString input = copyFixture("step/asm_as1_nested.step", inDir());
    const Answer answer = batch(input, false);
    ASSERT_EQ(answer.type, QString("Success")) << answer.error.toStdString();
    EXPECT_EQ(answer.value.value("status").toString(), QString("success"));
    EXPECT_FALSE(QFile::exists(input)) << "a converted input is consumed";

    // The result takes the base name of its input with .json in place of .step. Comparing the full
    // list also rules out leftover or additional files.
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
        // Missing scaleData reads as an empty array, so both no entry and one entry pass here. The
        // count of priced articles after the loop makes sure that at least one article really had
        // an entry.
        EXPECT_LE(scale.size(), 1) << QJsonDocument(article.toObject()).toJson().toStdString();
        priced += scale.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(priced, 0);
}

TEST_F(CustomerModulesTest, BatchConversionDryRunConvertsButKeepsTheInputAndWritesNothing)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString input = copyFixture("step/asm_as1_nested.step", inDir());
    const Answer answer = batch(input, true);
    ASSERT_EQ(answer.type, QString("Success")) << answer.error.toStdString();
    // A dry run reports the same status as a real one. The difference shows in the folders alone:
    // the input is still there and no output file exists.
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
    // As text this path begins with the allowed folder, yet it leads to the victim file outside. A
    // check that compared prefixes without resolving ".." first would let it through.
    const QString sneaky = inDir() + "/../outside/victim.step";
    struct Case {
        const char* name;
        QString input;
        QString type;
        QString error;
        QString status;
        QStringList written;
    };
    // A file that can be read but holds no model counts as a finished run: type Success, with
    // inputFileInvalid as the status in broken.json. A path that is refused or does not exist is
    // an Error and leaves no status file.
    const std::vector<Case> cases {
        { "invalid file", invalid, "Success", "", "inputFileInvalid", { "broken.json" } },
        { "outside the allowed folder", outside, "Error", "Input path not allowed: ", "", {} },
        { "dot-dot out of the allowed folder", sneaky, "Error", "Input path not allowed: ", "", {} },
        { "missing file", inDir() + "/missing.step", "Error", "Input path invalid: ", "", {} },
    };
    for (const Case& c : cases) {
        // Clears the output before each case. Otherwise broken.json from the first case would
        // still be listed for the refusals that must write nothing.
        QDir(outDir()).removeRecursively();
        // Dry run is off, the mode in which a converted input is removed. That is what gives the
        // checks for the surviving files after the loop their meaning.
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
    // The path is a number where text is required. batch() accepts a QString only, so this test
    // builds the configuration itself and calls run() directly.
    const QJsonObject config { { "inputFilePath", 3 }, { "outputDirPath", outDir() } };
    const Answer answer
        = run(QStringLiteral("batch"), { QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)) });
    EXPECT_EQ(answer.type, QString("Error"));
    // The message repeats the received configuration as compact JSON. QJsonObject writes its keys
    // in alphabetical order, which is why inputFilePath stands before outputDirPath in the
    // expected text.
    EXPECT_TRUE(answer.error.contains(
        "Config argument invalid;\nReceived config:\n{\"inputFilePath\":3,\"outputDirPath\":\"" + outDir()
        + "\"}\nExample config:\n{\"inputFilePath\":\"path/to/input/file.step\",\"outputDirPath\":"
          "\"path/to/target/dir\",\"dryRunEnabled\":true}"))
        << answer.error.toStdString();
}

// An element of a parsed XML document with its children in order.
struct Element {
    QString name;
    // Character data directly inside this element; text of nested elements is kept with them.
    QString text;
    // Held by pointer so that an element keeps its address when the list grows. The parser below
    // relies on this, as it keeps raw pointers to elements still open.
    std::vector<std::unique_ptr<Element>> children;

    // Gives the first child of that name, or nullptr if there is none. The tree keeps ownership,
    // so the pointer is good only as long as the root lives.
    const Element* child(const QString& childName) const
    {
        for (const auto& c : children) {
            if (c->name == childName) {
                return c.get();
            }
        }
        return nullptr;
    }
    QStringList childNames() const
    {
        QStringList names;
        for (const auto& c : children) {
            names << c->name;
        }
        return names;
    }
    // An absent child yields the marker text instead of a null pointer. A failed comparison then
    // shows "<missing>", which differs from a child that is present but empty.
    QString value(const QString& childName) const
    {
        const Element* c = child(childName);
        return c == nullptr ? QString("<missing>") : c->text;
    }
};

// Parses with Qt's XML reader, which refuses a document that is not well-formed.
std::unique_ptr<Element> parseXml(const QByteArray& bytes, QString* error)
{
    QXmlStreamReader reader(bytes);
    std::unique_ptr<Element> root;
    // The chain of elements not yet closed, innermost last. For <a><b>x</b></a> it goes from a, to
    // a b, back to a, and ends empty; text and new children belong to its last entry.
    std::vector<Element*> open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            auto element = std::make_unique<Element>();
            element->name = reader.name().toString();
            // Taken before the move below, after which the unique_ptr is empty and could no longer
            // give the address.
            Element* raw = element.get();
            if (open.empty()) {
                root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            open.push_back(raw);
        } else if (reader.isCharacters() && !open.empty()) {
            // Appends, because the reader may deliver the text of one element in several pieces,
            // for instance around child elements.
            open.back()->text += reader.text().toString();
        } else if (reader.isEndElement()) {
            open.pop_back();
        }
    }
    // An error also ends the loop, since atEnd() is true after one. The part of the tree built so
    // far is dropped, so a caller gets either the whole document or nullptr with the reason.
    if (reader.hasError()) {
        *error = reader.errorString();
        return nullptr;
    }
    return root;
}

TEST_F(CustomerModulesTest, ErpOrderOfAFixturePartIsWellFormedLatin1XmlWithItsFilesBeside)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString part = QString::fromStdString(kelo::testing::fixturePath("step/sm_hat_bracket_t2.step").string());
    // The comment carries an umlaut, an ampersand and angle brackets to test both encoding and
    // escaping. The order number A-17 turns up again in every expected file name. Both addresses
    // hold the same values, apart from the tag of the billing one.
    const QJsonObject order { { "orderDataBase",
                                  QJsonObject { { "date", "2026-12-19" },
                                      { "comment", QString::fromUtf8("Müller & <Co>") }, { "orderNumber", "A-17" } } },
        { "customer", QJsonObject { { "customerNumber", 4711 }, { "email", "a@b.c" } } },
        { "billingAddress",
            QJsonObject { { "tag", "drvRegularAddress" }, { "title", "Herr" }, { "company", "F" },
                { "genericLine0", "x" }, { "genericLine1", "" }, { "street", "S 1" }, { "zipCode", "1" },
                { "city", "C" }, { "countryCode", "DE" } } },
        { "shippingAddress",
            QJsonObject { { "title", "Herr" }, { "company", "F" }, { "genericLine0", "x" }, { "genericLine1", "" },
                { "street", "S 1" }, { "zipCode", "1" }, { "city", "C" }, { "countryCode", "DE" } } } };
    const Answer answer
        = run(QStringLiteral("erp"), { part, QString::fromUtf8(QJsonDocument(order).toJson(QJsonDocument::Compact)) });
    ASSERT_EQ(answer.type, QString("Success")) << answer.error.toStdString();
    const QJsonObject result = answer.value.value("order").toObject();
    const QByteArray xml = QByteArray::fromBase64(result.value("base64Xml").toString().toLatin1());

    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
    ASSERT_TRUE(xml.startsWith(declaration)) << xml.left(80).toStdString();
    EXPECT_FALSE(xml.mid(declaration.size()).contains('\n')) << "no other line breaks";
    // In Latin-1 the umlaut is the single byte FC, where UTF-8 would have two. The hex escape in
    // the literal ends by itself, because the l after it is no hex digit; a following letter from
    // a to f would be swallowed.
    EXPECT_TRUE(xml.contains("<Bemerkung>M\xFCller &amp; &lt;Co&gt;</Bemerkung>")) << "Latin-1 and escapes";

    QString error;
    const auto root = parseXml(xml, &error);
    ASSERT_NE(root, nullptr) << error.toStdString();
    EXPECT_EQ(root->name, QString("Auftragsdaten"));
    EXPECT_EQ(root->childNames(),
        (QStringList { "Auftrag", "Kunde", "Rechnungsanschrift", "Lieferanschrift", "Auftragspositionen" }));
    const Element* auftrag = root->child("Auftrag");
    EXPECT_EQ(auftrag->childNames(), (QStringList { "ErteiltAm", "Bemerkung", "KundenAuftragsNr", "Auftragsdatei" }));
    // The reader decodes the bytes by the declared encoding and resolves the escapes, so the text
    // must come back as it was put in.
    EXPECT_EQ(auftrag->value("Bemerkung"), QString::fromUtf8("Müller & <Co>"));
    EXPECT_EQ(auftrag->value("Auftragsdatei"), QString("shop_order_A-17.kelo"));
    EXPECT_EQ(root->child("Kunde")->childNames(), (QStringList { "KundenNr", "Email" }));
    EXPECT_EQ(root->child("Kunde")->value("KundenNr"), QString("4711"));
    EXPECT_EQ(root->child("Rechnungsanschrift")->childNames(),
        (QStringList { "Anrede", "Firma", "Name1", "Name2", "Strasse", "PLZ", "Ort", "Land" }));
    // The delivery address equals the billing address in this order, and the export marks it so
    // with a 1.
    EXPECT_EQ(root->child("Lieferanschrift")->value("IstRechnungsanschrift"), QString("1"));

    // One flat part: one position, a sheet-metal part without sub-assemblies.
    const Element* positions = root->child("Auftragspositionen");
    ASSERT_EQ(positions->children.size(), 1u);
    const Element* position = positions->children[0].get();
    EXPECT_EQ(position->childNames(),
        (QStringList { "Hauptbaugruppe", "Bezeichnung", "ArtikelNr", "ZeichnungNr", "Zng_Index", "Menge" }));
    const Element* main = position->child("Hauptbaugruppe");
    for (const char* name : { "Bezeichnung", "ArtikelNr", "ZeichnungNr", "Zng_Index", "Menge" }) {
        // The position repeats these values of its main assembly. Two absent elements would
        // compare equal as "<missing>", but the list of child names above has already shown that
        // the position has them.
        EXPECT_EQ(position->value(name), main->value(name)) << name;
    }
    EXPECT_EQ(main->value("Zng_Index"), QString("-"));
    EXPECT_EQ(main->value("Einheit"), QString("stck"));
    EXPECT_EQ(main->value("ArtTafelbelegung"), QString("O"));
    EXPECT_EQ(main->value("Dicke"), QString("2.00"));
    for (const char* name : { "Laenge", "Breite" }) {
        const QString text = main->value(name);
        // Three decimals are required: "123.456" leaves "456" after the point. Text without a
        // point leaves nothing and fails.
        EXPECT_EQ(text.section('.', 1).size(), 3) << name << " " << text.toStdString();
        EXPECT_GT(text.toDouble(), 10) << name;
    }
    EXPECT_EQ(main->child("MengeE"), nullptr) << "only sub-assemblies have a source count";
    ASSERT_NE(main->child("Baugruppen"), nullptr);
    EXPECT_TRUE(main->child("Baugruppen")->children.empty());

    // The files beside the order: per node its drawing and input model, and
    // the project; every document the order names is one of them.
    QStringList resources;
    for (const auto& r : result.value("resources").toArray()) {
        resources << r.toObject().value("fileName").toString();
        EXPECT_FALSE(r.toObject().value("base64Content").toString().isEmpty()) << resources.back().toStdString();
    }
    QStringList expected;
    // The expected names are built from the graph of the same run, since node numbers are not
    // fixed. A sheetCutting node 3 with an input model gives shop_order_A-17_3.geo and then
    // shop_order_A-17_3_input.step. The project file comes last, and the order of the list is
    // compared too.
    for (const auto& n : answer.value.value("nodes").toArray()) {
        const QJsonObject node = n.toObject();
        const QString number = QString::number(node.value("n").toInt());
        const QString type = node.value("type").toString();
        if (type == "sheetCutting" || type == "sheetBending") {
            expected << "shop_order_A-17_" + number + ".geo";
        }
        if (node.value("input").toBool()) {
            expected << "shop_order_A-17_" + number + "_input.step";
        }
    }
    expected << "shop_order_A-17.kelo";
    EXPECT_EQ(resources, expected);
    const Element* documents = main->child("Dokumente");
    ASSERT_NE(documents, nullptr);
    // Without at least one document the loop below would pass without having checked anything.
    ASSERT_FALSE(documents->children.empty());
    for (const auto& document : documents->children) {
        EXPECT_TRUE(resources.contains(document->value("Dateiname"))) << document->value("Dateiname").toStdString();
        EXPECT_TRUE(document->child("Flags")->children.empty()) << "no PDF, no flags";
    }
}

// Reads a CSV file with Python's csv module, the delimiter taken from the
// header line; the rows as a JSON array of arrays of texts.
QJsonArray readCsv(const QString& path)
{
    QProcess python;
    // The path is handed over as an argument and not pasted into the Python text, so quotes or
    // blanks in it do no harm. A semicolon anywhere in the first line decides for the semicolon as
    // delimiter, otherwise it is the comma.
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import csv, json, sys\n"
                           "text = open(sys.argv[1], newline='').read()\n"
                           "delimiter = ';' if ';' in text.splitlines()[0] else ','\n"
                           "print(json.dumps(list(csv.reader(text.splitlines(), delimiter=delimiter))))\n"),
            path });
    // waitForFinished counts in milliseconds, hence the factor. If Python does not start or prints
    // nothing useful, the result is an empty array, which the caller's check of the row count
    // stops.
    EXPECT_TRUE(python.waitForFinished(kelo::testing::scaledSeconds(10) * 1000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

TEST_F(CustomerModulesTest, ScalePriceCsvOfFixturePartsHasAColumnPerPriceAndARowPerQuantity)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    const QString part = QString::fromStdString(kelo::testing::fixturePath("step/sm_hat_bracket_t2.step").string());
    const QString assembly = QString::fromStdString(kelo::testing::fixturePath("step/asm_as1_nested.step").string());
    const Answer answer = run(QStringLiteral("scalePrices"), { outDir(), part, assembly });
    ASSERT_EQ(answer.type, QString("Success")) << answer.error.toStdString();
    EXPECT_EQ(answer.value.value("added").toArray(), (QJsonArray { "AddSuccess", "AddSuccess" }));
    const QJsonArray files = answer.value.value("files").toArray();
    ASSERT_GE(files.size(), 2);
    // Equal counts tie the paths the script reports to what is really in the output folder.
    EXPECT_EQ(written().size(), files.size());
    // The laser-cut part at least has its own manufacturing costs.
    int costed = 0;
    for (const auto& file : files) {
        const QString path = file.toString();
        EXPECT_TRUE(path.endsWith(".csv")) << path.toStdString();
        const QJsonArray rows = readCsv(path);
        ASSERT_GE(rows.size(), 2) << path.toStdString();
        EXPECT_EQ(rows[0].toArray(),
            (QJsonArray { "scaleValue", "scaleSellingPricePerPiece", "manufacturingPriceExclSurchargesPerPiece" }));
        // Starting from 0 makes the first quantity positive as well. Quantities 1, 5, 10 pass; a
        // repeated or smaller one fails.
        double previous = 0;
        for (int i = 1; i < rows.size(); ++i) {
            const QJsonArray row = rows[i].toArray();
            ASSERT_EQ(row.size(), 3) << path.toStdString();
            bool ok = false;
            const double quantity = row[0].toString().toDouble(&ok);
            EXPECT_TRUE(ok && quantity > previous) << "quantities ascend: " << path.toStdString();
            previous = quantity;
            const double selling = QString(row[1].toString()).replace(',', '.').toDouble(&ok);
            EXPECT_TRUE(ok && selling > 0) << path.toStdString() << " " << row[1].toString().toStdString();
            // Overwrites ok, so the selling price has to be judged before this line. A
            // manufacturing price of 0 is allowed in a single row, but it may not exceed the
            // selling price.
            const double manufacturing = QString(row[2].toString()).replace(',', '.').toDouble(&ok);
            costed += manufacturing > 0 ? 1 : 0;
            EXPECT_TRUE(ok && manufacturing >= 0 && manufacturing <= selling)
                << path.toStdString() << " " << QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString();
        }
    }
    // Guards against a column that holds nothing but zeros, which would satisfy the check of each
    // single row.
    EXPECT_GT(costed, 0);
}

// The interactive configuration of fenra on an installation with only legacy
// settings: the shared data come from them, and the scripts end with fenra's
// export.
TEST_F(CustomerModulesTest, FenraConfigurationTakesLegacySettingsAndAddsItsExport)
{
    const QJsonObject erp { { "type", "erpExportConfig" }, { "content", QJsonObject { { "filePath", "/tmp/x" } } } };
    const Answer answer = run(QStringLiteral("configuration"), {},
        { QStringLiteral("--script-arg"), QString::fromUtf8(QJsonDocument(erp).toJson(QJsonDocument::Compact)) });
    ASSERT_EQ(answer.type, QString("Success")) << answer.error.toStdString();
    const QJsonObject shared = answer.value.value("shared").toObject();
    // The legacy store holds text, the shared data typed values: "false" must arrive as a boolean
    // and "12" as a number. QJsonValue compares the type too, so the string "false" would not
    // pass.
    EXPECT_EQ(shared.value("sheetMergingEnabled"), QJsonValue(false));
    // Two legacy switches merge into one mode: automatic deburring off and manual on gives
    // manualSingleSided. The old switches must not appear beside it, as the whole object is
    // compared.
    EXPECT_EQ(
        shared.value("automaticProcessConfig").toObject(), (QJsonObject { { "deburringMode", "manualSingleSided" } }));
    EXPECT_EQ(shared.value("bendLineEngravingLength"), QJsonValue(12));
    EXPECT_EQ(shared.value("defaultBendLineEngravingMode"), QJsonValue("none"));
    // The legacy setting was an object with identifier and name; the identifier alone is carried
    // over.
    EXPECT_EQ(shared.value("defaultSheetMaterialId"), QJsonValue("m1"));
    EXPECT_EQ(answer.value.value("history"), QJsonValue(0)) << "no limit of the undo history";

    QStringList functions;
    for (const auto& script : answer.value.value("scripts").toArray()) {
        const QJsonObject entry = script.toObject();
        EXPECT_FALSE(entry.value("name").toString().isEmpty());
        functions << entry.value("modulePath").toString() + ":" + entry.value("functionName").toString();
    }
    // Five fixed entries and fenra's own at the end make six. With fewer, the check of the first
    // five and the one of the last could look at the same entry.
    ASSERT_GE(functions.size(), 6);
    EXPECT_EQ(functions.mid(0, 5),
        (QStringList { "src/gui_internal.js:showArticleNameElisionDialog", "src/gui_internal.js:showCalcSettingsDialog",
            "src/gui_internal.js:showExportSettingsDialog", "src/gui_export.js:runGuiExport",
            "src/gui_erp_export.js:run" }));
    EXPECT_EQ(functions.back(), QString("article_csv_export.js:run"));
    const QJsonObject fenra = answer.value.value("scripts").toArray().last().toObject();
    EXPECT_EQ(fenra.value("icon"), QJsonValue(0xe138));
    EXPECT_EQ(fenra.value("name"), QJsonValue("Artikel CSV Export"));
    // The table menu has nine entries, so counts of 0 or 9 pass while a partial menu, say of 4,
    // leaves a remainder.
    EXPECT_EQ(functions.filter("src/gui_table_io.js:").size() % 9, 0) << "the table menu comes whole or not at all";
}

} // namespace
} // namespace kelo::cli
