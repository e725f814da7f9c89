// The documents of a fixture job as a person sees them: the job cards render
// to PDF pages that are not blank, a barcode reader reads each work step's
// barcode, and the bill of materials holds its 58 columns in order with one
// row per component article.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/timefactor.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Runs a JavaScript module inside kelocli and checks what comes back in two ways: the JSON text an
// exported function returns, and the PDF files it writes into a temporary folder. This one module
// text serves the fixture and two stand-alone tests, which pick documents, coating or tubeCard by
// name. Standard output is parsed as an object whose return field is a string, and that string is
// parsed again because these functions stringify their result. Checks on PDF files go through
// external programs and are skipped where those are not installed, while checks on the returned
// JSON mostly run first.
const QByteArray documentsModule
    = "import { createJobCard, processName } from 'qrc:/js/src/export_job_card.js';\n"
      "import { createEntry, createCsv, entryKeys } from 'qrc:/js/src/export_bom.js';\n"
      "import { isComponentArticle } from 'qrc:/js/lib/graph_utils.js';\n"
      "import { createCalcCache } from 'qrc:/js/src/export_calc_cache.js';\n"
      "import { createInternalCalc } from 'qrc:/js/src/export_calculation.js';\n"
      "import { createBendDrawing } from 'qrc:/js/src/export_bend_drawing.js';\n"
      "const g = kelo.graph, node = kelo.node;\n"
      "function add(path, multiplicity) {\n"
      "  var before = g.vertices().map(function (v) { return JSON.stringify(node.rootId(v)); });\n"
      "  kelo.graphManipulator.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } }]);\n"
      "  g.vertices().filter(function (v) { return before.indexOf(JSON.stringify(node.rootId(v))) < 0\n"
      "    && g.targets(v).length === 0; }).map(node.rootId).forEach(function (root) {\n"
      "    kelo.graphManipulator.changeImportMultiplicity(node.vertexFromRootId(root), multiplicity); });\n"
      "}\n"
      "import { createCoatingDetails } from 'qrc:/js/src/export_coating_details.js';\n"
      "import { computeCommandsFaceArea } from 'qrc:/js/lib/node_utils.js';\n"
      "import { squareMmToString } from 'qrc:/js/src/export_utils.js';\n"
      "function of(type) { return g.vertices().filter(function (v) { return node.workStepType(v) === type; })[0]; }\n"
      "// A coating node after the bent part whose two commands colour faces of\n"
      "// the same body: one detail section for it with the area of both.\n"
      "export function coating() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  add(a[1], 2);\n"
      "  var row = kelo.tables.get('process').content.filter(function (r) { return r.type === 'powderCoating'; })[0];\n"
      "  kelo.graphManipulator.createNode('powderCoating', row.identifier);\n"
      "  kelo.graphManipulator.addArc(of('sheetBending'), of('transform'));\n"
      "  var face = function (f) { return { assemblyPath: { indices: [] }, descriptor: { type: 'face', content: { "
      "value: f } } }; };\n"
      "  kelo.graphManipulator.setCommands(of('transform'),\n"
      "    [{ type: 'setColor', content: { entities: [face(0), face(1)], color: { entries: [1, 0, 0] } } },\n"
      "     { type: 'setColor', content: { entities: [face(2)], color: { entries: [0, 0, 1] } } }]);\n"
      "  var rows = createCoatingDetails(of('transform')), headings = [], images = [], texts = [];\n"
      "  rows.forEach(function (r) { r.forEach(function (item) {\n"
      "    if (item.type === 'heading') { headings.push(item.content.level); }\n"
      "    if (item.type === 'image') { images.push(item.content.uuid); }\n"
      "    if (item.type === 'table') { item.content.rows.forEach(function (c) { texts.push(c.map(function (x) {\n"
      "      return x.text; }).join('|')); }); } }); });\n"
      "  kelo.io.fs.writeFile(a[0] + '/coating.pdf', kelo.documentCreator.renderIntoPdf(rows, { orientation: "
      "'portrait' }));\n"
      "  var area = computeCommandsFaceArea(of('transform'));\n"
      "  var notTransform;\n"
      "  try { createCoatingDetails(of('sheetBending')); } catch (e) { notTransform = String(e.message || e); }\n"
      "  return JSON.stringify({ headings: headings, images: images, texts: texts, notTransform: notTransform,\n"
      "    area: squareMmToString(area, 3), total: squareMmToString(2 * area, 3) });\n"
      "}\n"
      "import { tubeCuttingPaths, pathLength } from 'qrc:/js/src/export_utils.js';\n"
      "// The job card of a tube part: its cuts from the unfolded drawing.\n"
      "export function tubeCard() {\n"
      "  add(kelo.sharedData.positionalArguments()[0], 1);\n"
      "  var cut = of('tubeCutting'), rows = [];\n"
      "  createJobCard(g.article(cut)).forEach(function (row) { row.forEach(function (item) {\n"
      "    if (item.type === 'table') { item.content.rows.forEach(function (c) {\n"
      "      rows.push(c.map(function (x) { return x.text; }).join('|')); }); } }); });\n"
      "  return JSON.stringify({ rows: rows, lengths: tubeCuttingPaths(cut).map(pathLength) });\n"
      "}\n"
      "// Job cards as PDF files in the folder; the steps' names, the BOM in two locales.\n"
      "export function documents() {\n"
      "  var a = kelo.sharedData.positionalArguments(), dir = a[0];\n"
      "  for (var i = 1; i < a.length; i += 2) { add(a[i], Number(a[i + 1])); }\n"
      "  var articles = g.articles().filter(isComponentArticle), cache = createCalcCache();\n"
      "  var cards = articles.map(function (article, k) {\n"
      "    var file = dir + '/card' + k + '.pdf';\n"
      "    kelo.io.fs.writeFile(file, kelo.documentCreator.renderIntoPdf(createJobCard(article),\n"
      "      { orientation: 'portrait' }));\n"
      "    return { file: file, steps: article.map(processName),\n"
      "      types: article.map(function (v) { return node.processType(v); }) };\n"
      "  });\n"
      "  var entries = articles.map(function (article, k) { return createEntry(article, k + 1, cache); });\n"
      "  kelo.io.fs.writeFile(dir + '/calculation.pdf', kelo.documentCreator.renderIntoPdf(createInternalCalc([], "
      "cache),\n"
      "    { orientation: 'portrait' }));\n"
      "  // The bend drawing of the bent part, and its tables as texts.\n"
      "  var bent = g.vertices().filter(function (v) { return node.workStepType(v) === 'sheetBending'; })[0];\n"
      "  var drawing = createBendDrawing(bent), tables = [];\n"
      "  drawing.forEach(function (row) { row.forEach(function (item) { if (item.type === 'table') {\n"
      "    var text = function (cells) { return cells.map(function (c) { return c.text; }).join('|'); };\n"
      "    tables.push([text(item.content.columnHeaders)].concat(item.content.rows.map(text))); } }); });\n"
      "  kelo.io.fs.writeFile(dir + '/bend.pdf', kelo.documentCreator.renderIntoPdf(drawing, { orientation: 'portrait' "
      "}));\n"
      "  var notBent;\n"
      "  try { createBendDrawing(g.vertices().filter(function (v) { return node.workStepType(v) === 'sheet'; })[0]); "
      "}\n"
      "  catch (e) { notBent = String(e.message || e); }\n"
      "  // The job card of a nested sheet: its format and the count of sheets.\n"
      "  var sheetRows = [];\n"
      "  createJobCard(g.article(of('sheet'))).forEach(function (row) { row.forEach(function (item) {\n"
      "    if (item.type === 'table') { item.content.rows.forEach(function (c) {\n"
      "      sheetRows.push(c.map(function (x) { return x.text; }).join('|')); }); } }); });\n"
      "  return JSON.stringify({ cards: cards, keys: entryKeys(), emptyCard: createJobCard([]).length,\n"
      "    sheetRows: sheetRows,\n"
      "    bendTables: tables, notBent: notBent,\n"
      "    csv: createCsv(entries, 'en_US'), csvDe: createCsv(entries, 'de_DE') });\n"
      "}\n";

