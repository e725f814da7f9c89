/*
 * Builds HTML fragments as strings, with element() as the base that the paragraph, heading,
 * separator, page break and barcode builders share. Text from document items passes through
 * content(), which escapes it unless the item is flagged as markup. Neither element() nor
 * attribute() escapes anything, so values must be quoted and content escaped before they get
 * there.
 */
#include "markup.h"

#include <QFile>

#include <nkcommonqt/renderers/code128barcode.h>
#include <spdlog/spdlog.h>

namespace nkcommonqt::renderers::markup {

QString attribute(const QString& name, const QString& value)
{
    return name + QLatin1Char('=') + value + QLatin1Char(' ');
}

QString quoted(const QString& value)
{
    return QLatin1Char('"') + escaped(value) + QLatin1Char('"');
}

// Trimming removes the blank that attribute() leaves at the end, or the one after the tag when
// there are no attributes: p gives <p></p>, not <p ></p>.
QString element(const QString& tag, const QString& attributes, const QString& content)
{
    return QLatin1Char('<') + (tag + QLatin1Char(' ') + attributes).trimmed() + QLatin1Char('>') + content
        + QLatin1String("</") + tag + QLatin1Char('>');
}

QString escaped(const QString& text)
{
    QString result;
    // Room for an eighth more than the text, so that a few references do not force a reallocation.
    result.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case '\'':
            result += QLatin1String("&#39;");
            break;
        case '\t':
        case '\n':
        case '\r':
            result += c;
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                result += QChar(0xfffd);
            } else {
                result += c;
            }
        }
    }
    return result;
}

QString content(const QString& text, bool isMarkup)
{
    return isMarkup ? text : escaped(text);
}

// 1234567 becomes 1.23457e+06: large values switch to an exponent. The decimal sign is a point in
// any locale.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString alignmentName(DocumentAlignment alignment)
{
    switch (alignment) {
    case DocumentAlignment::left:
        return QStringLiteral("left");
    case DocumentAlignment::center:
        return QStringLiteral("center");
    case DocumentAlignment::right:
        return QStringLiteral("right");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("left");
}

QString paragraph(const DocumentParagraph& item)
{
    return element(QStringLiteral("p"), attribute(QStringLiteral("align"), quoted(alignmentName(item.alignment))),
        content(item.text, item.markup));
}

// The level enters the tag unchanged, 2 giving h2, so the caller must pass one that HTML has.
QString heading(const DocumentHeading& item)
{
    return element(QStringLiteral("h") + QString::number(item.level), QString(), content(item.text, item.markup));
}

QString separator()
{
    // The style value brings its own double quotes, because attribute() adds none.
    return element(QStringLiteral("p"), QString(), QString())
        + element(QStringLiteral("div"),
            attribute(QStringLiteral("style"), QStringLiteral("\"border-top: 1px solid lightgray;\"")), QString())
        + element(QStringLiteral("p"), QString(), QString());
}

QString pageBreak()
{
    return element(QStringLiteral("p"),
        attribute(QStringLiteral("style"), QStringLiteral("\"page-break-after: always;\"")), QString());
}

QString barcode(const DocumentBarcode& item, const QString& fontSize)
{
    const Code128Barcode code;
    // A blank is the symbol of value 0: the layout must draw every one of a
    // run, or a wrong text may still carry a valid check symbol.
    const QString style
        = QStringLiteral("white-space: pre; font-size:%1").arg(fontSize) + QStringLiteral("; font-family:'Code 128';");
    // The style names its font in single quotes, which quoted() would turn into references, so
    // plain double quotes are put around it; fontSize must not contain one. The encoded symbols
    // are escaped because they can include characters such as & or <.
    const QString bars
        = element(QStringLiteral("p"), attribute(QStringLiteral("style"), QLatin1Char('"') + style + QLatin1Char('"')),
            escaped(code.encode(item.text)));
    return element(
        QStringLiteral("p"), attribute(QStringLiteral("align"), quoted(alignmentName(item.alignment))), bars);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An existing file of zero bytes also returns empty, but without the log entry, so the result
    // alone does not tell the two apart.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        SPDLOG_ERROR("Resource not available");
        return {};
    }
    return file.readAll();
}

} // namespace nkcommonqt::renderers::markup
