// Report documents far too large for a request against the running server:
// their PDF rendering ends at the run's time limit with its error, instead of
// minutes later, and the server answers the next request; a document with
// more text than the program setting allows, or a table of more columns or a
// cell of more text, is refused before it is laid out.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/timefactor.h>

#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using testing::answerObject;
using testing::httpPost;
using testing::Kelocli;
using testing::rawExchange;
using testing::RawExchange;

const QByteArray documentsModule = R"(
export function add(a, b) { return a + b; }
function paragraph(text) { return { type: 'paragraph', content: { width: 12, text: text, alignment: 'left' } }; }
function pdf(rows) { return kelo.documentCreator.renderIntoPdf(rows, { orientation: 'portrait' }).byteLength; }
// One block of some 10 MB: a thousand pages.
export function longParagraph() { return pdf([[paragraph(new Array(1500000).fill('word42').join(' '))]]); }
// 200,000 grid rows: thousands of pages.
export function manyRows() {
    var rows = [];
    for (var i = 0; i < 200000; ++i) { rows.push([paragraph('row ' + i)]); }
    return pdf(rows);
}
// One table of 100,000 rows: some 1,400 pages.
export function longTable() {
    var rows = [];
    for (var i = 0; i < 100000; ++i) {
        rows.push([{ text: '' + i, alignment: 'right' }, { text: 'part-' + i, alignment: 'left' },
            { text: 'bent twice, deburred', alignment: 'left' }]);
    }
    return pdf([[{ type: 'table', content: { width: 12, columnWidths: [20, 30, 50], columnHeaders: [], rows: rows } }]]);
}
// 120 rows of two cells of 64 Ki characters of one word: seconds a row, near
// the characters a document may have.
export function longCells() {
    var rows = [];
    for (var i = 0; i < 120; ++i) {
        rows.push([{ text: 'x'.repeat(65536), alignment: 'left' }, { text: 'y'.repeat(65536), alignment: 'left' }]);
    }
    return pdf([[{ type: 'table', content: { width: 12, columnWidths: [50, 50], columnHeaders: [], rows: rows } }]]);
}
// A paragraph, a heading and a table cell of the given lengths.
export function texts(p, h, c) {
    var x = function (n) { return 'x'.repeat(n); };
    return pdf([[paragraph(x(p))], [{ type: 'heading', content: { level: 1, text: x(h) } }],
        [{ type: 'table', content: { width: 12, columnWidths: [100], columnHeaders: [],
            rows: [[{ text: x(c), alignment: 'left' }]] } }]]);
}
// A table of one row of the given columns, the first cell of words of the given length.
export function table(columns, cell) {
    var cells = [{ text: 'word '.repeat(cell / 5 + 1).slice(0, cell), alignment: 'left' }];
    for (var i = 1; i < columns; ++i) { cells.push({ text: 'y', alignment: 'left' }); }
    return pdf([[{ type: 'table', content: { width: 12, columnWidths: new Array(columns).fill(100 / columns),
        columnHeaders: [], rows: [cells] } }]]);
}
// An SVG image given as base64 text, of the type given.
export function svgImage(base64, type) {
    var data = kelo.util.fromBase64(kelo.util.stringToArrayBuffer(base64));
    return pdf([[{ type: 'image', content: { width: 12, type: type, uuid: 'gradient', data: data,
        alignment: 'center' } }]]);
}
// Through the collected rows.
export function collected(n) {
    kelo.documentCreator.clear();
    kelo.documentCreator.addRow([paragraph('x'.repeat(n))]);
    return kelo.documentCreator.pdf().byteLength;
}
)";

// Long enough for the program to start its run, short against the minutes
// the documents would take.
constexpr int timeLimitSeconds = kelo::testing::scaledSeconds(1);

std::string call(const std::string& function)
{
    return R"({"modulePath":"documents.js","functionName":")" + function + R"(","args":[]})";
}

