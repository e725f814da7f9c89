#pragma once
// The size of the pictures that image data decode to, read from their headers
// before anything is decoded: whatever the data really are (any format Qt's
// image readers take, whatever type they come as), an SVG drawing at the
// size it renders at with the pictures embedded in it, an icon with the
// pictures of its entries.

#include <QByteArray>
#include <QSize>

#include <cstdint>

namespace nkcommonqt::images {

// 8192 x 8192: far more than an A4 page at 150 dpi can show (about 1240 x
// 1754), and a quarter of a gigabyte once decoded.
inline constexpr std::int64_t maxImagePixels = std::int64_t(8192) * 8192;

// The one of those pictures with the most pixels; invalid when no reader
// takes the data or their headers give no size.
QSize declaredImageSize(const QByteArray& data);

// Whether the size has more pixels than maxImagePixels.
bool exceedsImagePixels(const QSize& size);

} // namespace nkcommonqt::images
