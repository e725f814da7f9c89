#include "barcodefit.h"
#include "markup.h"
#include "pdfpage.h"

#include <nkcore/deadline.h>
#include <nkcore/longwork.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QSet>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QUrl>

#include <fmt/format.h>
#include <nkcommonqt/images/imagedatafault.h>
#include <nkcommonqt/renderers/code128barcode.h>
#include <nkcommonqt/renderers/documentgenerator.h>
#include <nkcommonqt/renderers/renderingerror.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace nkcommonqt::renderers {

namespace {

using namespace markup;

using pdfpage::ImageResource;

// An image name as a message quotes it: names come from documents that
// scripts make out of outside data.
std::string elided(const QString& text)
{
    constexpr int shown = 64;
    return text.size() <= shown ? text.toStdString() : text.left(shown).toStdString() + "...";
}

// Only the images of the document itself are resources: markup of a
// document never makes the renderer read a file or fetch anything.
class ReportDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// The image handler of the rich-text engine reads an image name that no
// resource answers as a file path; every such name gets an empty picture.
void blockFileImages(QTextDocument& document, const std::vector<ImageResource>& resources)
{
    QSet<QString> own;
    for (const ImageResource& resource : resources) {
        own.insert(QStringLiteral("internal://") + resource.name);
    }
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) {
                continue;
            }
            const QString name = format.toImageFormat().name();
            if (!own.contains(name)) {
                document.addResource(QTextDocument::ImageResource, QUrl(name), nothing);
            }
        }
    }
}

QString cellMarkup(const DocumentTableCell& cell, const QString& tag, double columnWidth)
{
    return element(tag,
        attribute(QStringLiteral("align"), quoted(alignmentName(cell.alignment)))
            + attribute(QStringLiteral("width"), number(columnWidth) + QLatin1Char('%')),
        content(cell.text, cell.markup));
}

// The characters of the cells of a row.
std::size_t rowCharacters(const DocumentTableRow& cells)
{
    std::size_t characters = 0;
    for (const DocumentTableCell& cell : cells) {
        characters += static_cast<std::size_t>(cell.text.size());
    }
    return characters;
}

// The table's rows as the inner markup of one or more tables: the header
// row and at most rowsPerTable rows in the first, the next rows in the next;
// a part also ends after the row that brings its text to charactersPerTable.
// Nothing for an invalid table.
std::vector<QString> tableParts(const DocumentTable& item, std::size_t rowsPerTable,
    std::size_t charactersPerTable = std::numeric_limits<std::size_t>::max())
{
    if (!item.valid()) {
        return {};
    }
    std::vector<QString> parts(1);
    std::size_t inPart = 0;
    std::size_t characters = 0;
    nkcore::DeadlineCheck deadline { 1024 };
    const auto row = [&](const DocumentTableRow& cells, const QString& tag) {
        deadline();
        QString text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += cellMarkup(cells[i], tag, item.columnWidths[i]);
        }
        parts.back() += element(QStringLiteral("tr"), QString(), text);
        characters += rowCharacters(cells);
    };
    if (!item.columnHeaders.empty()) {
        row(item.columnHeaders, QStringLiteral("th"));
    }
    for (const DocumentTableRow& cells : item.rows) {
        if (inPart == rowsPerTable || (inPart > 0 && characters >= charactersPerTable)) {
            parts.emplace_back();
            inPart = 0;
            characters = 0;
        }
        row(cells, QStringLiteral("td"));
        ++inPart;
    }
    return parts;
}

QString tableElement(const QString& rows)
{
    return element(QStringLiteral("table"), attribute(QStringLiteral("width"), QStringLiteral("100%")), rows);
}

QString table(const DocumentTable& item)
{
    const std::vector<QString> parts = tableParts(item, item.rows.size());
    return parts.empty() ? QString() : tableElement(parts.front());
}

// The size a raster image's data declare, read from its header without
// decoding it; invalid when the data are no image Qt can read.
QSize declaredSize(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    return reader.canRead() ? reader.size() : QSize();
}

