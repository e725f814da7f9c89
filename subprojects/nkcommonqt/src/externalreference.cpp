#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

#include <nkcommonqt/images/externalreference.h>

namespace nkcommonqt::images {

namespace {

// Whether the image readers take the data for an SVG drawing, or for
// nothing they know (the SVG reader also reads drawings with text before
// their first element).
bool mayBeDrawing(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return false;
    }
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        return true;
    }
    const QByteArray format = reader.format();
    return format == "svg" || format == "svgz";
}

std::optional<QString> referenceIn(const QByteArray& data, int depth)
{
    constexpr int deepest = 4;
    if (depth > deepest || !mayBeDrawing(data)) {
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(data);
    if (text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive)) {
        return QStringLiteral("<!ENTITY");
    }
    // Any element named image, with or without a namespace prefix, and any
    // attribute named href in it: the reader takes xlink:href.
    static const QRegularExpression imageElement(
        QStringLiteral(R"(<\s*(?:[\w.-]+:)?image\b[^>]*>?)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reference(
        QStringLiteral(R"re((?:^|\s)(?:[\w.-]+:)?href\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression embedded(QStringLiteral(R"(^\s*data:[^,]*;base64,([A-Za-z0-9+/=\s]*)$)"));
    for (auto images = imageElement.globalMatch(text); images.hasNext();) {
        const QString element = images.next().captured(0);
        for (auto references = reference.globalMatch(element); references.hasNext();) {
            const auto match = references.next();
            const QString value = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
            if (!value.startsWith(QLatin1String("data:"))) {
                return value;
            }
            const auto picture = embedded.match(value);
            if (picture.hasMatch()) {
                if (auto inner = referenceIn(QByteArray::fromBase64(picture.captured(1).toLatin1()), depth + 1)) {
                    return inner;
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> externalReference(const QByteArray& data)
{
    return referenceIn(data, 0);
}

} // namespace nkcommonqt::images
