#include "drawingreading.h"

#include <QBuffer>
#include <QImageReader>
#include <QSvgRenderer>
#include <QtEndian>

#include <nkcommonqt/images/imagedatafault.h>

#include <algorithm>
#include <cstdlib>

namespace nkcommonqt::images {

namespace {

qint64 pixels(const QSize& size)
{
    return size.isValid() ? static_cast<qint64>(size.width()) * size.height() : 0;
}

// What the look at all the pictures of the data found.
struct Findings {
    std::optional<ImageDataFault> stop;
    std::optional<QString> outside;
    bool styleSheet = false;
    QSize largest;
    // The pixels of all the pictures, decoded and held at once.
    qint64 together = 0;

    void add(const QSize& size)
    {
        if (pixels(size) > pixels(largest)) {
            largest = size;
        }
        // Each one past the limit is refused on its own: counted at most
        // up to it here, the sum cannot overflow.
        together += std::min<qint64>(pixels(size), maxImagePixels + 1);
    }
};

void look(const QByteArray& data, int depth, Findings& findings);

// The pictures of an icon's entries: the reader gives the size its directory
// states, but an entry's own header decides what it decodes to, a PNG or a
// bitmap of twice the icon's height (image and mask).
void iconEntries(const QByteArray& data, int depth, Findings& findings)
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
            look(image, depth + 1, findings);
        } else if (image.size() >= 12) {
            const auto* header = reinterpret_cast<const uchar*>(image.constData());
            const qint32 width = qFromLittleEndian<qint32>(header + 4);
            const qint32 height = qFromLittleEndian<qint32>(header + 8);
            findings.add(QSize(std::abs(width), std::abs(height / 2)));
        }
    }
}

void look(const QByteArray& data, int depth, Findings& findings)
{
    if (findings.stop) {
        return;
    }
    if (depth > maxDrawingNesting) {
        findings.stop = ImageDataFault { ImageDataFault::Kind::nestedTooDeep, {}, {} };
        return;
    }
    // The image readers: a raster picture's header gives its size. Their
    // SVG reader would render the drawing to learn its size: never asked.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.canRead() ? reader.format() : QByteArray();
    const bool drawing = format == "svg" || format == "svgz";
    if (!format.isEmpty() && !drawing) {
        findings.add(reader.size());
    }
    if (format == "ico" || format == "cur") {
        iconEntries(data, depth, findings);
    }
    // The SVG reader reads any data, and the image readers hand it those
    // they take for a drawing.
    const DrawingReading reading = readDrawing(data);
    if (reading.inflatesTooFar) {
        findings.stop = ImageDataFault { ImageDataFault::Kind::inflatesTooFar, {}, {} };
        return;
    }
    if (reading.outside && !findings.outside) {
        findings.outside = reading.outside;
        findings.styleSheet = reading.styleSheet;
    }
    for (const QByteArray& picture : reading.pictures) {
        look(picture, depth + 1, findings);
    }
    if (drawing && !reading.outside && !findings.stop) {
        findings.add(QSvgRenderer(reading.withoutPictures).defaultSize());
    }
}

} // namespace

std::optional<ImageDataFault> imageDataFault(const QByteArray& data)
{
    Findings findings;
    look(data, 0, findings);
    if (findings.stop) {
        return findings.stop;
    }
    if (findings.outside) {
        return ImageDataFault { findings.styleSheet ? ImageDataFault::Kind::outsideStyleSheet
                                                    : ImageDataFault::Kind::outsideReference,
            *findings.outside, {} };
    }
    if (pixels(findings.largest) > maxImagePixels) {
        return ImageDataFault { ImageDataFault::Kind::tooManyPixels, {}, findings.largest };
    }
    if (findings.together > maxImagePixels) {
        return ImageDataFault { ImageDataFault::Kind::tooManyPixelsTogether, {}, {}, findings.together };
    }
    return std::nullopt;
}

} // namespace nkcommonqt::images