std::string imageFaultMessage(const QString& name, const images::ImageDataFault& fault)
{
    using Kind = images::ImageDataFault::Kind;
    switch (fault.kind) {
    case Kind::outsideReference:
        return fmt::format("PDF document: image \"{}\" refers to a picture outside its data (\"{}\"): a drawing "
                           "may only embed its pictures as data: URLs",
            elided(name), elided(fault.reference));
    case Kind::outsideStyleSheet:
        return fmt::format("PDF document: image \"{}\" refers to a style sheet outside its data (\"{}\"): a "
                           "drawing may only hold its styles in itself",
            elided(name), elided(fault.reference));
    case Kind::tooManyPixels:
        return fmt::format("PDF document: image \"{}\" declares {} x {} pixels, more than the {} pixels a document "
                           "image may have",
            elided(name), fault.size.width(), fault.size.height(), images::maxImagePixels);
    case Kind::tooManyPixelsTogether:
        return fmt::format("PDF document: image \"{}\" declares {} pixels in all its pictures together, more than "
                           "the {} pixels a document image may have",
            elided(name), fault.pixels, images::maxImagePixels);
    case Kind::inflatesTooFar:
        return fmt::format("PDF document: image \"{}\" inflates to more than {} bytes, more than a compressed "
                           "drawing may inflate to",
            elided(name), images::maxInflatedDrawingBytes);
    case Kind::nestedTooDeep:
        return fmt::format("PDF document: image \"{}\" nests pictures in drawings more than {} deep, more than a "
                           "document image may",
            elided(name), images::maxDrawingNesting);
    }
    return {};
}

QString image(const DocumentImage& item, std::vector<ImageResource>& resources)
{
    QString extension;
    if (item.type == DocumentImageType::png) {
        extension = QStringLiteral("png");
    } else if (item.type == DocumentImageType::svg) {
        extension = QStringLiteral("svg");
    }
    const QString name = item.uuid + QLatin1Char('.') + extension;
    resources.push_back({ item.data, name });

    const double f = item.width * 0.08333333333333333;
    double width = 831 * f;
    double height = 831 * f;
    // The rich-text engine decodes the whole picture, whatever the data are
    // and whatever type they come as, and the SVG reader the pictures a
    // drawing embeds, and loads the files it refers to: all of it is looked
    // at before, from the headers and the drawing's text.
    if (const auto fault = images::imageDataFault(item.data)) {
        throw RenderingError(imageFaultMessage(item.uuid, *fault));
    }
    QSize natural;
    if (item.type == DocumentImageType::png) {
        natural = declaredSize(item.data);
    } else if (item.type == DocumentImageType::svg) {
        natural = QSvgRenderer(item.data).defaultSize();
    }
    // Data that decode to nothing keep the plain box.
    if (natural.width() > 0 && natural.height() > 0) {
        const double r = static_cast<double>(natural.width()) / natural.height();
        if (r > 1.3333333333333333) {
            width = 1108 * f;
            height = width / r;
        } else {
            height = 831 * f;
            width = r * 831 * f;
        }
    }
    const QString attributes = attribute(QStringLiteral("src"), quoted(QStringLiteral("internal://") + name))
        + attribute(QStringLiteral("alt"), quoted(item.uuid)) + attribute(QStringLiteral("width"), number(width))
        + attribute(QStringLiteral("height"), number(height))
        + attribute(QStringLiteral("align"), quoted(alignmentName(item.alignment)));
    return element(QStringLiteral("p"), QString(), element(QStringLiteral("img"), attributes, QString()));
}

// The resolution at which the rich-text engine turns points into its units
// when it has no paint device of its own, as Qt's default: the primary screen's.
double layoutDpi(Qt::Orientation axis = Qt::Horizontal)
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        return 96.0;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 100.0;
    }
    return std::round(axis == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
}

// The engine draws a font at whole pixel sizes only, and a barcode's
// symbols join without gaps only where they advance by the width of their
// glyph: text in the barcode font is drawn at the size it asks for (in
// points) by the whole pixel size at or above it, narrowed to that size by
// the font's stretch, and the advance the engine gives the narrowed glyph is
// brought to the size by letter spacing. The advance is then exact to the
// engine's 64ths of a unit; stretch comes in whole percents, so glyph and
// advance differ by at most half a percent of the pixel size, a twentieth of
// a module, which a symbol's last space takes up.
void drawBarcodeSizesExactly(QTextDocument& document, double unitsPerPoint)
{
    struct Run {
        int position;
        int length;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    nkcore::DeadlineCheck deadline;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        deadline();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.fontFamily() == QLatin1String(code128FontFamily) && format.fontPointSize() > 0) {
                runs.push_back({ fragment.position(), fragment.length(), format });
            }
        }
    }
    QTextCursor cursor(&document);
    for (Run& run : runs) {
        deadline();
        const double size = std::round(run.format.fontPointSize() * unitsPerPoint * 64.0) / 64.0;
        if (!(size > 0)) {
            continue;
        }
        const int pixels = static_cast<int>(std::ceil(size));
        const int stretch = static_cast<int>(std::lround(100.0 * size / pixels));
        QFont font = run.format.font();
        font.setPixelSize(pixels);
        font.setStretch(stretch);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        // Every symbol but the stop advances by one em.
        const double advance = QFontMetricsF(font).horizontalAdvance(QChar(u'!'));
        run.format.clearProperty(QTextFormat::FontPointSize);
        run.format.setProperty(QTextFormat::FontPixelSize, pixels);
        run.format.setFontStretch(stretch);
        run.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        run.format.setFontLetterSpacing(size - advance);
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
}

