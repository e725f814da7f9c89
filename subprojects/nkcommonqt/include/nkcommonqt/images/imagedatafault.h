#pragma once
// Why the data of an image may not be decoded, found from their headers and
// text alone, before anything decodes them: whatever the data really are
// (any format Qt's image readers take, whatever type they come as), an SVG
// drawing at the size it renders at, with the pictures embedded in it
// (inflated first when compressed, spelt in any form its reader takes), an
// icon with the pictures of its entries.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace nkcommonqt::images {

// 8192 x 8192: far more than an A4 page at 150 dpi can show (about 1240 x
// 1754), and a quarter of a gigabyte once decoded.
inline constexpr std::int64_t maxImagePixels = std::int64_t(8192) * 8192;

// The most a compressed drawing may inflate to: its reader holds all of it
// at once, and zlib makes a thousand bytes out of one.
inline constexpr std::int64_t maxInflatedDrawingBytes = std::int64_t(64) << 20;

// Drawings in drawings in drawings...: each is rendered into a picture of
// its own. No drawing of a document needs more.
inline constexpr int maxDrawingNesting = 4;

struct ImageDataFault {
    enum class Kind {
        // A drawing refers to a picture outside its data (reference): Qt's
        // SVG reader loads the file a picture reference names by its path,
        // absolute or relative to the program's working folder, as it reads
        // the drawing.
        outsideReference,
        // A drawing names a style sheet's file (reference), which the reader
        // reads whole as it reads the drawing.
        outsideStyleSheet,
        // A picture declares more than maxImagePixels (size).
        tooManyPixels,
        // The pictures of a drawing, each within the limit, declare more
        // than maxImagePixels together (pixels): its reader holds them all
        // at once.
        tooManyPixelsTogether,
        // A compressed drawing inflates to more than a drawing may have.
        inflatesTooFar,
        // Drawings embedded more than maxDrawingNesting deep.
        nestedTooDeep,
    };
    Kind kind;
    QString reference;
    QSize size;
    std::int64_t pixels = 0;
};

// Nothing when the data may be decoded.
std::optional<ImageDataFault> imageDataFault(const QByteArray& data);

} // namespace nkcommonqt::images
