/*
 * Writes report rows as one HTML string, built from the inside out. renderIntoHtml walks the rows,
 * itemMarkup picks the writer for each item's type, and every row becomes a grid whose cells hold
 * the results. The page format matters for the body width and, through it, for how narrow a
 * barcode is drawn. Pictures and the barcode font are embedded as base64, so the page refers to no
 * other file for them.
 */
#include "barcodefit.h"
#include "markup.h"

#include <nkcommonqt/renderers/code128barcode.h>
#include <nkcommonqt/renderers/documentgenerator.h>

#include <type_traits>

namespace nkcommonqt::renderers {

namespace {

using namespace markup;

QString tableRow(const DocumentTableRow& row, const QString& cellTag)
{
    QString cells;
    for (const DocumentTableCell& cell : row) {
        cells += element(cellTag, attribute(QStringLiteral("align"), quoted(alignmentName(cell.alignment))),
            content(cell.text, cell.markup));
    }
    return element(QStringLiteral("tr"), QString(), cells);
}

QString table(const DocumentTable& item)
{
    QString inner;
    // The widths are percentages of the table, which itself fills its grid cell.
    for (const double width : item.columnWidths) {
        inner += element(
            QStringLiteral("col"), attribute(QStringLiteral("width"), number(width) + QLatin1Char('%')), QString());
    }
    inner += tableRow(item.columnHeaders, QStringLiteral("th"));
    for (const DocumentTableRow& row : item.rows) {
        inner += tableRow(row, QStringLiteral("td"));
    }
    return element(QStringLiteral("table"), attribute(QStringLiteral("width"), QStringLiteral("100%")), inner);
}

QString image(const DocumentImage& item)
{
    QString media;
    switch (item.type) {
    case DocumentImageType::png:
        media = QStringLiteral("data:image/png;base64,");
        break;
    case DocumentImageType::svg:
        media = QStringLiteral("data:image/svg+xml;base64,");
        break;
    // A type outside the enumeration gives no markup, but renderIntoHtml still writes the cell's
    // div, so the other items keep their columns.
    default:
        return QString();
    }
    // Base64 holds no quotation marks, so the source can be wrapped in them directly.
    const QString attributes
        = attribute(QStringLiteral("src"),
              QLatin1Char('"') + media + QString::fromLatin1(item.data.toBase64()) + QLatin1Char('"'))
        + attribute(QStringLiteral("alt"), quoted(item.uuid))
        + attribute(QStringLiteral("style"),
            QStringLiteral("\"display: block; width: auto; height: auto; max-width: 100%; max-height: 100%;\""))
        + attribute(QStringLiteral("align"), quoted(alignmentName(item.alignment)));
    return element(QStringLiteral("img"), attributes, QString());
}

// The body's width in millimetres.
double bodyWidthMm(DocumentFormat format)
{
    return format.orientation == DocumentOrientation::landscape ? 297 : 210;
}

// 18 points a symbol of 11 modules, as long as the column is wide enough. The
// column is fitted as printed, on a page whose margins take 10 mm each side
// of the body's width.
QString barcodeMarkup(const DocumentBarcode& item, DocumentFormat format)
{
    // 18 pt are 6.35 mm, which makes a module of about 0.577 mm.
    constexpr double preferred = 18.0 * 25.4 / 72.0 / 11.0;
    // A share of 50 percent in portrait gives 0.5 * (210 - 20) = 95 mm.
    const double column = columnPercentage(DocumentItem(item)) / 100.0 * (bodyWidthMm(format) - 20.0);
    // Throws when the text does not fit even at the narrowest module, which ends the whole
    // rendering. Ten characters encode to 13 symbols, or 165 modules with quiet zones; in 95 mm
    // that is about 0.576 mm each, so the font size becomes 6.3333mm. The comparison below may be
    // exact because the preferred value comes back unchanged when it fits.
    const double module = fittedModuleWidth(item.text, Code128Barcode().encode(item.text), column, preferred);
    return barcode(item,
        module == preferred ? QStringLiteral("18pt") : QString::number(module * 11.0, 'f', 4) + QStringLiteral("mm"));
}

// The last branch takes whatever the others do not, today just the page break. A new item type
// needs a branch of its own before it, or it would come out as a page break.
QString itemMarkup(const DocumentItem& item, DocumentFormat format)
{
    return std::visit(
        [format](const auto& content) -> QString {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, DocumentParagraph>) {
                return paragraph(content);
            } else if constexpr (std::is_same_v<T, DocumentHeading>) {
                return heading(content);
            } else if constexpr (std::is_same_v<T, DocumentTable>) {
                return table(content);
            } else if constexpr (std::is_same_v<T, DocumentImage>) {
                return image(content);
            } else if constexpr (std::is_same_v<T, DocumentBarcode>) {
                return barcodeMarkup(content, format);
            } else if constexpr (std::is_same_v<T, DocumentSeparator>) {
                return separator();
            } else {
                return pageBreak();
            }
        },
        item);
}

QString styleSheet(DocumentFormat format)
{
    // A browser loads the font only from a data URL that names its media type.
    ensureCode128Resource();
    // Must follow the call above: the font is a resource of a static library and is not found
    // until registered.
    const QByteArray font = readFile(QStringLiteral("://fonts/code128.ttf"));
    const QString fontData = QStringLiteral("data:font/ttf;base64,") + QString::fromLatin1(font.toBase64());
    const int bodyWidth = static_cast<int>(bodyWidthMm(format));
    // The second arg call belongs to the second literal alone, so each literal numbers its
    // placeholders from %1. In print the fixed body width gives way to the width of the page.
    return QStringLiteral("@font-face {font-family: '%1';src: url('%2');}")
               .arg(QString::fromLatin1(code128FontFamily), fontData)
        + QLatin1Char('\n')
        + QStringLiteral("body {width: %1mm;margin-left: auto;margin-right: auto;}@media print {body {width: "
                         "auto;height: auto;}}")
              .arg(bodyWidth);
}

} // namespace

QString DocumentGenerator::renderIntoHtml(const DocumentRows& rows, DocumentFormat format)
{
    QString body;
    for (const DocumentRow& row : rows) {
        QString columns;
        QString cells;
        for (const DocumentItem& item : row) {
            // One grid column per item, in the order of the cells, so the two strings must grow
            // together: shares of 50, 25 and 25 make three columns for three divs.
            columns += number(columnPercentage(item)) + QStringLiteral("% ");
            cells += element(QStringLiteral("div"), QString(), itemMarkup(item, format));
        }
        body += element(QStringLiteral("div"),
            attribute(QStringLiteral("style"),
                QStringLiteral("\"display: grid; grid-template-columns: ") + columns + QStringLiteral(";\"")),
            cells);
    }
    const QString head
        = element(QStringLiteral("meta"), attribute(QStringLiteral("charset"), QStringLiteral("utf-8")), QString())
        + element(QStringLiteral("style"), QString(), styleSheet(format));
    return QStringLiteral("<!DOCTYPE html>")
        + element(QStringLiteral("html"), QString(),
            element(QStringLiteral("head"), QString(), head) + element(QStringLiteral("body"), QString(), body));
}

} // namespace nkcommonqt::renderers
