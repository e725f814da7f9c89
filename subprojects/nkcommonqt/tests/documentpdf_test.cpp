#include "imagebytes.h"
#include "pdfpage.h"

#include <kelo/testing/logcapture.h>
#include <kelo/testing/timefactor.h>
#include <nkcore/deadline.h>
#include <nkcore/nkexception.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>
#include <nkcommonqt/renderers/code128barcode.h>
#include <nkcommonqt/renderers/documentgenerator.h>
#include <nkcommonqt/renderers/renderingerror.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace nkcommonqt::renderers;
using nkcommonqt::testing::pngHeader;

QByteArray png(int width, int height, QColor color = QColor(40, 90, 160))
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The output of a tool, or nothing with the test skipped when it is not installed.
struct Tool {
    static bool available(const char* name)
    {
        return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
    }

    static QByteArray run(const char* name, const QStringList& arguments)
    {
        QProcess process;
        process.start(QString::fromLatin1(name), arguments);
        process.waitForFinished(kelo::testing::scaledSeconds(20) * 1000);
        return process.readAllStandardOutput();
    }
};

#define REQUIRE_TOOLS()                                                                                                \
    if (!Tool::available("pdftoppm") || !Tool::available("zbarimg") || !Tool::available("pdftotext")) {                \
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed (tools/install-deps.sh installs them)";               \
    }

class RenderedPdf {
public:
    explicit RenderedPdf(const QByteArray& pdf)
    {
        m_file = m_dir.filePath(QStringLiteral("document.pdf"));
        QFile out(m_file);
        out.open(QIODevice::WriteOnly);
        out.write(pdf);
    }

    QImage page(int number, int dpi = 150)
    {
        const QString base = m_dir.filePath(QStringLiteral("page%1").arg(number));
        Tool::run("pdftoppm",
            { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(number),
                QStringLiteral("-l"), QString::number(number), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                m_file, base });
        m_lastPage = base + QStringLiteral(".png");
        return QImage(m_lastPage);
    }

    // The top of a page, `heightMm` high, as a picture in grey.
    QImage top(int number, int dpi, double heightMm)
    {
        const QString base = m_dir.filePath(QStringLiteral("top%1").arg(number));
        Tool::run("pdftoppm",
            { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(number),
                QStringLiteral("-l"), QString::number(number), QStringLiteral("-gray"), QStringLiteral("-x"),
                QStringLiteral("0"), QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
                QString::number(std::lround(300 / 25.4 * dpi)), QStringLiteral("-H"),
                QString::number(std::lround(heightMm / 25.4 * dpi)), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), m_file, base });
        return QImage(base + QStringLiteral(".png"));
    }

    // The texts zbarimg reads off the page last turned into a picture.
    std::vector<std::string> barcodes() const { return decoded(m_lastPage); }

    const QString& file() const { return m_file; }

    std::string text() const
    {
        return Tool::run("pdftotext", { QStringLiteral("-layout"), m_file, QStringLiteral("-") }).toStdString();
    }

    int pages() const
    {
        const std::string info = Tool::run("pdfinfo", { m_file }).toStdString();
        const auto at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    }

    static std::vector<std::string> decoded(const QString& picture)
    {
        const QString out = QString::fromUtf8(Tool::run("zbarimg",
            { QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Scode128.enable"), picture }));
        std::vector<std::string> texts;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            texts.push_back(line.toStdString());
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_lastPage;
};

int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 200) {
                ++count;
            }
        }
    }
    return count;
}

DocumentRows quote()
{
    DocumentHeading title;
    title.level = 1;
    title.text = QStringLiteral("Quotation Q-2026-0042");
    DocumentParagraph customer;
    customer.width = 6;
    customer.text = QStringLiteral("Customer: Meier & Sons <GmbH>");
    DocumentBarcode setA;
    setA.width = 6;
    setA.text = QStringLiteral("JOB-4711");
    DocumentTable positions;
    DocumentTableRow headers;
    for (int c = 0; c < 12; ++c) {
        positions.columnWidths.push_back(100.0 / 12);
        headers.push_back({ QStringLiteral("Col%1").arg(c + 1), DocumentAlignment::center });
    }
    positions.columnHeaders = headers;
    for (int r = 0; r < 8; ++r) {
        DocumentTableRow row;
        for (int c = 0; c < 12; ++c) {
            row.push_back({ QStringLiteral("r%1c%2").arg(r).arg(c), DocumentAlignment::right });
        }
        positions.rows.push_back(row);
    }
    DocumentImage picture;
    picture.width = 8;
    picture.uuid = QStringLiteral("part-1");
    picture.data = png(400, 300);
    DocumentBarcode setB;
    setB.width = 4;
    setB.text = QStringLiteral("q-2026/b~x");
    return { { title }, { customer, setA }, { DocumentSeparator {} }, { positions }, { picture, setB } };
}