// Asks for all three programs at once, so a machine that has just pdftoppm also skips the tests
// that need nothing else. Some tests call this first and skip as a whole; others call it after
// their JSON checks, which then still count.
bool haveTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// Returns standard output alone; the exit code and standard error are not passed on. Callers
// therefore judge a run by its effect: the page files found afterwards, or the text returned.
QByteArray tool(const QString& name, const QStringList& arguments)
{
    QProcess process;
    process.start(name, arguments);
    // waitForFinished takes milliseconds, hence the factor 1000: a limit of 40 seconds becomes
    // 40000.
    process.waitForFinished(kelo::testing::scaledSeconds(40) * 1000);
    return process.readAllStandardOutput();
}

// Share of pixels that are not near white.
double inkShare(const QImage& image)
{
    // A page file that cannot be loaded gives a null image. Counting it as 0.0 makes it fail the
    // callers' lower bound just like a blank page, and keeps the division below away from a size
    // of zero.
    if (image.isNull()) {
        return 0.0;
    }
    // One byte per pixel after this conversion, so line[x] below is the brightness of pixel x,
    // from 0 for black to 255 for white. Rows may be padded at their end, which is why each row is
    // fetched by constScanLine instead of walking through one block.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    long ink = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            // Brightness 199 counts as ink and 200 does not, so faint smoothing around letters
            // adds nothing.
            ink += line[x] < 200 ? 1 : 0;
        }
    }
    // The width is widened to double before the multiplication, so the pixel count is not computed
    // in int. For an image of 500 x 700 pixels the callers' bound of 0.002 asks for more than 700
    // dark pixels out of 350000.
    return static_cast<double>(ink) / (static_cast<double>(gray.width()) * gray.height());
}