TEST(KelocliLargeDocumentsTest, APdfRenderingEndsAtTheTimeLimitAndTheServerGoesOn)
{
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
    {
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("script/server_time_limit_seconds", timeLimitSeconds);
        // The run memory watch stays out of the way: the time limit is under test.
        settings.setValue("script/max_run_memory_bytes", "17179869184");
        // And so does the length of a paragraph: its text is words, laid out quickly.
        settings.setValue("documents/max_pdf_paragraph_characters", "16777216");
    }
    testing::ServerProcess server;
    std::uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    const std::string expected = "Interrupted: time limit of " + std::to_string(timeLimitSeconds) + " s exceeded";
    for (const char* function : { "longParagraph", "manyRows", "longTable", "longCells" }) {
        SCOPED_TRACE(function);
        auto answer = std::async(std::launch::async, [&] { return rawExchange(port, httpPost(call(function))); });
        // A generous wait: the rendering polls the limit, it does not run to its end.
        ASSERT_EQ(
            answer.wait_for(std::chrono::seconds(timeLimitSeconds) + kelo::testing::scaled(std::chrono::seconds(20))),
            std::future_status::ready);
        const QJsonObject object = answerObject(answer.get());
        EXPECT_EQ(object.value("type").toString(), "Error");
        EXPECT_TRUE(object.value("error").toString().contains(QString::fromStdString(expected)))
            << object.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "documents.js"));
    }
}

TEST(KelocliLargeDocumentsTest, PdfDocumentsWithMoreTextThanTheSettingAreRefused)
{
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
    testing::ServerProcess server;
    std::uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    const auto request = [&](const std::string& function, const std::string& args) {
        return answerObject(rawExchange(port,
            httpPost(R"({"modulePath":"documents.js","functionName":")" + function + R"(","args":)" + args + "}")));
    };
    // Far above any report: refused at once, with nothing laid out.
    const QJsonObject refused = request("texts", "[16777217, 0, 0]");
    EXPECT_TRUE(refused.value("error").toString().contains(
        "documentCreator.renderIntoPdf(): The PDF document has 16777217 characters of text, more than 16777216 "
        "(program setting documents/max_pdf_characters)"))
        << refused.value("error").toString().toStdString();
    ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "documents.js"));
    server.reset();

    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat).setValue("documents/max_pdf_characters", 1000);
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    struct Case {
        std::string function;
        std::string args;
        // Empty: the document renders.
        QString error;
    };
    const QString over = QStringLiteral("The PDF document has 1001 characters of text, more than 1000 (program "
                                        "setting documents/max_pdf_characters)");
    const std::vector<Case> cases {
        { "texts", "[1000, 0, 0]", {} },
        { "texts", "[400, 300, 300]", {} },
        { "texts", "[1001, 0, 0]", "documentCreator.renderIntoPdf(): " + over },
        { "texts", "[0, 1001, 0]", "documentCreator.renderIntoPdf(): " + over },
        { "texts", "[400, 300, 301]", "documentCreator.renderIntoPdf(): " + over },
        { "collected", "[1000]", {} },
        { "collected", "[1001]", "documentCreator.pdf(): " + over },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function + c.args);
        const QJsonObject answer = request(c.function, c.args);
        if (c.error.isEmpty()) {
            EXPECT_GT(answer.value("return").toInt(), 1000) << answer.value("error").toString().toStdString();
        } else {
            EXPECT_EQ(answer.value("type").toString(), "Error");
            EXPECT_TRUE(answer.value("error").toString().contains(c.error))
                << answer.value("error").toString().toStdString();
        }
    }
}