// A block longer than this keeps its shaped glyphs from its layout to its
// drawing. Without them the engine shapes a block again each time it draws
// it, once for every page the block touches: a paragraph over n pages would
// cost n times its length. Shorter blocks rarely touch two pages and are
// cheap to shape again: they keep none (glyphs take tens of bytes a character).
constexpr int glyphKeepingBlockLength = 4096;

void keepGlyphsOfLongBlocks(const QTextDocument& document)
{
    nkcore::DeadlineCheck deadline;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        deadline();
        if (block.length() > glyphKeepingBlockLength) {
            block.layout()->setCacheEnabled(true);
        }
    }
}

// The engine lays a document out lazily, up to the position asked for: block
// by block here, with the run's deadline polled between steps of a few
// hundred blocks or some thousand characters. One block or one table is laid
// out at once.
void layOutStepwise(const QTextDocument& document)
{
    constexpr int charactersAtOnce = 1 << 14;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    int count = 0;
    int characters = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        characters += block.length();
        if (++count % 256 == 0 || characters >= charactersAtOnce) {
            nkcore::checkDeadline();
            layout->blockBoundingRect(block);
            characters = 0;
        }
    }
    nkcore::checkDeadline();
}

// The pages of a document laid out at its own page size, drawn as
// QTextDocument::print draws them, with the run's deadline polled between
// pages.
void printPages(const QTextDocument& document, QPdfWriter& writer)
{
    QPainter painter(&writer);
    if (!painter.isActive()) {
        return;
    }
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const QPaintDevice* device = layout->paintDevice();
    const double sourceDpiX = device ? device->logicalDpiX() : layoutDpi(Qt::Horizontal);
    const double sourceDpiY = device ? device->logicalDpiY() : layoutDpi(Qt::Vertical);
    const double dpiScaleX = writer.logicalDpiX() / sourceDpiX;
    const double dpiScaleY = writer.logicalDpiY() / sourceDpiY;
    const QSizeF page = document.pageSize();
    painter.scale(dpiScaleX, dpiScaleY);
    painter.scale(writer.width() / (page.width() * dpiScaleX), writer.height() / (page.height() * dpiScaleY));
    const int pages = document.pageCount();
    for (int index = 0; index < pages; ++index) {
        nkcore::checkDeadline();
        if (index > 0 && !writer.newPage()) {
            return;
        }
        painter.save();
        painter.translate(0, -index * page.height());
        const QRectF view(0, index * page.height(), page.width(), page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        painter.setClipRect(view);
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.restore();
    }
}

DocumentAlignment cellAlignment(const DocumentItem& item)
{
    if (const auto* p = std::get_if<DocumentParagraph>(&item)) {
        return p->alignment;
    }
    if (const auto* b = std::get_if<DocumentBarcode>(&item)) {
        return b->alignment;
    }
    if (const auto* i = std::get_if<DocumentImage>(&item)) {
        return i->alignment;
    }
    return DocumentAlignment::left;
}

// 18 points a symbol of 11 modules, as long as the column is wide enough;
// narrower ones in 64ths of a layout unit a symbol, the steps in which the
// engine places glyphs (see drawBarcodeSizesExactly). The column leaves room
// for the page's margin and the cell's.
QString barcodeMarkup(const DocumentBarcode& item, const pdfpage::PageLayout& layout)
{
    constexpr double documentMargin = 4.0;
    constexpr double cellMargin = 4.0;
    constexpr double glyphSteps = 64.0;
    const double columnUnits
        = columnPercentage(DocumentItem(item)) / 100.0 * (layout.widthUnits - 2 * documentMargin) - 2 * cellMargin;
    const double preferred = 18.0 * layout.unitsPerPoint / 11.0 * layout.unitMm;
    const double module = fittedModuleWidth(item.text, Code128Barcode().encode(item.text), columnUnits * layout.unitMm,
        preferred, layout.unitMm / glyphSteps / 11.0);
    if (module == preferred) {
        return barcode(item, QStringLiteral("18pt"));
    }
    const double symbolUnits = std::round(module * 11.0 / layout.unitMm * glyphSteps) / glyphSteps;
    return barcode(item, QString::number(symbolUnits / layout.unitsPerPoint, 'f', 10) + QStringLiteral("pt"));
}

QString itemMarkup(const DocumentItem& item, std::vector<ImageResource>& resources, const pdfpage::PageLayout& layout)
{
    return std::visit(
        [&resources, &layout](const auto& content) -> QString {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, DocumentParagraph>) {
                return paragraph(content);
            } else if constexpr (std::is_same_v<T, DocumentHeading>) {
                return heading(content);
            } else if constexpr (std::is_same_v<T, DocumentTable>) {
                return table(content);
            } else if constexpr (std::is_same_v<T, DocumentImage>) {
                return image(content, resources);
            } else if constexpr (std::is_same_v<T, DocumentBarcode>) {
                return barcodeMarkup(content, layout);
            } else if constexpr (std::is_same_v<T, DocumentSeparator>) {
                return separator();
            } else {
                return pageBreak();
            }
        },
        item);
}