// Cells of one CSV line (quoted texts with doubled quotes).
std::vector<std::string> csvCells(const std::string& line, char delimiter)
{
    // Starting with one empty cell means that n delimiters outside quotes give n + 1 cells: an
    // empty line has one empty cell, and "a,," has three. Empty columns thus keep their position,
    // which the lookups by column index rely on.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // This test must come before the one for a closing quote, or the first quote of a pair
            // would end the quoted text. For the line "a""b",c the pair adds one quote and ++i
            // skips its second half, so the cells are a"b and c.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            // Reached only outside quotes, so a delimiter within a quoted text stays part of its
            // cell. With ';' as delimiter the unquoted 2,000000 is also a single cell.
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// Splits at "\r\n" only; a lone "\r" or "\n" stays in the line. Quotes are not looked at, so the
// texts passed in must not hold that pair inside a cell. The part after the last break is kept
// even when empty: "a\r\nb" gives two lines and "a\r\n" gives "a" and "". The exact row counts in
// the tests thus also check that the CSV does not end with a break.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            return out;
        }
        at = end + 2;
    }
}

// Serves two purposes: it is the expected result for entryKeys() and for the CSV header, and a
// key's position in it is the index of its cell in a row. A column added, removed or moved in the
// export has to be changed here at the same place.
const std::vector<std::string> bomColumns { "articleMaterialCosts", "articleMultiplicity", "articleName",
    "articlePartNumber", "articleDrawingNumber", "articleRevisionNumber", "articleComment", "articleSellingPrice",
    "articleSetupCosts", "articleUnitCosts", "articleMass", "automaticMechanicalDeburringComment",
    "automaticMechanicalDeburringRequired", "automaticMechanicalDeburringSetupTime",
    "automaticMechanicalDeburringUnitTime", "dieBendingComment", "dieBendingRequired", "dieBendingSetupTime",
    "dieBendingUnitTime", "sheetMaterialId", "globalMaterialId", "itemNumber", "laserSheetCuttingComment",
    "laserSheetCuttingFixedRotations", "laserSheetCuttingGasId", "laserSheetCuttingRequired",
    "laserSheetCuttingSetupTime", "laserSheetCuttingUnitTime", "manualMechanicalDeburringComment",
    "manualMechanicalDeburringRequired", "manualMechanicalDeburringSetupTime", "manualMechanicalDeburringUnitTime",
    "mechanicalDeburringDeburrDoubleSided", "sheetConsumption", "sheetId", "sheetTestReportRequired", "sheetThickness",
    "slideGrindingComment", "slideGrindingRequired", "slideGrindingSetupTime", "slideGrindingUnitTime",
    "tubeConsumption", "tubeCuttingComment", "tubeCuttingProcessId", "tubeCuttingRequired", "tubeCuttingSetupTime",
    "tubeCuttingUnitTime", "tubeId", "userDefinedCountersinkingComment", "userDefinedCountersinkingNumSinks",
    "userDefinedCountersinkingRequired", "userDefinedCountersinkingSetupTime", "userDefinedCountersinkingUnitTime",
    "userDefinedThreadingComment", "userDefinedThreadingNumThreads", "userDefinedThreadingRequired",
    "userDefinedThreadingSetupTime", "userDefinedThreadingUnitTime" };

// Each test gets its own fixture object, so kelocli runs once per test and no test sees another's
// files or results. After SetUp, job holds what documents() returned and out holds its PDF files;
// the tests add their page images to the same folder.
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on job
        // being filled without checking it again.
        if (fixtures.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
        const QString bent = QString::fromStdString((fixtures / "step/sm_hat_bracket_t2.step").string());
        const QString flat = QString::fromStdString((fixtures / "generated/plate_200x100.step").string());
        // After the function name come the positional arguments: the output folder as a[0], then
        // pairs of path and multiplicity. The script's add() compares root ids before and after an
        // import, as JSON text and so by value, and sets the multiplicity on the new vertices
        // without targets. The bracket thus gets 2 and the plate 3, and the second import leaves
        // the first one's count alone.
        const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(),
            QStringLiteral("-c"), QStringLiteral("-m"), QStringLiteral("documents.js"), QStringLiteral("--function"),
            QStringLiteral("documents"), out.path(), bent, QStringLiteral("2"), flat, QStringLiteral("3") });
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        // The exit code and the answer's type are checked separately, so a script error shows up
        // with its own message and not as missing keys in the tests.
        ASSERT_EQ(answer.value("type").toString(), QString("Success"))
            << answer.value("error").toString().toStdString();
        // The function returns JSON.stringify(...), so return holds a string with JSON in it and
        // needs a parse of its own.
        job = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    }

    std::filesystem::path fixtures;
    Kelocli kelocli;
    // The folder and its contents are removed when the fixture object is destroyed, so the PDF and
    // PNG files last just as long as the test that reads them.
    QTemporaryDir out;
    // Holds the keys cards, keys, emptyCard, sheetRows, bendTables, notBent, csv and csvDe. A
    // value that is undefined in the script has no key here and reads as an empty string or array.
    QJsonObject job;
};