// The engine lays out a table row with all its cells at once: a table of
// more columns than the setting allows, or a cell of more characters, is
// refused with the count and the setting named; one at the limit renders.
TEST(KelocliLargeDocumentsTest, PdfTablesOfMoreColumnsOrLongerCellsThanTheSettingsAreRefused)
{
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
    testing::ServerProcess server;
    std::uint16_t port = 0;
    const auto request = [&](const std::string& args) {
        return answerObject(
            rawExchange(port, httpPost(R"({"modulePath":"documents.js","functionName":"table","args":)" + args + "}")));
    };
    struct Case {
        std::string args;
        // Empty: the document renders.
        QString error;
    };
    const auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args);
            const QJsonObject answer = request(c.args);
            if (c.error.isEmpty()) {
                EXPECT_GT(answer.value("return").toInt(), 1000) << answer.value("error").toString().toStdString();
            } else {
                EXPECT_EQ(answer.value("type").toString(), "Error");
                EXPECT_TRUE(answer.value("error").toString().contains(
                    QStringLiteral("documentCreator.renderIntoPdf(): ") + c.error))
                    << answer.value("error").toString().toStdString();
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    check({
        { "[256, 1]", {} },
        { "[1, 65536]", {} },
        { "[257, 1]",
            "The PDF document has a table of 257 columns, more than 256 (program setting "
            "documents/max_pdf_table_columns)" },
        { "[1, 65537]",
            "The PDF document has a table cell of 65537 characters, more than 65536 (program setting "
            "documents/max_pdf_cell_characters)" },
    });
    ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "documents.js"));
    server.reset();

    QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
    settings.setValue("documents/max_pdf_table_columns", 4);
    settings.setValue("documents/max_pdf_cell_characters", 100);
    settings.sync();
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    check({
        { "[4, 100]", {} },
        { "[5, 1]",
            "The PDF document has a table of 5 columns, more than 4 (program setting "
            "documents/max_pdf_table_columns)" },
        { "[2, 101]",
            "The PDF document has a table cell of 101 characters, more than 100 (program setting "
            "documents/max_pdf_cell_characters)" },
    });
}

// An SVG text of one gradient of `stops` stops and `referring` gradients
// that take its stops; `prefix` names the elements' namespace.
std::string gradientSvg(int stops, int referring, const std::string& prefix = "")
{
    const std::string p = prefix.empty() ? "" : prefix + ":";
    std::string svg = "<" + p + "svg xmlns" + (prefix.empty() ? "" : ":" + prefix)
        + "=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
          "height=\"100\"><"
        + p + "defs><" + p + "linearGradient id=\"g\">";
    for (int i = 0; i < stops; ++i) {
        svg += "<" + p + "stop offset=\"" + std::to_string(double(i) / stops) + "\" stop-color=\"#"
            + (i % 2 != 0 ? "ff0000" : "0000ff") + "\"/>";
    }
    svg += "</" + p + "linearGradient>";
    for (int i = 0; i < referring; ++i) {
        svg += "<" + p + "linearGradient id=\"r" + std::to_string(i) + "\" xlink:href=\"#g\"/>";
    }
    return svg + "</" + p + "defs><" + p + "rect width=\"100\" height=\"100\" fill=\"url(#g)\"/></" + p + "svg>";
}

// The bytes in gzip's framing, as SVGZ files hold them.
std::string gzipped(const std::string& text)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A drawing that shows the given one as its picture.
std::string embedding(const std::string& svg)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
           "height=\"100\"><image width=\"100\" height=\"100\" xlink:href=\"data:image/svg+xml;base64,"
        + QByteArray::fromStdString(svg).toBase64().toStdString() + "\"/></svg>";
}