TEST(DocumentPdf, QuoteReadsBackAsAPersonSeesIt)
{
    REQUIRE_TOOLS();
    RenderedPdf pdf(DocumentGenerator::renderIntoPdf(quote(), DocumentFormat {}));
    const QImage page = pdf.page(1);
    // A4 at 150 dpi.
    EXPECT_NEAR(page.width(), 1240, 1);
    EXPECT_NEAR(page.height(), 1754, 1);
    EXPECT_GT(inkedPixels(page), 20'000);
    EXPECT_EQ(pdf.barcodes(), (std::vector<std::string> { "JOB-4711", "q-2026/b~x" }));
    const std::string text = pdf.text();
    EXPECT_NE(text.find("Quotation Q-2026-0042"), std::string::npos);
    EXPECT_NE(text.find("Customer: Meier & Sons <GmbH>"), std::string::npos);
    EXPECT_NE(text.find("Col12"), std::string::npos);
    EXPECT_NE(text.find("r7c11"), std::string::npos);
}

TEST(DocumentPdf, PageFormatAndEmptyDocument)
{
    REQUIRE_TOOLS();
    RenderedPdf empty(DocumentGenerator().pdf());
    EXPECT_EQ(empty.pages(), 1);
    const QImage blank = empty.page(1);
    EXPECT_EQ(inkedPixels(blank), 0);
    EXPECT_LT(blank.width(), blank.height());

    DocumentParagraph p;
    p.text = QStringLiteral("landscape");
    RenderedPdf landscape(
        DocumentGenerator::renderIntoPdf({ { p } }, DocumentFormat { DocumentOrientation::landscape }));
    const QImage wide = landscape.page(1);
    EXPECT_NEAR(wide.width(), 1754, 1);
    EXPECT_NEAR(wide.height(), 1240, 1);

    DocumentGenerator generator;
    generator.addRow({ p });
    generator.addRow({ DocumentPageBreak {} });
    generator.addRow({ p });
    RenderedPdf two(generator.pdf());
    EXPECT_EQ(two.pages(), 2);
}

TEST(DocumentPdf, IntermediatePageTablesAndImageSizes)
{
    DocumentParagraph p;
    p.width = 4;
    p.alignment = DocumentAlignment::right;
    DocumentImage wide;
    wide.uuid = QStringLiteral("w");
    wide.data = png(1600, 900);
    wide.width = 12;
    DocumentImage square = wide;
    square.uuid = QStringLiteral("s");
    square.data = png(50, 50);
    DocumentImage half = square;
    half.width = 6;
    DocumentImage broken = wide;
    broken.uuid = QStringLiteral("b");
    broken.data = QByteArray("not a picture");
    DocumentImage svg;
    svg.type = DocumentImageType::svg;
    svg.uuid = QStringLiteral("v");
    svg.data = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"100\"></svg>");
    DocumentImage eight = square;
    eight.width = 8;
    struct Case {
        const char* name;
        DocumentRow row;
        std::string expected;
    };
    const auto img = [](const std::string& name, const std::string& size, const std::string& align) {
        return "<p><img src=\"internal://" + name + "\" alt=\"" + name.substr(0, name.find('.')) + "\" " + size
            + " align=\"" + align + "\"></img></p>";
    };
    const std::vector<Case> cases {
        { "wide png", { wide }, img("w.png", "width=1108 height=623.25", "center") },
        { "square png", { square }, img("s.png", "width=831 height=831", "center") },
        { "half square", { half }, img("s.png", "width=415.5 height=415.5", "center") },
        { "undecodable", { broken }, img("b.png", "width=831 height=831", "center") },
        { "svg 3:1", { svg }, img("v.svg", "width=1108 height=369.333", "center") },
    };
    for (const Case& c : cases) {
        std::vector<pdfpage::ImageResource> resources;
        const std::string page = pdfpage::pageText({ c.row }, resources).toStdString();
        EXPECT_NE(page.find(c.expected), std::string::npos) << c.name << "\n" << page;
        ASSERT_EQ(resources.size(), 1u) << c.name;
    }
    std::vector<pdfpage::ImageResource> resources;
    const std::string row = pdfpage::pageText({ { p, eight } }, resources).toStdString();
    EXPECT_NE(row.find("<table width=100%><tr><td width=33.3333% align=\"right\"><p align=\"right\"></p></td><td "
                       "width=66.6667% align=\"center\"><p><img"),
        std::string::npos)
        << row;
    EXPECT_NE(row.find("<head><meta charset=utf-8></meta><style>@font-face{ font-family: \"code128\"; src: "
                       "url(\"qrc://fonts/code128.ttf\") format(\"truetype\"); }</style></head>"),
        std::string::npos);

    DocumentTable t;
    t.columnWidths = { 30, 70 };
    t.rows
        = { { { QStringLiteral("a"), DocumentAlignment::left }, { QStringLiteral("b"), DocumentAlignment::right } } };
    const std::string table = pdfpage::pageText({ { t } }, resources).toStdString();
    // No header row and no col elements, unlike the HTML page.
    EXPECT_NE(table.find("<td width=100% align=\"left\"><table width=100%><tr><td align=\"left\" width=30%>a</td><td "
                         "align=\"right\" width=70%>b</td></tr></table></td>"),
        std::string::npos)
        << table;
    t.columnHeaders = { { QStringLiteral("h"), DocumentAlignment::left } };
    const kelo::testing::LogCapture log;
    const std::string left = pdfpage::pageText({ { t } }, resources).toStdString();
    EXPECT_NE(left.find("<td width=100% align=\"left\"></td>"), std::string::npos) << left;
    EXPECT_EQ(
        log.messages(spdlog::level::err), std::vector<std::string> { "Table columnHeaders length invalid (1 vs. 2)" });
}

TEST(DocumentPdf, BadInputGivesADocumentNotACrash)
{
    REQUIRE_TOOLS();
    const kelo::testing::LogCapture log;
    DocumentImage broken;
    broken.uuid = QStringLiteral("x");
    broken.data = QByteArray("\x89PNG broken");
    DocumentImage missing;
    missing.uuid = QStringLiteral("y");
    DocumentTable wrong;
    wrong.columnWidths = { 50, 50 };
    wrong.rows = { DocumentTableRow(3) };
    DocumentParagraph after;
    after.text = QStringLiteral("after the faults");
    RenderedPdf pdf(DocumentGenerator::renderIntoPdf({ { broken }, { missing }, { wrong }, { after } }, {}));
    // Undecodable images keep their full 831 x 831 box each: two pages.
    EXPECT_EQ(pdf.pages(), 2);
    EXPECT_NE(pdf.text().find("after the faults"), std::string::npos);
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "Table row length invalid(3 vs. 2)" });
}

// An image's declared size is checked before anything decodes it: 7 KB of
// data that declare 100,000 x 100,000 pixels would ask for 40 GB.
TEST(DocumentPdf, ImagesDeclaringMorePixelsThanAPageCanUseAreRefused)
{
    DocumentImage huge;
    huge.uuid = QStringLiteral("huge");
    huge.width = 12;
    huge.data = pngHeader(100000, 100000);
    DocumentImage limit = huge;
    limit.uuid = QStringLiteral("limit");
    limit.data = pngHeader(8192, 8192);
    DocumentImage wide = huge;
    wide.uuid = QStringLiteral("wide");
    wide.data = pngHeader(8193, 8192);
    std::vector<pdfpage::ImageResource> resources;
    // At the limit the header alone gives the box.
    EXPECT_NE(pdfpage::pageText({ { limit } }, resources).indexOf(QStringLiteral("width=831 height=831")), -1);
    for (const DocumentImage& refused : { huge, wide }) {
        SCOPED_TRACE(refused.uuid.toStdString());
        std::string message;
        try {
            DocumentGenerator::renderIntoPdf({ { refused } }, {});
        } catch (const RenderingError& e) {
            message = e.what();
        }
        const QByteArray declared = refused.uuid == QStringLiteral("huge") ? "100000 x 100000" : "8193 x 8192";
        EXPECT_EQ(message,
            "PDF document: image \"" + refused.uuid.toStdString() + "\" declares " + declared.toStdString()
                + " pixels, more than the 67108864 pixels a document image may have");
    }
}

// Whatever the data of an image really are, and whatever type they come as,
// the size they decode to is checked before anything decodes them: raster
// data given as an SVG drawing, an SVG drawing of a huge size, the pictures
// an SVG drawing embeds and those of an icon's entries.
TEST(DocumentPdf, EveryKindOfImageDataIsCheckedBeforeItDecodes)
{
    const auto encoded = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const auto little = [](QByteArray& bytes, int at, std::uint32_t value, int count) {
        for (int k = 0; k < count; ++k) {
            bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xff);
        }
    };
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::gray);
    // A JPEG whose frame header states 30000 x 30000 pixels.
    QByteArray jpeg = encoded(small, "JPEG");
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(frame, 0);
    jpeg[frame + 5] = jpeg[frame + 7] = static_cast<char>(30000 >> 8);
    jpeg[frame + 6] = jpeg[frame + 8] = static_cast<char>(30000 & 0xff);
    // An icon of one 16 x 16 entry whose data are a PNG of 30000 x 30000.
    const QByteArray entryPng = pngHeader(30000, 30000);
    QByteArray icon(6 + 16, '\0');
    little(icon, 2, 1, 2); // an icon
    little(icon, 4, 1, 2); // of one entry:
    icon[6] = icon[7] = 16; // 16 x 16,
    little(icon, 10, 1, 2); // one plane,
    little(icon, 12, 32, 2); // 32 bits a pixel,
    little(icon, 14, static_cast<std::uint32_t>(entryPng.size()), 4);
    little(icon, 18, 22, 4); // right after the directory
    icon += entryPng;
    const QByteArray svgOf = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    struct Case {
        const char* name;
        DocumentImageType type;
        QByteArray data;
        const char* declared; // nullptr: the image is shown
    };
    const std::vector<Case> cases {
        { "png as svg", DocumentImageType::svg, pngHeader(30000, 30000), "30000 x 30000" },
        { "jpeg as png", DocumentImageType::png, jpeg, "30000 x 30000" },
        { "svg", DocumentImageType::svg, svgOf + "width=\"20000\" height=\"20000\"/>", "20000 x 20000" },
        { "svg as png", DocumentImageType::png, svgOf + "width=\"20000\" height=\"8000\"/>", "20000 x 8000" },
        { "svg of a view box", DocumentImageType::svg, svgOf + "viewBox=\"0 0 9000 9000\"/>", "9000 x 9000" },
        { "svg embedding a png", DocumentImageType::svg,
            svgOf
                + "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
                  "<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,"
                + pngHeader(30000, 30000).toBase64() + "\"/></svg>",
            "30000 x 30000" },
        { "svg after blank lines embedding a png", DocumentImageType::svg,
            QByteArray(64, ' ') + svgOf + "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
                + "<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,"
                + pngHeader(30000, 30000).toBase64() + "\"/></svg>",
            "30000 x 30000" },
        { "icon of a png entry", DocumentImageType::png, icon, "30000 x 30000" },
        { "svg at the limit", DocumentImageType::svg, svgOf + "width=\"8192\" height=\"8192\"/>", nullptr },
        { "small svg embedding a small png", DocumentImageType::svg,
            svgOf
                + "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
                  "<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,"
                + png(20, 20).toBase64() + "\"/></svg>",
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentImage item;
        item.uuid = QString::fromLatin1(c.name);
        item.type = c.type;
        item.width = 2;
        item.data = c.data;
        std::string message;
        try {
            DocumentGenerator::renderIntoPdf({ { item } }, {});
        } catch (const RenderingError& e) {
            message = e.what();
        }
        if (c.declared == nullptr) {
            EXPECT_EQ(message, "");
            continue;
        }
        EXPECT_EQ(message,
            std::string("PDF document: image \"") + c.name + "\" declares " + c.declared
                + " pixels, more than the 67108864 pixels a document image may have");
    }
}