// Works on the cards the script has already rendered: each PDF becomes one image per page, each
// image is checked for ink and scanned, and the texts from all pages of a card are compared with
// the names processName gave for its steps.
TEST_F(DocumentsTest, JobCardsRenderIntoPagesWithReadableBarcodes)
{
    if (!haveTools()) {
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed (tools/install-deps.sh installs them)";
    }
    const QJsonArray cards = job.value("cards").toArray();
    // The bent bracket and the flat plate.
    ASSERT_EQ(cards.size(), 2);
    // An article without steps must give a card with no rows at all.
    EXPECT_EQ(job.value("emptyCard").toInt(), 0);
    std::vector<std::string> sheetRows;
    for (const QJsonValue& row : job.value("sheetRows").toArray()) {
        sheetRows.push_back(row.toString().toStdString());
    }
    // The part data table, then the sheet's rows: its process, format and sheets, and an empty row.
    ASSERT_GE(sheetRows.size(), 4u);
    // Counting from the end keeps the block in place when the part data table above it gains or
    // loses rows. The size check before it is needed, as end() - 4 would lie before the first
    // element of a shorter list.
    const std::vector<std::string> sheetBlock(sheetRows.end() - 4, sheetRows.end());
    // The name of the process type with an empty value.
    EXPECT_EQ(sheetBlock[0].find('|'), sheetBlock[0].size() - 1) << sheetBlock[0];
    // Rules out two texts that the check above lets through: a bare "|", whose separator is at 0
    // and also last, and an empty text, where size() - 1 wraps round to the value find returns for
    // "not found".
    EXPECT_GT(sheetBlock[0].size(), 1u);
    // rfind with start position 0 can only match at the very beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(sheetBlock[1].rfind("Dimensions|", 0), 0u) << sheetBlock[1];
    EXPECT_NE(sheetBlock[1].find(" mm x "), std::string::npos) << sheetBlock[1];
    EXPECT_EQ(sheetBlock[2], "Multiplicity|1");
    EXPECT_EQ(sheetBlock[3], "|");
    for (int k = 0; k < cards.size(); ++k) {
        SCOPED_TRACE(k);
        const QJsonObject card = cards[k].toObject();
        // The card's index in the prefix keeps the cards' images apart in the shared folder:
        // pdftoppm adds a hyphen, the page number and .png, so the files of card 0 match
        // page0-*.png and those of card 1 page1-*.png.
        const QString prefix = out.filePath(QStringLiteral("page%1").arg(k));
        // The other tests render at 60 dpi, as they just measure ink. These images are also
        // scanned, and narrow bars need more pixels to be told apart.
        tool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), card.value("file").toString(),
                prefix });
        const QStringList pages
            = QDir(out.path()).entryList({ QStringLiteral("page%1-*.png").arg(k) }, QDir::Files, QDir::Name);
        // Without this stop, a PDF that gave no images would pass the page loop unchecked.
        ASSERT_FALSE(pages.isEmpty());
        std::vector<std::string> read;
        for (const QString& page : pages) {
            const QString path = out.filePath(page);
            EXPECT_GT(inkShare(QImage(path)), 0.002) << page.toStdString() << " is blank";
            // With --raw the reader prints the bare content, one barcode per line, without the
            // name of the code type in front. Skipping empty parts drops the piece after the last
            // line break, and a page without a barcode adds nothing to the list.
            const QStringList found = QString::fromUtf8(
                tool(QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), QStringLiteral("--raw"), path }))
                                          .split('\n', Qt::SkipEmptyParts);
            for (const QString& text : found) {
                read.push_back(text.trimmed().toStdString());
            }
        }
        std::vector<std::string> steps;
        for (const QJsonValue& step : card.value("steps").toArray()) {
            steps.push_back(step.toString().toStdString());
        }
        // Barcodes arrive in the order of pages and of detection, steps in the order of the
        // article. Sorting both compares them regardless of order but with duplicates counted: two
        // steps of the same name need two barcodes.
        std::sort(read.begin(), read.end());
        std::sort(steps.begin(), steps.end());
        EXPECT_EQ(read, steps);
    }
}