// The cell of a row's item in the row's table.
QString rowCell(const DocumentItem& item, const QString& content)
{
    return element(QStringLiteral("td"),
        attribute(QStringLiteral("width"), number(columnPercentage(item)) + QLatin1Char('%'))
            + attribute(QStringLiteral("align"), quoted(alignmentName(cellAlignment(item)))),
        content);
}

// The engine's tables keep 2 units around each cell (the default cell
// spacing of its markup). Between the last row of one part of a long table
// and the first of the next are the inner spacing below the one, the outer
// spacing below and above, and the inner spacing above the other: three
// times the spacing more than between two rows of one table.
constexpr int tableCellSpacing = 2;
constexpr int tablePartOverlap = 3 * tableCellSpacing;

} // namespace

namespace pdfpage {

std::size_t tableRowsAtOnce(std::size_t columns)
{
    constexpr std::size_t cellsAtOnce = 1024;
    return std::max<std::size_t>(1, cellsAtOnce / std::max<std::size_t>(1, columns));
}

namespace {

// The engine lays a table out with all its cells at once, and long texts
// take seconds: a table goes down the page in parts of at most this many
// characters as well (a row of more is a part of its own), so that the
// run's deadline is seen between them.
constexpr std::size_t tableCharactersAtOnce = 1 << 15;

std::size_t tableCharacters(const DocumentTable& table)
{
    std::size_t characters = rowCharacters(table.columnHeaders);
    for (const DocumentTableRow& row : table.rows) {
        characters += rowCharacters(row);
    }
    return characters;
}

} // namespace

namespace {

// The top-level tables of the page, one or more a document row.
std::vector<QString> pageTables(
    const DocumentRows& rows, std::vector<ImageResource>& resources, const PageLayout& layout)
{
    std::vector<QString> tables;
    nkcore::DeadlineCheck deadline { 256 };
    const auto rowTable = [&tables](const QString& cells, const QString& attributes) {
        tables.push_back(
            element(QStringLiteral("table"), attribute(QStringLiteral("width"), QStringLiteral("100%")) + attributes,
                element(QStringLiteral("tr"), QString(), cells)));
    };
    for (const DocumentRow& row : rows) {
        deadline();
        const auto* only = row.size() == 1 ? std::get_if<DocumentTable>(&row.front()) : nullptr;
        const std::size_t rowsAtOnce = only != nullptr ? tableRowsAtOnce(only->columnWidths.size()) : 0;
        if (only != nullptr && (only->rows.size() > rowsAtOnce || tableCharacters(*only) > tableCharactersAtOnce)) {
            // The engine lays out a top-level table with all it holds at
            // once: a long table goes down the page in parts of a bounded
            // number of rows, each in a one-row table of its own like the
            // page's other rows. A negative margin below each part but the
            // last takes back what the parts add between two rows, so that
            // the rows follow one another as in one table. The margin only
            // moves what follows: a page break inside a part places its rows
            // as it places those of one table.
            const std::vector<QString> parts = tableParts(*only, rowsAtOnce, tableCharactersAtOnce);
            if (parts.empty()) {
                rowTable(rowCell(row.front(), QString()), QString());
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                rowTable(rowCell(row.front(), tableElement(parts[i])),
                    i + 1 < parts.size() ? attribute(
                        QStringLiteral("style"), quoted(QStringLiteral("margin-bottom: -%1px").arg(tablePartOverlap)))
                                         : QString());
            }
            continue;
        }
        QString cells;
        for (const DocumentItem& item : row) {
            cells += rowCell(item, itemMarkup(item, resources, layout));
        }
        rowTable(cells, QString());
    }
    return tables;
}

QString pageMarkup(const QString& body)
{
    const QString style
        = QStringLiteral("@font-face{ font-family: \"code128\"; src: url(\"%1\") format(\"truetype\"); }")
              .arg(QStringLiteral("qrc://fonts/code128.ttf"));
    const QString head
        = element(QStringLiteral("meta"), attribute(QStringLiteral("charset"), QStringLiteral("utf-8")), QString())
        + element(QStringLiteral("style"), QString(), style);
    return QStringLiteral("<!DOCTYPE html>")
        + element(QStringLiteral("html"), QString(),
            element(QStringLiteral("head"), QString(), head) + element(QStringLiteral("body"), QString(), body));
}

// The engine parses a page's markup at once: a page of more than this many
// characters is parsed a piece at a time, which takes about twice as long
// in all and lets the run's deadline be seen between pieces.
constexpr int pieceCharacters = 1 << 16;

} // namespace

QString pageText(const DocumentRows& rows, std::vector<ImageResource>& resources, const PageLayout& layout)
{
    QString body;
    for (const QString& table : pageTables(rows, resources, layout)) {
        body += table;
    }
    return pageMarkup(body);
}

void loadPage(
    QTextDocument& document, const DocumentRows& rows, std::vector<ImageResource>& resources, const PageLayout& layout)
{
    const std::vector<QString> tables = pageTables(rows, resources, layout);
    std::size_t next = 0;
    const auto piece = [&tables, &next] {
        QString text;
        while (next < tables.size() && (text.isEmpty() || text.size() + tables[next].size() <= pieceCharacters)) {
            text += tables[next++];
        }
        return text;
    };
    document.setUndoRedoEnabled(false);
    document.setHtml(pageMarkup(piece()));
    QTextCursor cursor(&document);
    while (next < tables.size()) {
        nkcore::checkDeadline();
        cursor.movePosition(QTextCursor::End);
        cursor.insertHtml(piece());
    }
}

} // namespace pdfpage