// Qt's SVG reader loads the file an <image> names, absolute or relative to the
// working folder: a drawing from outside could put any picture file of the
// server's into the document.
TEST(DocumentPdf, DrawingsThatReferToFilesAreRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("secret.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png(10, 10, Qt::red));
    }
    const QByteArray path = picture.toUtf8();
    const QByteArray open = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"10\" height=\"10\">";
    const auto drawing = [&](const QByteArray& image) { return open + image + "</svg>"; };
    const QByteArray nested = drawing("<image width=\"10\" height=\"10\" xlink:href=\"" + path + "\"/>");
    struct Case {
        const char* name;
        DocumentImageType type;
        QByteArray data;
        QByteArray reference; // empty: the image is shown
        bool styleSheet = false;
    };
    const std::vector<Case> cases {
        { "absolute path", DocumentImageType::svg,
            drawing("<image width=\"10\" height=\"10\" xlink:href=\"" + path + "\"/>"), path },
        { "relative path", DocumentImageType::svg,
            drawing("<image width=\"10\" height=\"10\" xlink:href='secret.png'/>"), "secret.png" },
        { "file URL", DocumentImageType::svg,
            drawing("<image xlink:href=\"file://" + path + "\" width=\"10\" height=\"10\"/>"), "file://" + path },
        { "prefixed element", DocumentImageType::svg,
            drawing("<svg:image xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" xlink:href=\""
                + path + "\"/>"),
            path },
        { "drawing given as png", DocumentImageType::png,
            drawing("<image width=\"10\" height=\"10\" xlink:href=\"" + path + "\"/>"), path },
        { "drawing embedded in a drawing", DocumentImageType::svg,
            drawing("<image width=\"10\" height=\"10\" xlink:href=\"data:image/svg+xml;base64," + nested.toBase64()
                + "\"/>"),
            path },
        { "entity declaration", DocumentImageType::svg,
            "<!DOCTYPE svg [<!ENTITY p \"" + path + "\">]>"
                + drawing("<image width=\"10\" height=\"10\" xlink:href=\"&p;\"/>"),
            "<!ENTITY" },
        { "style sheet", DocumentImageType::svg,
            "<?xml-stylesheet type=\"text/css\" href=\"" + path + "\"?>" + drawing(""), path, true },
        { "embedded picture", DocumentImageType::svg,
            drawing("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,"
                + png(10, 10, Qt::red).toBase64() + "\"/>"),
            "" },
        { "png", DocumentImageType::png, png(10, 10, Qt::red), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentImage item;
        item.uuid = QString::fromLatin1(c.name);
        item.type = c.type;
        item.width = 2;
        item.data = c.data;
        std::string message;
        try {
            DocumentGenerator::renderIntoPdf({ { item } }, {});
        } catch (const RenderingError& e) {
            message = e.what();
        }
        if (c.reference.isEmpty()) {
            EXPECT_EQ(message, "");
            continue;
        }
        const std::string quoted = "(\"" + c.reference.toStdString() + "\"): ";
        EXPECT_EQ(message,
            std::string("PDF document: image \"") + c.name + "\" "
                + (c.styleSheet ? "refers to a style sheet outside its data " + quoted
                            + "a drawing may only hold its styles in itself"
                                : "refers to a picture outside its data " + quoted
                            + "a drawing may only embed its pictures as data: URLs"));
    }
}

// A compressed drawing is inflated to be looked at, drawings embedded in
// drawings are looked at too, and the reader holds all the pictures of a
// drawing at once: none of it without a bound.
TEST(DocumentPdf, DrawingsInflatingNestingOrHoldingWithoutBoundAreRefused)
{
    const QByteArray open = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"10\" height=\"10\">";
    // 65 MiB of a drawing's text out of some 65 KB.
    int piece = 0;
    const QByteArray bomb = nkcommonqt::testing::gzipped([&] {
        ++piece;
        return piece == 1 ? open : piece <= 66 ? QByteArray(1 << 20, ' ') : QByteArray();
    });
    ASSERT_LT(bomb.size(), 1 << 20);
    const auto picture = [](const QByteArray& data) {
        return "<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," + data.toBase64() + "\"/>";
    };
    const auto nested = [&](int depth) {
        QByteArray data = png(4, 4);
        for (int k = 0; k < depth; ++k) {
            data = open + "<image width=\"10\" height=\"10\" xlink:href=\"data:image/" + (k == 0 ? "png" : "svg+xml")
                + ";base64," + data.toBase64() + "\"/></svg>";
        }
        return data;
    };
    struct Case {
        const char* name;
        DocumentImageType type;
        QByteArray data;
        std::string refusal; // empty: the image is shown
    };
    const std::vector<Case> cases {
        { "compressed drawing of 65 MiB", DocumentImageType::svg, bomb,
            "inflates to more than 67108864 bytes, more than a compressed drawing may inflate to" },
        { "compressed drawing of 65 MiB as png", DocumentImageType::png, bomb,
            "inflates to more than 67108864 bytes, more than a compressed drawing may inflate to" },
        { "picture in drawings 5 deep", DocumentImageType::svg, nested(5),
            "nests pictures in drawings more than 4 deep, more than a document image may" },
        { "picture in drawings 4 deep", DocumentImageType::svg, nested(4), "" },
        { "two pictures of 6000 x 6000", DocumentImageType::svg,
            open + picture(pngHeader(6000, 6000)) + picture(pngHeader(6000, 6000)) + "</svg>",
            "declares 72000100 pixels in all its pictures together, more than the 67108864 pixels a document image "
            "may have" },
        { "two pictures of 2000 x 2000", DocumentImageType::svg,
            open + picture(png(2000, 2000)) + picture(png(2000, 2000)) + "</svg>", "" },
        { "compressed drawing of 1 MiB", DocumentImageType::svg,
            nkcommonqt::testing::gzipped(open + QByteArray(1 << 20, ' ') + "</svg>"), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentImage item;
        item.uuid = QString::fromLatin1(c.name);
        item.type = c.type;
        item.width = 2;
        item.data = c.data;
        std::string message;
        try {
            DocumentGenerator::renderIntoPdf({ { item } }, {});
        } catch (const RenderingError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.refusal.empty() ? "" : "PDF document: image \"" + std::string(c.name) + "\" " + c.refusal);
    }
}

TEST(DocumentPdf, ImagesShowOnThePage)
{
    REQUIRE_TOOLS();
    DocumentImage svg;
    svg.type = DocumentImageType::svg;
    svg.uuid = QStringLiteral("drawing");
    svg.data = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
                          "<rect x=\"0\" y=\"0\" width=\"400\" height=\"300\" fill=\"black\"/></svg>");
    // Compressed, embedding its picture without a semicolon before "base64,".
    DocumentImage compressed = svg;
    compressed.uuid = QStringLiteral("compressed");
    compressed.data = nkcommonqt::testing::gzipped(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"400\" "
        "height=\"300\"><image width=\"400\" height=\"300\" xlink:href=\"data:image/png,base64,"
        + png(40, 30, Qt::black).toBase64() + "\"/></svg>");
    DocumentImage first;
    first.uuid = QStringLiteral("same");
    first.data = png(400, 300, Qt::white);
    DocumentImage second = first;
    second.data = png(400, 300, Qt::black);
    struct Case {
        const char* name;
        DocumentRow row;
        int minimum;
    };
    // A full-width 4:3 picture covers about 1108 x 831 of 1122 x 1636 units of the page.
    const std::vector<Case> cases {
        { "svg", { svg }, 500'000 },
        { "compressed svg of a picture", { compressed }, 500'000 },
        // One resource per name: both items show the later data.
        { "same name", { first, second }, 200'000 },
    };
    for (const Case& c : cases) {
        RenderedPdf pdf(DocumentGenerator::renderIntoPdf({ c.row }, {}));
        EXPECT_GT(inkedPixels(pdf.page(1)), c.minimum) << c.name;
    }
}

TEST(DocumentPdf, LargeTableRunsOverManyPages)
{
    REQUIRE_TOOLS();
    DocumentTable big;
    big.columnWidths = { 20, 30, 50 };
    big.columnHeaders = { { QStringLiteral("No"), DocumentAlignment::left },
        { QStringLiteral("Part"), DocumentAlignment::left }, { QStringLiteral("Note"), DocumentAlignment::left } };
    for (int i = 0; i < 10'000; ++i) {
        big.rows.push_back({ { QString::number(i), DocumentAlignment::right },
            { QStringLiteral("part <%1> & \"x\"").arg(i), DocumentAlignment::left },
            { QStringLiteral("\x01"), DocumentAlignment::left } });
    }
    RenderedPdf pdf(DocumentGenerator::renderIntoPdf({ { big } }, {}));
    EXPECT_GT(pdf.pages(), 100);
    const std::string text = pdf.text();
    EXPECT_NE(text.find("part <9999> & \"x\""), std::string::npos);
}

// A paragraph of many pages is one block that the engine draws once for
// each page it touches: every page shows its own lines, the last one too.
TEST(DocumentPdf, AParagraphOfManyPagesShowsAllItsWords)
{
    REQUIRE_TOOLS();
    DocumentParagraph p;
    const int words = 40'000;
    for (int w = 0; w < words; ++w) {
        p.text += QStringLiteral("w%1 ").arg(w);
    }
    DocumentParagraph after;
    after.text = QStringLiteral("after the long one");
    RenderedPdf pdf(DocumentGenerator::renderIntoPdf({ { p }, { after } }, {}));
    const int pages = pdf.pages();
    EXPECT_GT(pages, 20);
    const std::string text = pdf.text();
    const auto shows = [&text](int w) {
        const std::string word = "w" + std::to_string(w);
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            const auto end = at + word.size();
            if (end == text.size() || !std::isdigit(static_cast<unsigned char>(text[end]))) {
                return true;
            }
        }
        return false;
    };
    for (const int w : { 0, 1234, words / 2, words - 2, words - 1 }) {
        EXPECT_TRUE(shows(w)) << w;
    }
    EXPECT_NE(text.find("after the long one"), std::string::npos);
    // Each page holds lines: none stays blank.
    for (const int page : { 2, pages / 2, pages }) {
        EXPECT_GT(inkedPixels(pdf.page(page)), 1000) << page;
    }
}

// Rendering polls the run's deadline: documents that take seconds end soon
// after it with the run's error, whatever makes them long, and the next
// document renders.
TEST(DocumentPdf, ALongDocumentEndsAtTheRunsDeadline)
{
    DocumentParagraph words;
    for (int w = 0; words.text.size() < 1'000'000; ++w) {
        words.text += QStringLiteral("word%1 ").arg(w % 997);
    }
    DocumentParagraph line;
    line.text = QStringLiteral("one line of a row");
    DocumentTable table;
    table.columnWidths = { 20, 80 };
    for (int i = 0; i < 5'000; ++i) {
        table.rows.push_back({ { QString::number(i), DocumentAlignment::right },
            { QStringLiteral("part %1").arg(i), DocumentAlignment::left } });
    }
    struct Case {
        const char* name;
        DocumentRows rows;
    };
    const std::vector<Case> cases {
        { "one paragraph of 1 MB", { { words } } },
        { "5,000 rows", DocumentRows(5'000, DocumentRow { line }) },
        { "a table of 5,000 rows", { { table } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stop = std::make_shared<nkcore::RunStop>();
        std::string message;
        {
            const nkcore::ScopedRunStop run(stop);
            // Requested while the document renders: each takes seconds.
            std::thread timer([stop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                stop->requestStop("time limit of 1 s exceeded");
            });
            try {
                DocumentGenerator::renderIntoPdf(c.rows, {});
            } catch (const nkcore::DeadlineExceeded& e) {
                message = e.what();
            }
            timer.join();
        }
        EXPECT_EQ(message, "time limit of 1 s exceeded");
    }
    EXPECT_TRUE(DocumentGenerator::renderIntoPdf(quote(), {}).startsWith("%PDF"));
}

DocumentTable numberedTable(int rows, int columns, bool headers)
{
    DocumentTable table;
    for (int c = 0; c < columns; ++c) {
        table.columnWidths.push_back(100.0 / columns);
        if (headers) {
            table.columnHeaders.push_back({ QStringLiteral("H%1").arg(c), DocumentAlignment::left });
        }
    }
    for (int r = 0; r < rows; ++r) {
        DocumentTableRow row;
        for (int c = 0; c < columns; ++c) {
            row.push_back({ QStringLiteral("r%1c%2").arg(r).arg(c), DocumentAlignment::left });
        }
        table.rows.push_back(row);
    }
    return table;
}

// A table's rows in the page's top-level tables: the engine lays out one of
// them at once, so that a row of only a long table goes down the page in
// parts of a bounded number of rows; rows of several items stay one table.
TEST(DocumentPdf, LongTablesGoDownThePageInBoundedParts)
{
    const auto count = [](const QString& text, const QString& what) {
        int n = 0;
        for (int at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1)) {
            ++n;
        }
        return n;
    };
    DocumentParagraph beside;
    beside.width = 4;
    struct Case {
        const char* name;
        DocumentRow row;
        int rows;
        int columns;
        bool headers;
        int parts;
    };
    const int three = static_cast<int>(pdfpage::tableRowsAtOnce(3));
    const std::vector<Case> cases {
        { "at the bound", { numberedTable(three, 3, true) }, three, 3, true, 1 },
        { "one row more", { numberedTable(three + 1, 3, true) }, three + 1, 3, true, 2 },
        { "ten parts and a few rows", { numberedTable(10 * three + 5, 3, false) }, 10 * three + 5, 3, false, 11 },
        { "one column", { numberedTable(3000, 1, true) }, 3000, 1, true, 3 },
        { "wider than the bound", { numberedTable(5, 2000, true) }, 5, 2000, true, 5 },
        { "beside a paragraph", { numberedTable(3000, 3, true), beside }, 3000, 3, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pdfpage::ImageResource> resources;
        const QString page = pdfpage::pageText({ c.row }, resources);
        const QString body = page.mid(page.indexOf(QStringLiteral("<body>")));
        // Each part a top-level table of one row, the table's rows nested in its cell.
        const int nested = c.row.size() == 1 ? c.parts : 1;
        EXPECT_EQ(count(body, QStringLiteral("<table ")), c.parts + nested);
        EXPECT_EQ(count(body, QStringLiteral("<th ")), c.headers ? c.columns : 0);
        EXPECT_EQ(count(body, QStringLiteral("<tr>")), c.parts + c.rows + (c.headers ? 1 : 0));
        // Every row once, in order.
        int at = 0;
        for (int r = 0; r < c.rows; ++r) {
            at = body.indexOf(QStringLiteral(">r%1c0<").arg(r), at);
            ASSERT_GE(at, 0) << r;
        }
    }
}

// A long table ends at the run's deadline, wherever the work is when it
// passes; without a stop the same table shows every row in order, and the
// parts of a long table look like one: the rows keep their columns and their
// spacing where one part follows another, on a page and across pages.
TEST(DocumentPdf, ALongTableEndsAtTheDeadlineAndReadsBackInItsColumns)
{
    REQUIRE_TOOLS();
    {
        const DocumentRows huge { { numberedTable(100'000, 3, true) } };
        const auto stop
            = std::make_shared<nkcore::RunStop>(nkcore::RunStop::Clock::now() + std::chrono::milliseconds(100));
        const nkcore::ScopedRunStop run(stop);
        std::string message;
        try {
            DocumentGenerator::renderIntoPdf(huge, {});
        } catch (const nkcore::DeadlineExceeded& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "The run's time limit was reached");
    }

    const int columns = 3;
    const int rows = 3 * static_cast<int>(pdfpage::tableRowsAtOnce(columns)) + 40;
    DocumentParagraph before;
    before.text = QStringLiteral("opening");
    DocumentParagraph after;
    after.text = QStringLiteral("closing");
    RenderedPdf pdf(
        DocumentGenerator::renderIntoPdf({ { before }, { numberedTable(rows, columns, true) }, { after } }, {}));
    const QString boxes
        = QString::fromUtf8(Tool::run("pdftotext", { QStringLiteral("-bbox"), pdf.file(), QStringLiteral("-") }));
    struct Word {
        int page;
        double x;
        double y;
    };
    std::map<QString, Word> words;
    const QRegularExpression pattern(QString::fromLatin1(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re"));
    int page = 0;
    for (auto it = pattern.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        ASSERT_EQ(words.count(m.captured(3)), 0u) << m.captured(3).toStdString();
        words[m.captured(3)] = { page, m.captured(1).toDouble(), m.captured(2).toDouble() };
    }
    const auto word = [&words](const QString& text) {
        const auto it = words.find(text);
        EXPECT_NE(it, words.end()) << text.toStdString();
        return it == words.end() ? Word { -1, 0, 0 } : it->second;
    };
    ASSERT_GT(pdf.pages(), 3);
    const Word first = word(QStringLiteral("r0c0"));
    const double pitch = word(QStringLiteral("r1c0")).y - first.y;
    EXPECT_GT(pitch, 5.0);
    EXPECT_LT(word(QStringLiteral("H0")).y, first.y);
    EXPECT_LT(word(QStringLiteral("opening")).y, word(QStringLiteral("H0")).y);
    Word previous = first;
    std::optional<double> pageTop;
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        const Word row = word(QStringLiteral("r%1c0").arg(r));
        for (int c = 1; c < columns; ++c) {
            const Word cell = word(QStringLiteral("r%1c%2").arg(r).arg(c));
            EXPECT_EQ(cell.page, row.page);
            EXPECT_NEAR(cell.y, row.y, 0.01);
        }
        for (int c = 0; c < columns; ++c) {
            EXPECT_NEAR(word(QStringLiteral("r%1c%2").arg(r).arg(c)).x, word(QStringLiteral("r0c%1").arg(c)).x, 0.01);
        }
        // A part begins at a whole layout unit (about half a point), rows
        // within a table where the page's fractions put them.
        if (r > 0 && row.page == previous.page) {
            EXPECT_NEAR(row.y - previous.y, pitch, 0.25);
        } else if (r > 0) {
            EXPECT_EQ(row.page, previous.page + 1);
            // Each further page of the table begins at the same height.
            if (!pageTop) {
                pageTop = row.y;
            }
            EXPECT_NEAR(row.y, *pageTop, 0.25);
        }
        previous = row;
    }
    const Word last = word(QStringLiteral("closing"));
    EXPECT_TRUE(last.page > previous.page || (last.page == previous.page && last.y > previous.y));
}

// A large page is parsed a piece at a time: the document is the one that
// parsing the whole page at once makes, whatever the rows hold.
TEST(DocumentPdf, APageParsedInPiecesIsTheWholePage)
{
    DocumentRows rows;
    DocumentParagraph marked;
    marked.markup = true;
    marked.text = QStringLiteral("<b>bold</b> and <i>italic</i><br>next line");
    DocumentParagraph plain;
    plain.width = 6;
    plain.alignment = DocumentAlignment::right;
    plain.text = QStringLiteral("right & <plain>");
    DocumentBarcode code;
    code.width = 6;
    code.text = QStringLiteral("JOB-1");
    for (int i = 0; i < 30; ++i) {
        for (const DocumentRow& row : quote()) {
            rows.push_back(row);
        }
        rows.push_back({ marked });
        rows.push_back({ plain, code });
        rows.push_back({ DocumentSeparator {} });
        rows.push_back({ numberedTable(400 + i, 3, i % 2 == 0) });
        rows.push_back({ DocumentPageBreak {} });
    }
    std::vector<pdfpage::ImageResource> resources;
    const QString page = pdfpage::pageText(rows, resources);
    ASSERT_GT(page.size(), 1 << 20);
    QTextDocument whole;
    whole.setHtml(page);
    QTextDocument pieces;
    std::vector<pdfpage::ImageResource> again;
    pdfpage::loadPage(pieces, rows, again);
    EXPECT_EQ(again.size(), resources.size());
    EXPECT_EQ(pieces.blockCount(), whole.blockCount());
    const QString expected = whole.toHtml();
    const QString actual = pieces.toHtml();
    int at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    EXPECT_TRUE(actual == expected) << "from character " << at << ": " << actual.mid(at, 300).toStdString()
                                    << "\ninstead of: " << expected.mid(at, 300).toStdString();
}

TEST(DocumentPdf, MarkupNeverLoadsLocalFiles)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    QFile file(secret);
    file.open(QIODevice::WriteOnly);
    file.write(png(800, 800, Qt::black));
    file.close();
    DocumentParagraph p;
    p.markup = true;
    p.text = QStringLiteral("<img src=\"%1\" width=800 height=800><img src=\"file://%1\" width=800 height=800>"
                            "<table width=800 background=\"%1\"><tr><td style=\"background-image: url(%1)\" "
                            "height=800>.</td></tr></table><link rel=\"stylesheet\" href=\"%1\">")
                 .arg(secret);
    RenderedPdf pdf(DocumentGenerator::renderIntoPdf({ { p } }, {}));
    EXPECT_LT(inkedPixels(pdf.page(1)), 100);
}

TEST(DocumentPdf, RendersOnAThreadOtherThanTheApplications)
{
    REQUIRE_TOOLS();
    ASSERT_TRUE(QFontDatabase::supportsThreadedFontRendering());
    QByteArray bytes;
    std::thread worker([&] { bytes = DocumentGenerator::renderIntoPdf(quote(), {}); });
    worker.join();
    RenderedPdf pdf(bytes);
    pdf.page(1);
    EXPECT_EQ(pdf.barcodes(), (std::vector<std::string> { "JOB-4711", "q-2026/b~x" }));
}

// The page's inline font is a working font of the barcode symbols: text drawn
// in it as the page asks (18 pt) reads back as the encoded data.
TEST(DocumentHtml, InlineFontDrawsReadableBarcodes)
{
    REQUIRE_TOOLS();
    DocumentBarcode a;
    a.text = QStringLiteral("PART-0815");
    DocumentBarcode b;
    b.text = QStringLiteral("lot {b} 7|x");
    const QString page = DocumentGenerator::renderIntoHtml({ { a }, { b } }, {});
    const QString marker = QStringLiteral("url('data:font/ttf;base64,");
    const auto from = page.indexOf(marker) + marker.size();
    const QByteArray font
        = QByteArray::fromBase64(page.mid(from, page.indexOf(QLatin1Char('\''), from) - from).toLatin1());
    const int id = QFontDatabase::addApplicationFontFromData(font);
    ASSERT_GE(id, 0);
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    EXPECT_EQ(family, QStringLiteral("Code 128"));

    QImage image(900, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QFont barFont(family);
        barFont.setPointSizeF(18);
        painter.setFont(barFont);
        int y = 60;
        for (const QString& marked : { QStringLiteral("PART-0815"), QStringLiteral("lot {b} 7|x") }) {
            // The encoded symbols as the page carries them, between the style's element tags.
            const QString tag = QStringLiteral("font-family:'Code 128';\">");
            const auto start
                = page.indexOf(tag, marked == QStringLiteral("PART-0815") ? 0 : page.indexOf(tag) + 1) + tag.size();
            const QString symbols = page.mid(start, page.indexOf(QStringLiteral("</p>"), start) - start);
            painter.drawText(QPointF(40, y), symbols);
            y += 90;
        }
    }
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("html.png"));
    image.save(picture);
    EXPECT_EQ(RenderedPdf::decoded(picture), (std::vector<std::string> { "PART-0815", "lot {b} 7|x" }));
}

TEST(Code128Barcode, PaintDrawsReadableBars)
{
    REQUIRE_TOOLS();
    QImage image(700, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Code128Barcode code;
        QFont font = code.font();
        font.setPixelSize(40);
        code.setFont(font);
        code.paint(painter, QRectF(40, 10, 640, 60), QStringLiteral("Rack 7/B"));
        code.setCodeSet(Code128CodeSet::A);
        // Set A has no lower case: "b" becomes "_".
        code.paint(painter, QRectF(40, 90, 640, 60), QStringLiteral("Ab-1"));
        EXPECT_EQ(painter.pen().style(), Qt::SolidLine);
    }
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("paint.png"));
    image.save(picture);
    EXPECT_EQ(RenderedPdf::decoded(picture), (std::vector<std::string> { "A_-1", "Rack 7/B" }));
}

// Headless Chromium, or empty where there is none.
QString chromium()
{
    for (const char* name : { "chromium", "chromium-browser" }) {
        const QString browser = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!browser.isEmpty()) {
            return browser;
        }
    }
    return {};
}

// A browser opens the page as it is written and shows the barcodes as bars
// that read back as their texts.
TEST(DocumentHtml, BrowserShowsReadableBarcodes)
{
    REQUIRE_TOOLS();
    const QString browser = chromium();
    if (browser.isEmpty()) {
        GTEST_SKIP() << "no chromium to open the page";
    }
    DocumentBarcode a;
    a.width = 6;
    a.text = QStringLiteral("JOB-4711");
    DocumentBarcode b;
    b.width = 6;
    b.text = QStringLiteral("lot<7>&q");
    DocumentParagraph p;
    p.text = QStringLiteral("Job card");
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("card.html"));
    {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DocumentGenerator::renderIntoHtml({ { p }, { a, b } }, {}).toUtf8());
    }
    const QString shot = dir.filePath(QStringLiteral("card.png"));
    QProcess process;
    process.start(browser,
        { QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--hide-scrollbars"), QStringLiteral("--force-device-scale-factor=2"),
            QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile")),
            QStringLiteral("--window-size=1000,400"), QStringLiteral("--screenshot=") + shot,
            QUrl::fromLocalFile(page).toString() });
    ASSERT_TRUE(process.waitForFinished(kelo::testing::scaledSeconds(40) * 1000));
    ASSERT_TRUE(QFile::exists(shot)) << process.readAllStandardError().toStdString();
    EXPECT_EQ(RenderedPdf::decoded(shot), (std::vector<std::string> { "JOB-4711", "lot<7>&q" }));
}

// The step names of a job card as barcodes: 1 to 80 characters of the code
// set, with blanks where a line could break, in the card's full-width column.
std::vector<QString> jobCardNames()
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_/.:#+");
    std::vector<QString> names;
    std::uint32_t state = 12345;
    for (int length = 1; length <= 80; ++length) {
        QString name;
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            QChar c = alphabet.at(static_cast<int>((state >> 16) % static_cast<std::uint32_t>(alphabet.size())));
            // A blank neither first nor last, so that the decoded text shows it.
            if (c == QLatin1Char(' ') && (i == 0 || i == length - 1)) {
                c = QLatin1Char('K');
            }
            name += c;
        }
        names.push_back(name);
    }
    return names;
}

DocumentRows barcodeRows(const std::vector<QString>& names, std::int32_t width)
{
    DocumentRows rows;
    for (const QString& name : names) {
        DocumentBarcode b;
        b.width = width;
        b.text = name;
        rows.push_back({ b });
    }
    return rows;
}

std::vector<std::string> sorted(const std::vector<QString>& names)
{
    std::vector<std::string> texts;
    for (const QString& name : names) {
        texts.push_back(name.toStdString());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The barcodes a scanner reads on every page of the PDF, sorted.
std::vector<std::string> barcodesScannedInPdf(RenderedPdf& pdf)
{
    const int pages = pdf.pages();
    EXPECT_GT(pages, 0);
    std::vector<std::string> read;
    for (int page = 1; page <= pages; ++page) {
        pdf.page(page, 600);
        const auto found = pdf.barcodes();
        read.insert(read.end(), found.begin(), found.end());
    }
    std::sort(read.begin(), read.end());
    return read;
}

// The barcodes a scanner reads on every page of the PDF of the texts' rows, sorted.
std::vector<std::string> barcodesScannedInPdf(const std::vector<QString>& texts)
{
    RenderedPdf pdf(DocumentGenerator::renderIntoPdf(barcodeRows(texts, 12), DocumentFormat {}));
    return barcodesScannedInPdf(pdf);
}

// The barcodes a scanner reads on a screenshot of the HTML page of the texts'
// rows as the browser shows it; the files go into `folder` under `stem`.
std::vector<std::string> barcodesScannedInBrowser(const QString& browser, const std::vector<QString>& texts,
    const QTemporaryDir& folder, const QString& stem, int windowHeight)
{
    const QString page = folder.filePath(stem + QStringLiteral(".html"));
    {
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << page.toStdString();
            return {};
        }
        file.write(DocumentGenerator::renderIntoHtml(barcodeRows(texts, 12), {}).toUtf8());
    }
    const QString shot = folder.filePath(stem + QStringLiteral(".png"));
    QProcess process;
    process.start(browser,
        { QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--hide-scrollbars"), QStringLiteral("--force-device-scale-factor=4"),
            QStringLiteral("--user-data-dir=") + folder.filePath(QStringLiteral("profile")),
            QStringLiteral("--window-size=900,%1").arg(windowHeight), QStringLiteral("--screenshot=") + shot,
            QUrl::fromLocalFile(page).toString() });
    EXPECT_TRUE(process.waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
    if (!QFile::exists(shot)) {
        ADD_FAILURE() << "no screenshot: " << process.readAllStandardError().toStdString();
        return {};
    }
    return RenderedPdf::decoded(shot);
}

// A barcode is never broken over lines: the job card's barcodes of every
// length up to 80 characters scan, on every page of the PDF.
TEST(DocumentPdf, BarcodesOfEveryLengthScanInTheirColumn)
{
    REQUIRE_TOOLS();
    const std::vector<QString> names = jobCardNames();
    EXPECT_EQ(barcodesScannedInPdf(names), sorted(names));
}

// The same barcodes in the HTML page, as a browser shows it.
TEST(DocumentHtml, BarcodesOfEveryLengthScanInTheirColumn)
{
    REQUIRE_TOOLS();
    const QString browser = chromium();
    if (browser.isEmpty()) {
        GTEST_SKIP() << "no chromium to open the page";
    }
    const std::vector<QString> names = jobCardNames();
    QTemporaryDir dir;
    std::vector<std::string> read;
    // Twenty barcodes a page keep the screenshots small.
    for (std::size_t first = 0; first < names.size(); first += 20) {
        const std::vector<QString> part(names.begin() + static_cast<long>(first),
            names.begin() + static_cast<long>(std::min(first + 20, names.size())));
        const auto found = barcodesScannedInBrowser(browser, part, dir, QStringLiteral("card%1").arg(first), 2200);
        read.insert(read.end(), found.begin(), found.end());
    }
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, sorted(names));
}

// Texts with blanks, single and in runs, first, last and alone. A blank is
// symbol 0, so a run that the text layout merged would leave a valid check
// symbol behind for some texts ("X  " would scan as "X "): every blank must
// reach the page as the bars of its own symbol.
std::vector<QString> blankTexts()
{
    return { QStringLiteral("AB CD"), QStringLiteral("AB  CD"), QStringLiteral("AB   CD"), QStringLiteral(" AB"),
        QStringLiteral("  AB"), QStringLiteral("AB "), QStringLiteral("X  "), QStringLiteral("A B  C   D"),
        QStringLiteral("   ") };
}

TEST(DocumentPdf, EveryBlankOfABarcodeIsDrawn)
{
    REQUIRE_TOOLS();
    const std::vector<QString> texts = blankTexts();
    EXPECT_EQ(barcodesScannedInPdf(texts), sorted(texts));
}

TEST(DocumentHtml, EveryBlankOfABarcodeIsDrawn)
{
    REQUIRE_TOOLS();
    const QString browser = chromium();
    if (browser.isEmpty()) {
        GTEST_SKIP() << "no chromium to open the page";
    }
    const std::vector<QString> texts = blankTexts();
    QTemporaryDir dir;
    EXPECT_EQ(barcodesScannedInBrowser(browser, texts, dir, QStringLiteral("blanks"), 1200), sorted(texts));
}

// A text of n characters of a job card's barcode.
QString cardText(int n)
{
    const QString pattern = QStringLiteral("JOB-4711/STEP.12:Kelo#");
    QString text;
    for (int i = 0; i < n; ++i) {
        text += pattern.at(i % pattern.size());
    }
    return text;
}

// The modules of a Code 128 barcode of n characters of one code set: start,
// a symbol a character and check, 11 modules each, the stop 13, and a quiet
// zone of 10 either side.
int modulesOfCharacters(int characters)
{
    return 11 * (characters + 2) + 13 + 20;
}

// The column and the width a refused barcode needs, as its message names them.
struct Refusal {
    std::string message;
    double columnMm = 0;
    double needsMm = 0;
};

// The refusal of a barcode of `text` in a column of `width` twelfths, or
// nothing where it is written.
std::optional<Refusal> pdfRefusal(const QString& text, std::int32_t width, DocumentFormat format)
{
    try {
        DocumentGenerator::renderIntoPdf(barcodeRows({ text }, width), format);
        return std::nullopt;
    } catch (const NKexception& e) {
        Refusal refusal { e.what() };
        const QRegularExpression widths(QStringLiteral("column of ([0-9.]+) mm: it needs ([0-9.]+) mm"));
        const auto match = widths.match(QString::fromStdString(refusal.message));
        EXPECT_TRUE(match.hasMatch()) << refusal.message;
        refusal.columnMm = match.captured(1).toDouble();
        refusal.needsMm = match.captured(2).toDouble();
        return refusal;
    }
}

// A barcode as a picture of its page shows it, read along the middle of its
// band of rows: the width of a module, the eleventh of the distance from one
// symbol's first bar to the next (fitted over all symbols: each begins with
// a bar, in 3 bars and 3 spaces), the modules from its first bar to its last
// when every bar and space is taken as the whole modules nearest to it, and
// how far the bar or space farthest from whole modules is from them (in
// modules).
struct DrawnBarcode {
    double moduleMm = 0;
    int modules = 0;
    double worstOff = 0;
};

// The barcodes on a picture in grey, one a band of rows with ink, top to
// bottom.
std::vector<DrawnBarcode> drawnBarcodes(const QImage& picture, int dpi)
{
    const auto inked = [&picture](int y, int x) { return qGray(picture.pixel(x, y)) < 128; };
    const auto inkedRow = [&](int y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (inked(y, x)) {
                return true;
            }
        }
        return false;
    };
    std::vector<DrawnBarcode> drawn;
    for (int y = 0; y < picture.height();) {
        if (!inkedRow(y)) {
            ++y;
            continue;
        }
        int end = y;
        while (end < picture.height() && inkedRow(end)) {
            ++end;
        }
        const int row = (y + end) / 2;
        y = end;
        std::vector<int> edges;
        bool ink = false;
        for (int x = 0; x < picture.width(); ++x) {
            if (inked(row, x) != ink) {
                edges.push_back(x);
                ink = !ink;
            }
        }
        const std::size_t symbols = edges.size() / 6;
        if (symbols < 2) {
            continue;
        }
        double sumJ = 0;
        double sumX = 0;
        double sumJJ = 0;
        double sumJX = 0;
        for (std::size_t j = 0; j < symbols; ++j) {
            const double x = edges[6 * j];
            sumJ += j;
            sumX += x;
            sumJJ += static_cast<double>(j * j);
            sumJX += j * x;
        }
        const double n = static_cast<double>(symbols);
        const double module = (n * sumJX - sumJ * sumX) / (n * sumJJ - sumJ * sumJ) / 11.0;
        DrawnBarcode barcode;
        barcode.moduleMm = module * 25.4 / dpi;
        for (std::size_t i = 1; i < edges.size(); ++i) {
            const double width = (edges[i] - edges[i - 1]) / module;
            barcode.modules += static_cast<int>(std::lround(width));
            barcode.worstOff = std::max(barcode.worstOff, std::abs(width - std::round(width)));
        }
        drawn.push_back(barcode);
    }
    return drawn;
}

// At the edge of a full-width column: the widest barcode whose bars fit at
// 0.19 mm is drawn and scans, and each longer one is refused with the width
// it needs, which exceeds the column. 84 characters take 979 modules, 186.0
// mm at 0.19 mm, and the column is 187.6 mm as the page draws it; 85 take
// 990, 188.1 mm. The PDF draws its narrowest bars at 0.1901 mm (a symbol in
// 64ths of its layout units, 0.16963 mm), so those 990 modules need 188.2
// mm. The HTML page draws any module: 85 characters take 188.1 of its 190 mm.
TEST(DocumentPdf, TheWidestBarcodeOfAColumnScansAndTheNextNamesTheWidthItNeeds)
{
    struct Case {
        const char* format;
        int widest;
        const char* firstRefused;
    };
    const QRegularExpression widths(QStringLiteral("column of ([0-9.]+) mm: it needs ([0-9.]+) mm"));
    for (const Case& c : { Case { "PDF", 84,
                               "(85 characters) does not fit its column of 187.6 mm: it needs 188.2 mm at the "
                               "narrowest bars that scanners read (0.19 mm)" },
             Case { "HTML", 85,
                 "(86 characters) does not fit its column of 190.0 mm: it needs 190.2 mm at the narrowest bars that "
                 "scanners read (0.19 mm)" } }) {
        SCOPED_TRACE(c.format);
        const bool pdf = std::string(c.format) == "PDF";
        const auto render = [&](int length) {
            const DocumentRows rows = barcodeRows({ cardText(length) }, 12);
            return pdf ? DocumentGenerator::renderIntoPdf(rows, DocumentFormat {})
                       : DocumentGenerator::renderIntoHtml(rows, DocumentFormat {}).toUtf8();
        };
        EXPECT_FALSE(render(c.widest).isEmpty());
        for (int length = c.widest + 1; length <= c.widest + 6; ++length) {
            SCOPED_TRACE(length);
            try {
                render(length);
                ADD_FAILURE() << "written";
            } catch (const NKexception& e) {
                const std::string text = e.what();
                const QString message = QString::fromStdString(text);
                if (length == c.widest + 1) {
                    EXPECT_TRUE(message.contains(QString::fromLatin1(c.firstRefused))) << text;
                }
                const auto match = widths.match(message);
                ASSERT_TRUE(match.hasMatch()) << text;
                EXPECT_GT(match.captured(2).toDouble(), match.captured(1).toDouble()) << text;
            }
        }
    }
    if (!Tool::available("pdftoppm") || !Tool::available("zbarimg") || !Tool::available("pdftotext")) {
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed to scan the widest barcodes";
    }
    // The widest that whole layout units a symbol drew, and the four they could not.
    std::vector<QString> texts;
    for (int length = 80; length <= 84; ++length) {
        texts.push_back(cardText(length));
    }
    EXPECT_EQ(barcodesScannedInPdf(texts), sorted(texts));
}

// In every column of portrait and landscape pages the longest barcode whose
// bars fit the column at 0.19 mm (as its refusals name the column) is drawn:
// at bars no narrower, every bar and space whole modules wide, so that the
// symbols join without gaps, and it scans. One character more is refused,
// needing more than the column.
TEST(DocumentPdf, EveryColumnDrawsTheLongestBarcodeThatFitsAtTheNarrowestBars)
{
    REQUIRE_TOOLS();
    for (const DocumentOrientation orientation : { DocumentOrientation::portrait, DocumentOrientation::landscape }) {
        SCOPED_TRACE(orientation == DocumentOrientation::portrait ? "portrait" : "landscape");
        DocumentFormat format;
        format.orientation = orientation;
        DocumentRows rows;
        std::vector<QString> texts;
        std::vector<int> modules;
        std::vector<double> columns;
        for (std::int32_t width = 1; width <= 12; ++width) {
            SCOPED_TRACE(width);
            const auto column = pdfRefusal(QString(300, QLatin1Char('W')), width, format);
            ASSERT_TRUE(column.has_value());
            int length = 0;
            while (modulesOfCharacters(length + 1) * 0.19 <= column->columnMm) {
                ++length;
            }
            ASSERT_GT(length, 0);
            const QString text(length, QLatin1Char('W'));
            if (const auto widest = pdfRefusal(text, width, format)) {
                ADD_FAILURE() << widest->message;
                continue;
            }
            const auto next = pdfRefusal(text + QLatin1Char('W'), width, format);
            ASSERT_TRUE(next.has_value());
            EXPECT_GT(next->needsMm, next->columnMm) << next->message;
            EXPECT_NEAR(next->needsMm, modulesOfCharacters(length + 1) * 0.19, 0.2) << next->message;
            DocumentBarcode barcode;
            barcode.width = width;
            barcode.text = text;
            rows.push_back({ barcode });
            texts.push_back(text);
            modules.push_back(modulesOfCharacters(length));
            columns.push_back(column->columnMm);
        }
        RenderedPdf pdf(DocumentGenerator::renderIntoPdf(rows, format));
        EXPECT_EQ(barcodesScannedInPdf(pdf), sorted(texts));
        constexpr int dpi = 1200;
        const std::vector<DrawnBarcode> drawn = drawnBarcodes(pdf.top(1, dpi, 100), dpi);
        ASSERT_EQ(drawn.size(), texts.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(texts[i].size());
            EXPECT_GE(drawn[i].moduleMm, 0.19);
            // The column is named to a tenth of a millimetre; the picture
            // measures the symbols' distance to a twentieth of a percent.
            EXPECT_LE(drawn[i].moduleMm * modules[i], (columns[i] + 0.05) * 1.0005);
            EXPECT_EQ(drawn[i].modules, modules[i] - 20);
            EXPECT_LT(drawn[i].worstOff, 0.25);
        }
    }
}

// Beyond the narrowest bars that scanners read a barcode is refused, naming
// it, in PDF and HTML alike; a character beyond the basic plane is one "_".
TEST(DocumentPdf, BarcodesTooLongForTheirColumnAreRefused)
{
    struct Case {
        std::int32_t width;
        int length;
    };
    for (const Case& c : { Case { 12, 100 }, Case { 6, 45 }, Case { 1, 4 } }) {
        SCOPED_TRACE(c.length);
        DocumentBarcode b;
        b.width = c.width;
        b.text = QString(c.length, QLatin1Char('W'));
        const DocumentRows rows { { b } };
        for (int format = 0; format < 2; ++format) {
            try {
                if (format == 0) {
                    DocumentGenerator::renderIntoPdf(rows, DocumentFormat {});
                } else {
                    DocumentGenerator::renderIntoHtml(rows, DocumentFormat {});
                }
                ADD_FAILURE() << (format == 0 ? "PDF" : "HTML") << " written";
            } catch (const NKexception& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("The barcode \"WWWW"), std::string::npos) << message;
                EXPECT_NE(message.find("(" + std::to_string(c.length) + " characters) does not fit its column"),
                    std::string::npos)
                    << message;
                EXPECT_NE(message.find("(0.19 mm)"), std::string::npos) << message;
            }
        }
    }
    // Landscape pages are wider: what portrait refuses fits there.
    DocumentBarcode wide;
    wide.text = QString(90, QLatin1Char('W'));
    DocumentFormat landscape;
    landscape.orientation = DocumentOrientation::landscape;
    EXPECT_FALSE(DocumentGenerator::renderIntoPdf({ { wide } }, landscape).isEmpty());
    EXPECT_FALSE(DocumentGenerator::renderIntoHtml({ { wide } }, landscape).isEmpty());
}

} // namespace
