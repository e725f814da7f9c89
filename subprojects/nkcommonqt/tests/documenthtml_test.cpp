/*
 * Checks the HTML page of a document, mostly character by character. html() renders the complete
 * page, body() cuts out what lies between the body tags, and grid() builds the wrapper that each
 * row is expected to have. The tests move from the page frame over single items and grid columns
 * to escaping, and then read a large document with an XML parser to see that its elements close.
 * The last one covers the reading of embedded resources.
 */
#include "markup.h"

#include <kelo/testing/logcapture.h>

#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <nkcommonqt/renderers/code128barcode.h>
#include <nkcommonqt/renderers/documentgenerator.h>

#include <string>
#include <vector>

namespace {

using namespace nkcommonqt::renderers;

std::string html(const DocumentRows& rows, DocumentOrientation orientation = DocumentOrientation::portrait)
{
    return DocumentGenerator::renderIntoHtml(rows, DocumentFormat { orientation }).toStdString();
}

// The body, without the head with its inline font.
std::string body(const DocumentRows& rows)
{
    // The end is searched from the back, so a closing tag inside the content would not cut the
    // result short. The 6 is the length of the opening tag.
    const std::string page = html(rows);
    const auto start = page.find("<body>");
    const auto end = page.rfind("</body>");
    return page.substr(start + 6, end - start - 6);
}

// Each column in the list is followed by a space, the last one too, so callers pass "100% " for
// one full column and an empty string for a row without items.
std::string grid(const std::string& columns, const std::string& cells)
{
    return "<div style=\"display: grid; grid-template-columns: " + columns + ";\">" + cells + "</div>";
}

TEST(DocumentHtml, PageFrameWithFontAndBodyRules)
{
    const std::string page = html({});
    const std::string font = "data:font/ttf;base64," + QString::fromLatin1(code128FontData().toBase64()).toStdString();
    // Guards the comparison below: if the font data were empty, both sides would agree on a page
    // without a font.
    ASSERT_GT(font.size(), 1000u);
    EXPECT_EQ(page,
        "<!DOCTYPE html><html><head><meta charset=utf-8></meta><style>@font-face {font-family: 'Code 128';src: url('"
            + font
            + "');}\nbody {width: 210mm;margin-left: auto;margin-right: auto;}@media print {body {width: "
              "auto;height: auto;}}</style></head><body></body></html>");
    // Of the landscape page only the body width is checked.
    EXPECT_NE(html({}, DocumentOrientation::landscape).find("body {width: 297mm;"), std::string::npos);
}

TEST(DocumentHtml, ItemMarkup)
{
    DocumentParagraph p;
    p.text = QStringLiteral("Total");
    p.alignment = DocumentAlignment::right;
    DocumentHeading h;
    h.level = 2;
    h.text = QStringLiteral("Quote");
    DocumentBarcode b;
    b.text = QStringLiteral("A1");
    b.alignment = DocumentAlignment::left;
    // This table has no headers, but the header row is still written, as an empty tr before the
    // data.
    DocumentTable t;
    t.columnWidths = { 40, 60 };
    t.rows
        = { { { QStringLiteral("a"), DocumentAlignment::left }, { QStringLiteral("b"), DocumentAlignment::center } } };
    // valid() refuses a table without widths, yet the renderer is expected to write the table
    // element with its empty header row.
    DocumentTable bare;
    DocumentImage png;
    png.uuid = QStringLiteral("u-1");
    // The length is given because the data is binary. The four bytes 89 50 4E 47 become iVBORw==
    // in the expected markup.
    png.data = QByteArray("\x89PNG", 4);
    png.alignment = DocumentAlignment::right;
    DocumentImage svg;
    svg.type = DocumentImageType::svg;
    svg.uuid = QStringLiteral("s");
    svg.data = QByteArray("<svg/>");
    DocumentImage other;
    // A value outside the enumeration has to give an empty cell, neither an img element nor a
    // failure.
    other.type = static_cast<DocumentImageType>(7);

    struct Case {
        const char* name;
        DocumentRow row;
        std::string expected;
    };
    // Items left at their defaults show these too: a heading has level 0 and is written as h0, an
    // image is centred. The barcode text A1 appears encoded, between start symbol, check symbol
    // and stop.
    const std::vector<Case> cases {
        { "paragraph", { p }, grid("100% ", "<div><p align=\"right\">Total</p></div>") },
        { "heading", { h }, grid("100% ", "<div><h2>Quote</h2></div>") },
        { "heading level 0", { DocumentHeading {} }, grid("100% ", "<div><h0></h0></div>") },
        { "separator", { DocumentSeparator {} },
            grid("100% ", "<div><p></p><div style=\"border-top: 1px solid lightgray;\"></div><p></p></div>") },
        { "page break", { DocumentPageBreak {} },
            grid("100% ", "<div><p style=\"page-break-after: always;\"></p></div>") },
        { "barcode", { b },
            grid("100% ",
                "<div><p align=\"left\"><p style=\"white-space: pre; font-size:18pt; font-family:'Code "
                "128';\">\u00d1A1d\u00d3</p></p></div>") },
        { "table", { t },
            grid("100% ",
                "<div><table width=100%><col width=40%></col><col width=60%></col><tr></tr><tr><td "
                "align=\"left\">a</td><td align=\"center\">b</td></tr></table></div>") },
        { "table without columns", { bare }, grid("100% ", "<div><table width=100%><tr></tr></table></div>") },
        { "png", { png },
            grid("100% ",
                "<div><img src=\"data:image/png;base64,iVBORw==\" alt=\"u-1\" style=\"display: block; width: auto; "
                "height: auto; max-width: 100%; max-height: 100%;\" align=\"right\"></img></div>") },
        { "svg", { svg },
            grid("100% ",
                "<div><img src=\"data:image/svg+xml;base64,PHN2Zy8+\" alt=\"s\" style=\"display: block; width: auto; "
                "height: auto; max-width: 100%; max-height: 100%;\" align=\"center\"></img></div>") },
        { "other image type", { other }, grid("100% ", "<div></div>") },
        { "empty row", {}, grid("", "") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(body({ c.row }), c.expected) << c.name;
    }
}

TEST(DocumentHtml, GridColumnsFollowTheItems)
{
    DocumentParagraph a;
    a.width = 4;
    DocumentBarcode b;
    b.width = 8;
    DocumentParagraph c;
    c.width = 6;
    const std::string mixed = body({ { a, b } });
    // Cuts out the opening tag of the row. Spans of 4 and 8 are 4 / 12 and 8 / 12 of the width,
    // printed with six digits.
    EXPECT_EQ(mixed.substr(0, mixed.find('>') + 1),
        "<div style=\"display: grid; grid-template-columns: 33.3333% 66.6667% ;\">");
    const std::string two = body({ { c, c } });
    EXPECT_EQ(two.substr(0, two.find('>') + 1), "<div style=\"display: grid; grid-template-columns: 50% 50% ;\">");
}

// The same text goes through paragraph, heading, header cell and data cell, since each of them has
// to escape it. The image id and the barcode follow with texts that are risky in their own places.
TEST(DocumentHtml, TextsAreEscapedUnlessMarkedAsMarkup)
{
    // The control characters 0x01 and 0x1f are not allowed in XML and come out as U+FFFD; the tab
    // is allowed and stays.
    const QString hostile = QStringLiteral("<b>\"Tom\" & 'Jerry'</b>\x01\x1f\t");
    DocumentParagraph p;
    p.text = hostile;
    DocumentHeading h;
    h.level = 1;
    h.text = hostile;
    DocumentTable t;
    t.columnWidths = { 100 };
    t.columnHeaders = { { hostile, DocumentAlignment::left } };
    t.rows = { { { hostile, DocumentAlignment::left } } };
    DocumentImage image;
    // The quote would end the alt attribute and start a new one if it were written as it is.
    image.uuid = QStringLiteral("x\" onerror=\"alert(1)");
    DocumentBarcode code;
    // The check symbol of this text is "<" (value 28).
    code.text = QStringLiteral("&^");
    // Worked out: 104 + 6 + 2 * 62 = 234, and 234 mod 103 = 28, which is "<". The assertion makes
    // sure that the check symbol, and not only the data, needs escaping here.
    ASSERT_EQ(Code128Barcode().encode(code.text).at(3), QChar(u'<'));
    const std::string escaped = "&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;\ufffd\ufffd\t";
    EXPECT_EQ(body({ { p } }), grid("100% ", "<div><p align=\"left\">" + escaped + "</p></div>"));
    EXPECT_NE(body({ { h } }).find("<h1>" + escaped + "</h1>"), std::string::npos);
    const std::string table = body({ { t } });
    EXPECT_NE(table.find("<th align=\"left\">" + escaped + "</th>"), std::string::npos);
    EXPECT_NE(table.find("<td align=\"left\">" + escaped + "</td>"), std::string::npos);
    EXPECT_NE(body({ { image } }).find("alt=\"x&quot; onerror=&quot;alert(1)\""), std::string::npos);
    EXPECT_NE(body({ { code } }).find(">\u00d1&amp;^&lt;\u00d3</p>"), std::string::npos);

    // With markup set the text is written unchanged, so whoever sets it has to supply well-formed
    // markup.
    p.markup = true;
    p.text = QStringLiteral("<b>bold</b>");
    EXPECT_EQ(body({ { p } }), grid("100% ", "<div><p align=\"left\"><b>bold</b></p></div>"));
}

// Every element closes, attributes are quoted where they carry text: the page
// reads as XML once the bare attribute values are quoted.
TEST(DocumentHtml, HostileAndLargeDocumentsStayWellFormed)
{
    DocumentTable big;
    big.columnWidths = { 25, 25, 25, 25 };
    big.columnHeaders
        = { { QStringLiteral("<a"), DocumentAlignment::left }, { QStringLiteral("b&"), DocumentAlignment::left },
              { QStringLiteral("'"), DocumentAlignment::left }, { QStringLiteral("\""), DocumentAlignment::left } };
    for (int i = 0; i < 10'000; ++i) {
        // Every thousandth row, starting with the first, is one cell short. Such rows are written
        // with the cells they have, not filled up or left out.
        big.rows.push_back(DocumentTableRow(i % 1000 == 0 ? 3 : 4,
            DocumentTableCell { QStringLiteral("<%1 & \"x\">\x02").arg(i), DocumentAlignment::right }));
    }
    DocumentParagraph p;
    // A text that looks like the end of the page must not close it.
    p.text = QStringLiteral("</div></body>&");
    std::string page = html({ { big }, { p } });
    for (const char* bare : { "charset=utf-8", "width=100%", "width=25%" }) {
        std::string name(bare);
        const std::string fixed = name.substr(0, name.find('=') + 1) + "\"" + name.substr(name.find('=') + 1) + "\"";
        // The search goes on behind the replaced text. For example, width=25% becomes width="25%",
        // as XML needs quotes around each attribute value.
        for (auto at = page.find(bare); at != std::string::npos; at = page.find(bare, at + fixed.size())) {
            page.replace(at, name.size(), fixed);
        }
    }
    // Cuts by length alone, so the page has to begin with exactly this doctype.
    page.erase(0, std::string("<!DOCTYPE html>").size());
    QXmlStreamReader reader(QString::fromStdString(page));
    int cells = 0;
    // atEnd() is also true after a parse error, so the loop ends on a broken page too, and
    // hasError() below tells the two apart.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("td")) {
            ++cells;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at " << reader.characterOffset();
    // 10 of the 10,000 rows have three cells: 39,960 + 30 = 39,990. Header cells are th and do not
    // count.
    EXPECT_EQ(cells, 9990 * 4 + 10 * 3);
}

TEST(DocumentHtml, UnreadableResourceIsLoggedAndEmpty)
{
    const kelo::testing::LogCapture log;
    // A missing resource is no exception: the caller gets empty data and the log one error.
    EXPECT_TRUE(markup::readFile(QStringLiteral("://fonts/absent.ttf")).isEmpty());
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "Resource not available" });
    // The font built into the page is byte for byte the resource file.
    EXPECT_EQ(markup::readFile(QStringLiteral("://fonts/code128.ttf")), code128FontData());
}

} // namespace