QByteArray DocumentGenerator::renderIntoPdf(const DocumentRows& rows, DocumentFormat format)
{
    // Without a GUI application Qt's font database ends the process instead of failing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        SPDLOG_ERROR("PDF output needs the program's GUI application");
        return {};
    }
    const nkcore::LongWork work("PDF document", fmt::format("{} rows", rows.size()));
    // The rich-text engine finds the barcode font by its family only.
    registerCode128Font();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return {};
    }
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(150);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        writer.setPageOrientation(
            format.orientation == DocumentOrientation::landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

        ReportDocument document;
        const int w = writer.widthMM() * writer.logicalDpiX();
        const int h = writer.heightMM() * writer.logicalDpiY();
        document.setPageSize(QSizeF(w * 0.03937007874015748, h * 0.03937007874015748));
        pdfpage::PageLayout layout;
        layout.widthUnits = w * 0.03937007874015748;
        // The pages are drawn over the writer's whole width, which is a
        // little wider than the page's millimetres in whole dots.
        layout.unitMm = 25.4 / writer.logicalDpiX() * writer.width() / layout.widthUnits;
        layout.unitsPerPoint = layoutDpi() / 72.0;
        std::vector<ImageResource> resources;
        pdfpage::loadPage(document, rows, resources, layout);
        drawBarcodeSizesExactly(document, layout.unitsPerPoint);
        nkcore::checkDeadline();
        keepGlyphsOfLongBlocks(document);
        blockFileImages(document, resources);
        for (const ImageResource& resource : resources) {
            document.addResource(
                QTextDocument::ImageResource, QUrl(QStringLiteral("internal://") + resource.name), resource.data);
        }
        layOutStepwise(document);
        printPages(document, writer);
    }
    buffer.close();
    return bytes;
}

} // namespace nkcommonqt::renderers