// The bend drawing: the general tolerances of ISO 2768-1 in all eight
// nominal ranges, and the bend table with one row per bend line in order.
TEST_F(DocumentsTest, BendDrawingHasTheToleranceTableAndOneRowPerBend)
{
    const QJsonArray tables = job.value("bendTables").toArray();
    // The overview, the tolerances and the bend table.
    ASSERT_EQ(tables.size(), 3);
    // Turns table k into texts, with the column headers as entry 0 and the data rows after it, the
    // cells of a row joined by '|'. Inside the lambda the local out hides the fixture's folder of
    // the same name.
    const auto rows = [&](int k) {
        std::vector<std::string> out;
        for (const QJsonValue& row : tables[k].toArray()) {
            out.push_back(row.toString().toStdString());
        }
        return out;
    };
    // The script hands over the cell texts unrendered, so the comparison signs appear in escaped
    // form: "&gt; 0.5; &lt;= 3" stands for above 0.5 up to 3. A "-" marks a range for which the
    // class has no value, such as Fine above 2000.
    EXPECT_EQ(rows(1),
        (std::vector<std::string> { "Tolerance class|&gt; 0.5; &lt;= 3|&gt; 3; &lt;= 6|&gt; 6; &lt;= 30|&gt; 30; &lt;= "
                                    "120|&gt; 120; &lt;= 400|&gt; 400; &lt;= 1000|&gt; 1000; &lt;= 2000|&gt; 2000; "
                                    "&lt;= 4000",
            "Fine|±0.05|±0.05|±0.10|±0.15|±0.20|±0.30|±0.50|-",
            "Medium|±0.10|±0.10|±0.20|±0.30|±0.50|±0.80|±1.20|±2.00",
            "Rough|±0.20|±0.30|±0.50|±0.80|±1.20|±2.00|±3.00|±4.00",
            "Very rough|-|±0.50|±1.00|±1.50|±2.50|±4.00|±6.00|±8.00" }));
    const std::vector<std::string> bends = rows(2);
    // The header and four bend lines. It has to hold before bends[0] is read.
    ASSERT_EQ(bends.size(), 5u);
    EXPECT_EQ(bends[0], "#|α [º]|OW|UW|r<sub>k</sub> [mm]|r<sub>r</sub> [mm]|BD [mm]");
    for (std::size_t k = 1; k < bends.size(); ++k) {
        // Two characters are enough because k runs from 1 to 4; from row 10 on the number alone
        // would fill them.
        EXPECT_EQ(bends[k].substr(0, 2), std::to_string(k) + "|") << bends[k];
        EXPECT_EQ(bends[k].find("N/A"), std::string::npos) << bends[k];
    }
    // The script passes a vertex of type sheet on purpose and returns the message it catches. If
    // nothing were thrown, notBent would stay undefined, the key would be absent and the empty
    // text would fail here.
    EXPECT_EQ(job.value("notBent").toString().toStdString(), "Expecting vertex for node of type sheetBending");
    // Placed after the checks on returned data, so those run without the programs too. A failure
    // recorded above still fails the test despite the skip.
    if (!haveTools()) {
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed (tools/install-deps.sh installs them)";
    }
    const QString pdf = out.filePath(QStringLiteral("bend.pdf"));
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
            out.filePath(QStringLiteral("bend")) });
    const QStringList pages = QDir(out.path()).entryList({ QStringLiteral("bend-*.png") }, QDir::Files, QDir::Name);
    // The first page, the flat blank and a page per measurement scene.
    ASSERT_GE(pages.size(), 2);
    for (const QString& page : pages) {
        EXPECT_GT(inkShare(QImage(out.filePath(page))), 0.002) << page.toStdString() << " is blank";
    }
}

