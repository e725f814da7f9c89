#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

#include <nkcommonqt/images/declaredimagesize.h>

#include <algorithm>
#include <cstdlib>

namespace nkcommonqt::images {

namespace {

qint64 pixels(const QSize& size)
{
    return size.isValid() ? static_cast<qint64>(size.width()) * size.height() : 0;
}

void keepLarger(QSize& largest, const QSize& size)
{
    if (pixels(size) > pixels(largest)) {
        largest = size;
    }
}

QSize sizeOf(const QByteArray& data, int depth);

// The pictures of an icon's entries: the reader gives the size its directory
// states, but an entry's own header decides what it decodes to, a PNG or a
// bitmap of twice the icon's height (image and mask).
void iconEntries(const QByteArray& data, int depth, QSize& largest)
{
    constexpr int directorySize = 6;
    constexpr int entrySize = 16;
    if (data.size() < directorySize) {
        return;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    static const QByteArray pngMagic("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < count && directorySize + (i + 1) * entrySize <= data.size(); ++i) {
        const uchar* entry = bytes + directorySize + i * entrySize;
        const quint32 length = qFromLittleEndian<quint32>(entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
        if (offset >= static_cast<quint32>(data.size())) {
            continue;
        }
        const QByteArray image
            = data.mid(static_cast<int>(offset), static_cast<int>(std::min<quint32>(length, data.size() - offset)));
        if (image.startsWith(pngMagic)) {
            keepLarger(largest, sizeOf(image, depth + 1));
        } else if (image.size() >= 12) {
            const auto* header = reinterpret_cast<const uchar*>(image.constData());
            const qint32 width = qFromLittleEndian<qint32>(header + 4);
            const qint32 height = qFromLittleEndian<qint32>(header + 8);
            keepLarger(largest, QSize(std::abs(width), std::abs(height / 2)));
        }
    }
}

// The pictures an SVG drawing embeds as data: URLs, which its reader decodes
// as it reads the drawing.
void embeddedImages(const QByteArray& data, int depth, QSize& largest)
{
    static const QRegularExpression embedded(QStringLiteral(R"(data:[^,"'>]*;base64,([A-Za-z0-9+/=\s]*))"));
    const QString text = QString::fromUtf8(data);
    for (auto it = embedded.globalMatch(text); it.hasNext();) {
        const QByteArray payload = QByteArray::fromBase64(it.next().captured(1).toLatin1());
        keepLarger(largest, sizeOf(payload, depth + 1));
    }
}

QSize sizeOf(const QByteArray& data, int depth)
{
    // Pictures embedded in pictures embedded in pictures... the readers
    // decode none deeper than an SVG in an icon or an icon in an SVG.
    constexpr int deepest = 4;
    if (depth > deepest) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    QByteArray format;
    QSize largest;
    if (reader.canRead()) {
        format = reader.format();
        largest = reader.size();
    }
    if (format == "ico" || format == "cur") {
        iconEntries(data, depth, largest);
    } else if (format.isEmpty() || format == "svg" || format == "svgz") {
        // The SVG reader reads drawings that the image readers do not take
        // for one (text before the drawing's first element).
        embeddedImages(data, depth, largest);
    }
    return largest;
}

} // namespace

QSize declaredImageSize(const QByteArray& data)
{
    return sizeOf(data, 0);
}

bool exceedsImagePixels(const QSize& size)
{
    return pixels(size) > maxImagePixels;
}

} // namespace nkcommonqt::images