// The SVG renderer takes the stops of a gradient one at a time, without a
// look at the time limit: an image of more stops than the setting allows
// (a gradient that takes another's stops counts them again), plain or
// compressed, given as a PNG or embedded in another drawing, is refused
// before it is drawn; one at the limit renders.
TEST(KelocliLargeDocumentsTest, SvgImagesOfMoreGradientStopsThanTheSettingAreRefused)
{
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
    testing::ServerProcess server;
    std::uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    struct Case {
        const char* name;
        std::string svg;
        // 0: the document renders.
        int refusedStops;
        const char* type = "svg";
    };
    const Case cases[] = {
        { "at the limit", gradientSvg(4096, 0), 0 },
        { "one stop more", gradientSvg(4097, 0), 4097 },
        { "a hundred thousand stops, compressed", gzipped(gradientSvg(100000, 0)), 100000 },
        { "at the limit with a referring gradient", gradientSvg(2048, 1), 0 },
        { "above it with a referring gradient", gradientSvg(2049, 1), 4098 },
        { "elements of a namespace prefix", gradientSvg(4097, 0, "svg"), 4097 },
        { "one stop more, given as png", gradientSvg(4097, 0), 4097, "png" },
        { "a hundred thousand stops in an embedded compressed drawing", embedding(gzipped(gradientSvg(100000, 0))),
            100000 },
        { "at the limit in an embedded drawing", embedding(gradientSvg(4096, 0)), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base64 = QByteArray::fromStdString(c.svg).toBase64().toStdString();
        const QJsonObject answer = answerObject(rawExchange(port,
            httpPost(R"({"modulePath":"documents.js","functionName":"svgImage","args":[")" + base64 + R"(",")" + c.type
                + "\"]}")));
        if (c.refusedStops == 0) {
            EXPECT_GT(answer.value("return").toInt(), 1000) << answer.value("error").toString().toStdString();
        } else {
            EXPECT_EQ(answer.value("type").toString(), "Error");
            EXPECT_TRUE(answer.value("error").toString().contains(
                QStringLiteral("documentCreator.renderIntoPdf(): The PDF document has an SVG image (gradient) of %1 "
                               "gradient stops, more than 4096 (program setting documents/max_svg_gradient_stops)")
                    .arg(c.refusedStops)))
                << answer.value("error").toString().toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "documents.js"));
    }
}

// A paragraph or heading is laid out at once, without a look at the time
// limit: one longer than the setting allows is refused with its length and
// the setting named, before anything is laid out; one at the limit renders.
TEST(KelocliLargeDocumentsTest, PdfParagraphsLongerThanTheSettingAreRefused)
{
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("documents.js"), documentsModule);
    testing::ServerProcess server;
    std::uint16_t port = 0;
    struct Case {
        std::string args;
        // Empty: the document renders.
        QString error;
    };
    const auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args);
            const QJsonObject answer = answerObject(rawExchange(
                port, httpPost(R"({"modulePath":"documents.js","functionName":"texts","args":)" + c.args + "}")));
            if (c.error.isEmpty()) {
                EXPECT_GT(answer.value("return").toInt(), 1000) << answer.value("error").toString().toStdString();
            } else {
                EXPECT_EQ(answer.value("type").toString(), "Error");
                EXPECT_TRUE(answer.value("error").toString().contains(
                    QStringLiteral("documentCreator.renderIntoPdf(): ") + c.error))
                    << answer.value("error").toString().toStdString();
            }
        }
        ASSERT_NO_FATAL_FAILURE(testing::expectStillServing(port, *server, "documents.js"));
    };
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    check({
        { "[65536, 0, 0]", {} },
        { "[1000000, 0, 0]",
            "The PDF document has a paragraph of 1000000 characters, more than 65536 (program setting "
            "documents/max_pdf_paragraph_characters)" },
        { "[0, 65537, 0]",
            "The PDF document has a heading of 65537 characters, more than 65536 (program setting "
            "documents/max_pdf_paragraph_characters)" },
    });
    server.reset();

    QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
    settings.setValue("documents/max_pdf_paragraph_characters", 100);
    settings.sync();
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));
    check({
        { "[100, 100, 1000]", {} },
        { "[101, 0, 0]",
            "The PDF document has a paragraph of 101 characters, more than 100 (program setting "
            "documents/max_pdf_paragraph_characters)" },
        { "[0, 101, 0]",
            "The PDF document has a heading of 101 characters, more than 100 (program setting "
            "documents/max_pdf_paragraph_characters)" },
    });
}

} // namespace
} // namespace kelo::cli