// Needs another export of the module than the fixture runs, so it starts kelocli itself. The
// script imports the bracket with multiplicity 2, creates a powder coating node, links it behind
// the bending step and gives it two colour commands, one for faces 0 and 1 and one for face 2. It
// returns the headings, image names and table rows of the resulting sections.
TEST(CoatingDetailsTest, OneDetailSectionPerCoatedBodyWithEightViews)
{
    const auto fixtures = kelo::testing::fixturesRoot();
    if (fixtures.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    Kelocli kelocli;
    QTemporaryDir out;
    kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
    // Here the positional arguments are the output folder and a single model path; the
    // multiplicity is fixed in the script.
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("documents.js"), QStringLiteral("--function"), QStringLiteral("coating"),
        out.path(), QString::fromStdString((fixtures / "step/sm_hat_bracket_t2.step").string()) });
    const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << answer.value("error").toString().toStdString();
    const QJsonObject coating = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    std::vector<std::string> images;
    for (const QJsonValue& uuid : coating.value("images").toArray()) {
        images.push_back(uuid.toString().toStdString());
    }
    // Title logo, then the whole assembly (-1) and the one coated body (0), four rows of two views each.
    std::vector<std::string> expected { "keloDocumentLogo" };
    // Adds 2 * 4 * 2 = 16 names to the logo, 17 in all. The comparison includes the order: index
    // first, then row, then column, so assembly_powder_coating_-1_0_1 is the second view in the
    // first row of the whole assembly.
    for (const char* index : { "-1", "0" }) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 2; ++column) {
                expected.push_back(std::string("assembly_powder_coating_") + index + "_" + std::to_string(row) + "_"
                    + std::to_string(column));
            }
        }
    }
    EXPECT_EQ(images, expected);
    // The title heading at level 3, the two detail headings at level 4.
    EXPECT_EQ(coating.value("headings").toArray(), (QJsonArray { 3, 4, 4 }));
    // Area and total are computed in the script by computeCommandsFaceArea, so the test compares
    // the tables with that function's result and not with a fixed number. The total is formatted
    // from the unrounded 2 * area, matching the multiplicity 2; doubling the printed area could
    // differ in the last digit.
    const std::string area = coating.value("area").toString().toStdString();
    std::vector<std::string> texts;
    for (const QJsonValue& text : coating.value("texts").toArray()) {
        texts.push_back(text.toString().toStdString());
    }
    // The rows of all tables lie in one flat list: 0 to 3 from the first section, 4 to 6 from the
    // second, 7 to 9 from the third. The fixed indexes 3 and 7 below depend on these counts.
    ASSERT_EQ(texts.size(), 4u + 3u + 3u);
    EXPECT_EQ(texts[3], "Area|" + coating.value("total").toString().toStdString() + "||Area / Piece|" + area);
    // The body's section holds the area of all three faces.
    EXPECT_EQ(texts[7].substr(0, texts[7].find("||")), "Area / Piece|" + area);
    EXPECT_EQ(coating.value("notTransform").toString().toStdString(), "Assertion failure: Expecting WST transform");
    if (!haveTools()) {
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed (tools/install-deps.sh installs them)";
    }
    // The prefix c gives files such as c-1.png, which the filter below matches while it passes
    // over coating.pdf.
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
            out.filePath(QStringLiteral("coating.pdf")), out.filePath(QStringLiteral("c")) });
    const QStringList pages = QDir(out.path()).entryList({ QStringLiteral("c-*.png") }, QDir::Files, QDir::Name);
    ASSERT_GE(pages.size(), 2);
    for (const QString& page : pages) {
        EXPECT_GT(inkShare(QImage(out.filePath(page))), 0.002) << page.toStdString() << " is blank";
    }
}

// A round tube of 40 mm with three holes and a slot: both end cuts are full
// circles of the tube's circumference, and the card counts every cut and
// sums their lengths.
TEST(TubeJobCardTest, CutsOfTheUnfoldedTubeAreCountedAndMeasured)
{
    const auto fixtures = kelo::testing::fixturesRoot();
    if (fixtures.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
    // tubeCard takes the model path as its first argument and writes no file, so this test needs
    // neither an output folder nor the external programs. It returns the card's table rows and,
    // separately, the length of each cutting path, which the test then holds against each other.
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("documents.js"), QStringLiteral("--function"), QStringLiteral("tubeCard"),
        QString::fromStdString((fixtures / "generated/tube_round_40.step").string()) });
    const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << answer.value("error").toString().toStdString();
    const QJsonObject card = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    std::vector<double> lengths;
    for (const QJsonValue& length : card.value("lengths").toArray()) {
        lengths.push_back(length.toDouble());
    }
    // Two end cuts, three holes and a slot at least.
    ASSERT_GE(lengths.size(), 6u);
    // Sorting through reverse iterators puts the largest first. The end cuts, at pi * 40 = 125.66
    // mm each, are then at 0 and 1, provided the holes and the slot have shorter outlines.
    std::sort(lengths.rbegin(), lengths.rend());
    EXPECT_NEAR(lengths[0], M_PI * 40.0, 0.01);
    EXPECT_NEAR(lengths[1], M_PI * 40.0, 0.01);
    double total = 0.0;
    for (const double length : lengths) {
        total += length;
    }
    std::vector<std::string> rows;
    for (const QJsonValue& row : card.value("rows").toArray()) {
        rows.push_back(row.toString().toStdString());
    }
    // Gives the text after "label|" in the first row that starts with it, or an empty text if
    // there is none. The separator is part of the search so that a longer label with the same
    // beginning does not match: "Extrusion depth|300.00 mm" gives "300.00 mm".
    const auto value = [&](const std::string& label) {
        const auto row = std::find_if(
            rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(label + "|", 0) == 0; });
        return row == rows.end() ? std::string() : row->substr(label.size() + 1);
    };
    EXPECT_EQ(value("Num piercings"), std::to_string(lengths.size()));
    // stod reads the leading number and ignores the unit behind it; on an empty text it throws,
    // which also fails the test. The tolerance leaves room for rounding in print: two decimals, as
    // in the extrusion depth, can be off by up to 0.005.
    EXPECT_NEAR(std::stod(value("Contour length")), total, 0.006);
    EXPECT_EQ(value("Extrusion depth"), "300.00 mm");
}

