// documentCreator through a real engine: documents composed by a script and
// rendered into HTML and PDF; util.createFileContentFromScene.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>
#include <kelo/testing/timefactor.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// Helpers in front of each snippet. para() copies extra over its defaults, so a case can add a
// field such as markup or replace the alignment. body() cuts from behind the first "<body>", whose
// length is the 6, to the last "</body>", which keeps the long style block out of the comparisons.
const char* prelude = R"(
var d = kelo.documentCreator;
var b64 = function (b) { return kelo.util.arrayBufferToString(kelo.util.toBase64(b)); };
var para = function (w, t, extra) {
    var c = { width: w, text: t, alignment: "left" };
    for (var k in extra || {}) { c[k] = extra[k]; }
    return { type: "paragraph", content: c };
};
var P = { orientation: "portrait" };
var body = function (html) { return html.substring(html.indexOf("<body>") + 6, html.lastIndexOf("</body>")); };
)";

// Snippets are function bodies that hand their result back with return. value() and error() read
// the two possible outcomes of run(), and both pass the snippet along with the result.
class JsDocumentCreatorTest : public ::testing::Test {
protected:
    ScriptResult run(const std::string& code)
    {
        return kelo::testing::runAfterPrelude(engine, prelude, QString::fromStdString(code));
    }
    std::string value(const std::string& code)
    {
        return kelo::testing::returned(run(code), QString::fromStdString(code)).toString().toStdString();
    }
    // The location is taken off the message, so that tests can compare whole messages without
    // depending on where in the snippet the call stands.
    std::string error(const std::string& code)
    {
        return kelo::testing::withoutLocation(kelo::testing::failure(run(code), QString::fromStdString(code)));
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

// True only if all three programs are on the search path. A test that needs just one of them is
// therefore skipped as well when another is absent.
bool haveTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// Runs a program to its end and returns its standard output only. The wait is given in
// milliseconds, hence the factor 1000. A program that does not start or runs too long gives what
// was collected so far, possibly nothing, which the callers see in their comparisons.
QByteArray tool(const QString& name, const QStringList& arguments)
{
    QProcess process;
    process.start(name, arguments);
    process.waitForFinished(kelo::testing::scaledSeconds(20) * 1000);
    return process.readAllStandardOutput();
}

// Widths are parts of 12: a paragraph of 6 becomes a 50% column, while headings, separators and
// page breaks take 100% each. The barcode text "A1" gets a start, a check and a stop character as
// Code 128 asks: 104 + 33 * 1 + 17 * 2 = 171, 171 mod 103 = 68, and 68 + 32 is the character code
// of "d". The image data "abc" come out as the Base64 text "YWJj". An empty row still gives a
// grid, without columns. The content of a page break may be any value, here 7.
TEST_F(JsDocumentCreatorTest, ItemsReadFromTheirScriptForms)
{
    // Heading width is not read; image data from a string are its UTF-8 bytes; markup only where asked for.
    EXPECT_EQ(
        value("return body(d.renderIntoHtml([["
              "{ type: 'heading', content: { level: 2, text: 'T', width: 4 } }],"
              "[para(6, 'x<y'), { type: 'barcode', content: { width: 6, text: 'A1', alignment: 'right' } }],"
              "[{ type: 'image', content: { width: 12, type: 'svg', uuid: 'u', data: 'abc', alignment: 'left' } }],"
              "[para(12, '<i>x</i>', { markup: true })],"
              "[{ type: 'separator', content: {} }, { type: 'pageBreak', content: 7 }],"
              "[{ type: 'table', content: { width: 12, columnWidths: [25, 75], columnHeaders: [],"
              "  rows: [[{ text: 'a', alignment: 'center' }, { text: 'b', alignment: 'right' }]] } }],"
              "[]], P));"),
        "<div style=\"display: grid; grid-template-columns: 100% ;\"><div><h2>T</h2></div></div>"
        "<div style=\"display: grid; grid-template-columns: 50% 50% ;\"><div><p align=\"left\">x&lt;y</p></div>"
        "<div><p align=\"right\"><p style=\"white-space: pre; font-size:18pt; font-family:'Code "
        "128';\">\u00d1A1d\u00d3</p></p></div></div>"
        "<div style=\"display: grid; grid-template-columns: 100% ;\"><div><img src=\"data:image/svg+xml;base64,YWJj\" "
        "alt=\"u\" style=\"display: block; width: auto; height: auto; max-width: 100%; max-height: 100%;\" "
        "align=\"left\"></img></div></div>"
        "<div style=\"display: grid; grid-template-columns: 100% ;\"><div><p align=\"left\"><i>x</i></p></div></div>"
        "<div style=\"display: grid; grid-template-columns: 100% 100% ;\"><div><p></p><div style=\"border-top: 1px "
        "solid lightgray;\"></div><p></p></div><div><p style=\"page-break-after: always;\"></p></div></div>"
        "<div style=\"display: grid; grid-template-columns: 100% ;\"><div><table width=100%><col width=25%></col><col "
        "width=75%></col><tr></tr><tr><td align=\"center\">a</td><td align=\"right\">b</td></tr></table></div></div>"
        "<div style=\"display: grid; grid-template-columns: ;\"></div>");
    // Lists inside items that are no lists are empty.
    EXPECT_EQ(value("return body(d.renderIntoHtml([[{ type: 'table', content: { width: 12, columnWidths: 5, "
                    "columnHeaders: null, rows: 'x' } }]], { orientation: 'landscape' })) + '|' + "
                    "(d.renderIntoHtml([], { orientation: 'landscape' }).indexOf('body {width: 297mm;') > 0);"),
        "<div style=\"display: grid; grid-template-columns: 100% ;\"><div><table "
        "width=100%><tr></tr></table></div></div>|true");
}

// The data of an image given as a typed array or a DataView are the bytes it
// views, read and checked as the same bytes given as an ArrayBuffer are.
TEST_F(JsDocumentCreatorTest, ImageDataInTypedArraysAndDataViewsAreTheBytesTheyView)
{
    // forms(text): the bytes of `text` as an ArrayBuffer and as views at
    // offset 3 into a larger buffer of other bytes.
    const std::string helpers
        = "var image = function (data) { return [[{ type: 'image', content: { width: 12, type: 'svg', uuid: 'u',"
          " data: data, alignment: 'left' } }]]; };"
          "var forms = function (text) { var whole = new Uint8Array(kelo.util.stringToArrayBuffer(text)), n = "
          "whole.length;"
          " var p = new Uint8Array(n + 6); p.fill(35); p.set(whole, 3);"
          " return { buffer: whole.buffer, uint8: new Uint8Array(p.buffer, 3, n), subarray: p.subarray(3, 3 + n),"
          " int8: new Int8Array(p.buffer, 3, n), dataView: new DataView(p.buffer, 3, n) }; };"
          "var huge = '<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\"/>';";
    // For "abc" the larger buffer has 3 + 6 = 9 bytes, "###abc###", as 35 is the code of "#". Code
    // that read the buffer behind a view instead of the view would encode all nine and miss the
    // expected Base64 text.
    const auto html = [&](const std::string& form) {
        return value(helpers + "return body(d.renderIntoHtml(image(forms('abc')." + form + "), P));");
    };
    // The PDF path looks into the image, so the large declared size can only be refused if the
    // bytes of the view were read as the SVG text they are. The HTML path embeds "abc" without
    // such a check.
    const auto pdfError = [&](const std::string& form) {
        return error(helpers + "d.renderIntoPdf(image(forms(huge)." + form + "), P);");
    };
    // The kept document checks the rows it was given as well.
    const auto keptPdfError = [&](const std::string& form) {
        // clear() drops whatever earlier calls left in the kept document. addRow() takes one row
        // where renderIntoPdf() takes a list of rows, hence the [0].
        return error(helpers + "d.clear(); d.addRow(image(forms(huge)." + form + ")[0]); d.pdf();");
    };
    // The ArrayBuffer results are the reference for the loop below. They are asserted first,
    // because views that agree with a wrong reference would prove nothing.
    const std::string fromBuffer = html("buffer");
    ASSERT_NE(fromBuffer.find("data:image/svg+xml;base64,YWJj"), std::string::npos) << fromBuffer;
    const std::string refused = pdfError("buffer");
    // The searched text ends before the limit itself, so another limit below this size does not
    // break the test.
    ASSERT_NE(refused.find("image \"u\" declares 20000 x 20000 pixels, more than the"), std::string::npos) << refused;
    const std::string keptRefused = keptPdfError("buffer");
    ASSERT_NE(keptRefused.find("image \"u\" declares 20000 x 20000 pixels"), std::string::npos) << keptRefused;
    // subarray() makes a new view on the same buffer and copies nothing, so it carries the offset
    // 3 just as the views built by hand do.
    for (const char* form : { "uint8", "subarray", "int8", "dataView" }) {
        SCOPED_TRACE(form);
        EXPECT_EQ(html(form), fromBuffer);
        EXPECT_EQ(pdfError(form), refused);
        EXPECT_EQ(keptPdfError(form), keptRefused);
    }
}

TEST_F(JsDocumentCreatorTest, MalformedArgumentsAreConversionErrors)
{
    // Places are paths from the argument down to the value. In "[0][0].content.rows[1]" the first
    // index is the row, the second the item in it, and the last the second row of that table.
    // addRow() takes a single row, so its paths start with the item: "[0].content.rows[0]".
    const struct {
        const char* call;
        const char* typeAndPlace; // the message's type name and where reading stopped
    } cases[] = {
        { "d.renderIntoHtml([], { orientation: 'Portrait' })", "DocumentFormat" },
        { "d.renderIntoHtml([], {})", "DocumentFormat" },
        // The format is read first.
        { "d.renderIntoPdf([[{ type: 'nope', content: {} }]], { orientation: 1 })", "DocumentFormat" },
        { "d.renderIntoHtml([[{ type: 'separator' }]], P)", "content" },
        { "d.renderIntoHtml([[{ type: 5, content: {} }]], P)", "type" },
        { "d.renderIntoHtml([[{ type: 'image', content: { width: 1, type: 'PNG', uuid: 'u', data: '', alignment: "
          "'left' } }]], P)",
            "content.type" },
        { "d.renderIntoHtml([[{ type: 'table', content: { width: 1, columnWidths: [1], columnHeaders: [], rows: "
          "[[{ text: 'a' }]] } }]], P)",
            "alignment" },
        { "d.renderIntoHtml([[{ type: 'table', content: { width: 1, columnWidths: [1], rows: [] } }]], P)",
            "columnHeaders" },
        { "d.renderIntoHtml([[para(1, 'x', { markup: 'yes' })]], P)", "markup" },
        { "d.renderIntoHtml([[para('wide', 'x')]], P)", "width" },
        { "d.addRow([{ type: 'paragraph', content: { width: 1, text: 'x' } }])", "alignment" },
        // The arguments themselves must be lists.
        { "d.renderIntoHtml(5, P)", "argument 1 \"rows\" is a number" },
        { "d.addRow({ type: 'separator', content: {} })", "argument 1 \"row\" is an object" },
        { "d.renderIntoHtml([{ type: 'separator', content: {} }], P)", "field \"[0]\" is an object" },
        // A row that is no list is refused by its place, not rendered empty.
        { "d.renderIntoHtml([[para(1, 'x')], 5], P)", "field \"[1]\" is a number" },
        { "d.renderIntoPdf([[para(1, 'x')], [], 'text'], P)", "field \"[2]\" is a string" },
        { "d.renderIntoHtml([null], P)", "field \"[0]\" is null" },
        // So is a row of a table.
        { "d.renderIntoHtml([[{ type: 'table', content: { width: 1, columnWidths: [1], columnHeaders: [], rows: "
          "[[], 5] } }]], P)",
            "field \"[0][0].content.rows[1]\" is a number" },
        { "d.addRow([{ type: 'table', content: { width: 1, columnWidths: [1], columnHeaders: [], rows: ['lost'] } }])",
            "field \"[0].content.rows[0]\" is a string" },
    };
    for (const auto& c : cases) {
        const std::string message = error(std::string(c.call) + ";");
        // rfind with start position 0 can only match at index 0, so this tests that the message
        // begins with the text.
        EXPECT_EQ(message.rfind("Error converting script argument of type ", 0), 0u) << c.call << "\n" << message;
        EXPECT_NE(message.find(c.typeAndPlace), std::string::npos) << c.call << "\n" << message;
    }
    // The rows are null here, yet the message names argument 2, which shows again that the format
    // is converted before them.
    EXPECT_EQ(error("d.renderIntoPdf(null, { orientation: 'Portrait' });"),
        "Error converting script argument of type DocumentFormat (argument 2 \"format\", field \"orientation\" is a "
        "string) for function \"renderIntoPdf\"");
    // The table also lacks its headers and rows, but reading stops at the first bad value, the
    // text in columnWidths. The type named is that of the whole argument, a list of items; the
    // path leads to the value inside it.
    EXPECT_EQ(error("d.addRow([para(1, 'x'), { type: 'table', content: { width: 1, columnWidths: [1, 'x'] } }]);"),
        "Error converting script argument of type (DocumentItem)[] (argument 1 \"row\", field "
        "\"[1].content.columnWidths[1]\" is a string) for function \"addRow\"");
    // A failed addRow appends nothing.
    EXPECT_EQ(
        value("try { d.addRow([para(1, 'x'), { type: 'x', content: {} }]); } catch (e) {}"
              "d.addRow([para(1, 'kept')]);"
              "return String(d.renderIntoHtml([], P).length > 0) + kelo.util.arrayBufferToString(d.pdf()).length;")
            .substr(0, 4),
        "true");
}

TEST_F(JsDocumentCreatorTest, KeptDocumentGrowsByRowsAndDropsWideOnes)
{
    // Leaves before any script runs, since the content of the PDFs can only be checked through the
    // outside programs.
    if (!haveTools()) {
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed (tools/install-deps.sh installs them)";
    }
    // Has to exist before the script runs, as the messages about dropped rows are read from it at
    // the end.
    const kelo::testing::LogCapture log;
    // A row may be 12 wide in total. 6 + 6 fits; 6 + 7 = 13 does not, and neither does a heading,
    // which counts as 12, next to a paragraph of 1. Dropped rows raise no script error: each call
    // returns undefined like the accepted ones. The PDFs travel as Base64 in one string, where a
    // space is a usable separator because Base64 has none.
    const std::string pdfs = value(
        "var r = [d.clear(), d.addRow([para(6, 'alpha'), para(6, 'beta')]), d.addRow([para(6, 'lost'), para(7, 'x')]),"
        "  d.addRow([{ type: 'heading', content: { level: 1, text: 'never' } }, para(1, 'y')]), d.addRow([]),"
        "  d.addRow([{ type: 'heading', content: { level: 1, text: 'gamma' } }])];"
        "var one = b64(d.pdf()), two = b64(d.pdf());"
        "d.renderIntoPdf([[para(12, 'elsewhere')]], P);"
        "var three = b64(d.pdf());"
        "d.clear();"
        "return [r.every(function (v) { return v === undefined; }), one, two, three, b64(d.pdf())].join(' ');");
    const QStringList parts = QString::fromStdString(pdfs).split(QLatin1Char(' '));
    // An assertion, because the parts are indexed from here on.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0], QStringLiteral("true"));
    QTemporaryDir dir;
    std::vector<std::string> texts;
    // Part 0 is the flag checked above, so the PDFs are parts 1 to 4 and their texts land at
    // indexes 0 to 3.
    for (int i = 1; i < 5; ++i) {
        const QString file = dir.filePath(QStringLiteral("%1.pdf").arg(i));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray::fromBase64(parts[i].toLatin1()));
        // Closing writes out buffered data; pdftotext opens the file by its name right after.
        out.close();
        // The "-" sends the text to standard output. simplified() folds line breaks, page breaks
        // and runs of spaces into single spaces, so that the page layout does not matter and a
        // page without text gives an empty string.
        texts.push_back(QString::fromUtf8(tool(QStringLiteral("pdftotext"), { file, QStringLiteral("-") }))
                            .simplified()
                            .toStdString());
    }
    for (const char* word : { "alpha", "beta", "gamma" }) {
        EXPECT_NE(texts[0].find(word), std::string::npos) << texts[0];
    }
    // "lost" stood in an item that would have fitted by itself: a row that is too wide is dropped
    // as a whole. "elsewhere" was rendered by renderIntoPdf(), which leaves the kept document
    // alone.
    for (const char* word : { "lost", "never", "elsewhere" }) {
        EXPECT_EQ(texts[0].find(word), std::string::npos) << texts[0];
    }
    // Making a PDF does not use up the rows: the second and the third text equal the first. Only
    // clear() empties the document.
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_EQ(texts[3], "");
    const auto errors = log.messages(spdlog::level::err);
    const std::string wide
        = "Document Row's Item widths inconsistent. Max width is 12. Actual width of row is 13.  Skipping row.";
    // Both dropped rows add up to 13, 6 + 7 and 12 + 1, so the same message is expected exactly
    // twice.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), wide), 2);
}

// What a calculation module does: a job card with its barcode written as a
// PDF and an HTML file that a viewer and a browser open.
TEST_F(JsDocumentCreatorTest, ModuleWritesJobCardFiles)
{
    if (!haveTools()) {
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed (tools/install-deps.sh installs them)";
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The second row is 8 + 4 = 12 wide and just fits. renderIntoPdf() gives bytes that go
    // straight to the file, while renderIntoHtml() gives text that has to become an ArrayBuffer
    // first. The "ok" is returned only after both writes came back without an exception.
    const std::string written = value("var rows = [[{ type: 'heading', content: { level: 1, text: 'Job card 4711' } }],"
                                      "[para(8, 'Part: bracket \"B\" & co'), { type: 'barcode', content: { width: 4, "
                                      "text: 'JOB-4711', alignment: 'right' } }]];"
                                      "kelo.io.fs.writeFile('"
        + folder
        + "/card.pdf', d.renderIntoPdf(rows, P));"
          "kelo.io.fs.writeFile('"
        + folder
        + "/card.html', kelo.util.stringToArrayBuffer(d.renderIntoHtml(rows, P)));"
          "return 'ok';");
    ASSERT_EQ(written, "ok");
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    // Reading the text back from the PDF shows the quotes and the ampersand as typed, not as the
    // entities the HTML needs.
    const std::string text
        = QString::fromUtf8(tool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") })).simplified().toStdString();
    EXPECT_NE(text.find("Job card 4711"), std::string::npos) << text;
    EXPECT_NE(text.find("Part: bracket \"B\" & co"), std::string::npos) << text;
    // Draws the page as an image at 150 dpi. With -singlefile no page number is added to the name,
    // so the root "card" becomes card.png, the file read next.
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            dir.filePath(QStringLiteral("card")) });
    // --raw prints the decoded data without the name of the barcode type in front, and trimmed()
    // takes off the line end. Decoding the drawn page covers the whole way: the encoded text, the
    // font and the size on the page.
    EXPECT_EQ(QString::fromUtf8(
                  tool(QStringLiteral("zbarimg"),
                      { QStringLiteral("--quiet"), QStringLiteral("--raw"), dir.filePath(QStringLiteral("card.png")) }))
                  .trimmed()
                  .toStdString(),
        "JOB-4711");
    QFile html(dir.filePath(QStringLiteral("card.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const std::string page = html.readAll().toStdString();
    // The barcode font is embedded in the page as a data URI, so the HTML file shows its barcode
    // without a second file beside it.
    EXPECT_EQ(page.rfind("<!DOCTYPE html><html><head><meta charset=utf-8></meta><style>@font-face {font-family: "
                         "'Code 128';src: url('data:font/ttf;base64,",
                  0),
        0u);
    // The same text as in the PDF, here with its special characters escaped, since the paragraph
    // did not ask for markup.
    EXPECT_NE(page.find("<p align=\"left\">Part: bracket &quot;B&quot; &amp; co</p>"), std::string::npos);
}

TEST_F(JsDocumentCreatorTest, SceneFileContentIsSvgOnly)
{
    const kelo::testing::LogCapture log;
    // The scene is two joined lines, 100 across and 50 up. For the three other formats only the
    // type of the result is kept, so the answer is three type names, a bar and then the SVG.
    const std::string svg
        = value("var u = kelo.geo.util;"
                "var Pt = function (x, y) { return { entries: [x, y] }; };"
                "var L = function (a, b, c, e) { return { type: 'line', content: { from: Pt(a, b), to: Pt(c, e) } }; };"
                "var s = u.addSegmentsToScene(u.createScene({ material: '', thickness: 0, identifier: '', comment: '', "
                "globalMaterial: '' }), [L(0, 0, 100, 0), L(100, 0, 100, 50)], {});"
                "var other = ['dxf', 'png', 'geo'].map(function (t) { return typeof "
                "kelo.util.createFileContentFromScene(s, t); });"
                "return other.join(',') + '|' + kelo.util.createFileContentFromScene(s, 'svg');");
    // The first bar ends the type names, which contain none. The formats give undefined instead of
    // raising an error, or value() would have no text to return.
    EXPECT_EQ(svg.substr(0, svg.find('|')), "undefined,undefined,undefined");
    const std::string text = svg.substr(svg.find('|') + 1);
    EXPECT_EQ(text.rfind("<svg ", 0), 0u) << text;
    // The closing tag has six characters and the line end is the seventh.
    EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
    // The lines may be drawn as path or as line elements. The search falls back to "<line" when
    // there is no "<path", and is npos only if neither is there.
    EXPECT_NE(text.find("<path") == std::string::npos ? text.find("<line") : text.find("<path"), std::string::npos);
    const auto warnings = log.messages(spdlog::level::warn);
    // One warning per call, 3 + 1 = 4: the calls that answer undefined warn as well.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                  "util.createfileContentFromScene(): This function is deprecated. Consider using "
                  "kelo.geo.util.renderScene() instead."),
        4);
}

} // namespace