// The calculation document's pages carry its sections, the job's processes
// and its articles' figures.
TEST_F(DocumentsTest, CalculationDocumentRendersItsSections)
{
    if (!haveTools()) {
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed (tools/install-deps.sh installs them)";
    }
    const QString pdf = out.filePath(QStringLiteral("calculation.pdf"));
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
            out.filePath(QStringLiteral("calc")) });
    const QStringList pages = QDir(out.path()).entryList({ QStringLiteral("calc-*.png") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& page : pages) {
        EXPECT_GT(inkShare(QImage(out.filePath(page))), 0.002) << page.toStdString() << " is blank";
    }
    // The "-" sends the extracted text to standard output. simplified() turns each run of blanks
    // and line breaks into one space, so "Scale prices" is found even if the layout breaks it over
    // two lines.
    const std::string text
        = QString::fromUtf8(tool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") })).simplified().toStdString();
    // Checks presence alone, with exact case; neither the order nor the page of a text matters.
    // Laser Cutting and Die Bending come from the steps of the two imported parts.
    for (const char* expected : { "Calculation", "Summary", "Articles", "Overall Price", "Scale prices",
             "Costs analysis", "Surcharges", "Manufacturing time", "Setup costs", "Unit costs", "Material costs",
             "Details", "Part Data", "Laser Cutting", "Die Bending", "Contour length" }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in: " << text;
    }
}

// Uses just the JSON in job, so it runs without the external programs. Both CSV texts come from
// the same entries and differ in locale, so the same expectations are applied to each with its own
// delimiter.
TEST_F(DocumentsTest, BillOfMaterialsHasItsColumnsInOrderAndOneRowPerComponentArticle)
{
    std::vector<std::string> keys;
    for (const QJsonValue& key : job.value("keys").toArray()) {
        keys.push_back(key.toString().toStdString());
    }
    // The list comparison below covers the count as well; this gives a short message when a column
    // is added or lost.
    EXPECT_EQ(keys.size(), 58u);
    EXPECT_EQ(keys, bomColumns);

    const QJsonArray cards = job.value("cards").toArray();
    // The German text uses a comma as decimal sign and therefore a semicolon between cells. The
    // first pair spells out its type so that the braces of the second can be converted to it.
    for (const auto& [name, delimiter] : { std::pair<const char*, char> { "csv", ',' }, { "csvDe", ';' } }) {
        SCOPED_TRACE(name);
        const std::vector<std::string> rows = lines(job.value(name).toString().toStdString());
        ASSERT_EQ(rows.size(), 1u + static_cast<std::size_t>(cards.size()));
        EXPECT_EQ(csvCells(rows[0], delimiter), bomColumns);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            SCOPED_TRACE(r);
            const std::vector<std::string> cells = csvCells(rows[r], delimiter);
            ASSERT_EQ(cells.size(), bomColumns.size());
            // The key must be one of bomColumns: for another, find returns the end and the index
            // would lie one past the last cell. The size check above makes every position in the
            // list valid for this row.
            const auto column = [&](const std::string& key) {
                return cells[static_cast<std::size_t>(
                    std::find(bomColumns.begin(), bomColumns.end(), key) - bomColumns.begin())];
            };
            // The script builds cards and entries from the same array of component articles, so
            // CSV row r, counted after the header, belongs to card r - 1. Its process types decide
            // what the row must contain.
            const QJsonArray types = cards[static_cast<int>(r - 1)].toObject().value("types").toArray();
            const bool bent = types.contains(QStringLiteral("dieBending"));
            // Numbers are written with six decimals in the locale's notation.
            const auto number = [&](const std::string& key) {
                // Makes both notations readable for stod: 2,000000 becomes 2.000000. This holds as
                // long as no thousands separators are written. An empty cell gives -1.0, so the
                // checks for values above zero fail with a message instead of an exception from
                // stod.
                std::string text = column(key);
                std::replace(text.begin(), text.end(), ',', '.');
                return text.empty() ? -1.0 : std::stod(text);
            };
            EXPECT_EQ(number("itemNumber"), static_cast<double>(r));
            EXPECT_EQ(column("laserSheetCuttingRequired"), "true");
            EXPECT_EQ(column("dieBendingRequired"), bent ? "true" : "false");
            EXPECT_EQ(column("userDefinedThreadingRequired"), "false");
            EXPECT_EQ(column("tubeCuttingRequired"), "false");
            EXPECT_EQ(number("articleMultiplicity"), bent ? 2.0 : 3.0);
            // number() hides the decimal sign, so the raw text is compared as well to pin the six
            // decimals and the sign of each locale.
            EXPECT_EQ(column("articleMultiplicity"),
                delimiter == ',' ? (bent ? "2.000000" : "3.000000") : (bent ? "2,000000" : "3,000000"));
            // Times of the steps the part goes through, none for the others.
            EXPECT_GT(number("laserSheetCuttingSetupTime"), 0.0);
            EXPECT_GT(number("laserSheetCuttingUnitTime"), 0.0);
            // The bent part must have a time here and the flat one an empty cell, not a zero.
            EXPECT_EQ(column("dieBendingUnitTime").empty(), !bent);
            EXPECT_EQ(column("slideGrindingUnitTime"), "");
            EXPECT_FALSE(column("sheetMaterialId").empty());
            EXPECT_EQ(column("sheetMaterialId"), column("globalMaterialId"));
            EXPECT_FALSE(column("laserSheetCuttingGasId").empty());
            EXPECT_GT(number("articleMass"), 0.0);
            EXPECT_GT(number("sheetThickness"), 0.0);
        }
    }
}

// Texts from a model or a user that a spreadsheet would take for a formula
// reach the bill of materials as text: a single quote in front. Numbers, and
// texts with such a character further in, are written as they are.
TEST(BillOfMaterialsCsvTest, TextsThatSpreadsheetsTakeForFormulasAreNeutralised)
{
    // Backslashes are doubled so that the script receives '\tx' and itself turns it into a tab and
    // an x. Every key is first set to undefined, so an entry has all columns, and then three are
    // filled. Item numbers are negative on purpose: they start with '-' like the text '-1' but are
    // numbers, so they must come out without a quote.
    const QByteArray module
        = "import { createCsv, entryKeys } from 'qrc:/js/src/export_bom.js';\n"
          "export function csv() {\n"
          "  var texts = ['=2+5', '+1', '-1', '@SUM(A1)', '\\tx', '\\rx', 'a=b', \"'q\", ' =1', ''];\n"
          "  return createCsv(texts.map(function (text, k) {\n"
          "    var entry = {};\n"
          "    entryKeys().forEach(function (key) { entry[key] = undefined; });\n"
          "    entry.articleName = text;\n"
          "    entry.articleComment = 'plain';\n"
          "    entry.itemNumber = -(k + 1);\n"
          "    return entry;\n"
          "  }), 'en_US');\n"
          "}\n";
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("bom.js"), module);
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("bom.js"), QStringLiteral("--function"), QStringLiteral("csv") });
    const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << answer.value("error").toString().toStdString();
    // The function returns the CSV itself and not JSON, so the string is used without a second
    // parse.
    const std::vector<std::string> rows = lines(answer.value("return").toString().toStdString());
    // The header and ten texts. The text with a lone "\r" does not add a line, as lines() splits
    // at "\r\n" only.
    ASSERT_EQ(rows.size(), 11u);
    const std::vector<std::string> header = csvCells(rows[0], ',');
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t name = column("articleName");
    const std::size_t comment = column("articleComment");
    const std::size_t item = column("itemNumber");
    // A name that is absent from the header gives an index equal to its size. Testing the largest
    // of the three covers them all before they are used on the rows.
    ASSERT_LT(std::max({ name, comment, item }), header.size());
    // A quote goes in front of texts that begin with =, +, -, @, a tab or a carriage return. The
    // last four stay unchanged: '=' in the middle, a quote already in front, '=' after a blank,
    // and the empty text.
    const std::vector<std::string> expected { "'=2+5", "'+1", "'-1", "'@SUM(A1)", "'\tx", "'\rx", "a=b", "'q", " =1",
        "" };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<std::string> cells = csvCells(rows[k + 1], ',');
        ASSERT_EQ(cells.size(), header.size()) << rows[k + 1];
        EXPECT_EQ(cells[name], expected[k]);
        EXPECT_EQ(cells[comment], "plain");
        // For k = 0 the number -1 is expected as -1.000000, whereas the text -1 in the name
        // column, at k = 2, becomes '-1.
        EXPECT_EQ(cells[item], "-" + std::to_string(k + 1) + ".000000") << "a number stays a number";
    }
    // csvCells removes the outer quotes, so the raw line is searched to show that the text is
    // written in double quotes with the single quote inside them.
    EXPECT_NE(rows[1].find("\"'=2+5\""), std::string::npos) << rows[1];
}

} // namespace
} // namespace kelo::cli
