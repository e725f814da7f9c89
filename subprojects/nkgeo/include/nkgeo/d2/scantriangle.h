#pragma once
// Scan conversion of pixel triangles for the software renderers. Every
// converter here visits exactly the same pixels, so triangles that share an
// edge neither overlap nor leave a gap along it.

#include <nkgeo/point.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace nkgeo {

using IntPoint2 = Point<std::int32_t, 2>;

namespace detail {

// Calls row(y, start, end) for every row from the top corner's down to but
// excluding the bottom corner's, top to bottom; the row covers [start, end).
// Collinear corners give no call. Wide arithmetic: no corner can overflow it.
// Rows outside [clipTop, clipBottom) are passed over without being visited.
template <class Row>
void scanTriangleRows(
    std::array<IntPoint2, 3> c, Row&& row, std::int64_t clipTop = INT64_MIN, std::int64_t clipBottom = INT64_MAX)
{
    std::sort(c.begin(), c.end(),
        [](const IntPoint2& a, const IntPoint2& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    const std::int64_t x0 = c[0].x(), y0 = c[0].y();
    const std::int64_t x1 = c[1].x(), y1 = c[1].y();
    const std::int64_t x2 = c[2].x(), y2 = c[2].y();
    const std::int64_t k = (x2 - x0) * (y1 - y0) - (x1 - x0) * (y2 - y0);
    if (k == 0) {
        return;
    }
    const std::int64_t rows = y2 - y0;
    const std::int64_t upper = y1 - y0;
    const std::int64_t firstRow = clipTop > y0 ? clipTop - y0 : 0;
    const std::int64_t lastRow = clipBottom < y2 ? clipBottom - y0 : rows;
    for (std::int64_t j = firstRow; j < lastRow; ++j) {
        const std::int64_t longX = x0 + (j * (x2 - x0)) / rows;
        const std::int64_t shortX
            = j < upper ? x0 + (j * (x1 - x0)) / upper : x1 + ((j - upper) * (x2 - x1)) / (y2 - y1);
        const std::int64_t start = k > 0 ? shortX : longX;
        const std::int64_t end = k > 0 ? longX : shortX;
        row(y0 + j, start, end);
    }
}

} // namespace detail

namespace d2 {

// The pixel is handed over packed: x in the low, y in the high 32 bits. No
// clipping: the caller keeps the corners inside its buffers.
template <class Pixel> void scanTriangle(const std::array<IntPoint2, 3>& corners, Pixel&& pixel)
{
    detail::scanTriangleRows(corners, [&](std::int64_t y, std::int64_t start, std::int64_t end) {
        const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32;
        for (std::int64_t x = start; x < end; ++x) {
            pixel(high | static_cast<std::uint32_t>(x));
        }
    });
}

inline std::int32_t pixelX(std::uint64_t packed)
{
    return static_cast<std::int32_t>(packed & 0xffffffffu);
}
inline std::int32_t pixelY(std::uint64_t packed)
{
    return static_cast<std::int32_t>(packed >> 32);
}

// A thick line's piece: the colour and a depth interpolated along the line
// from `depthStart` at `start` to `depthEnd` at start + direction.
struct LineFill {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t* colorBuffer = nullptr;
    std::int32_t colorBufferWidth = 0;
    double* depthBuffer = nullptr;
    std::int32_t depthBufferWidth = 0;
    Point2d start;
    std::uint32_t color = 0;
    Vector2d direction;
    double depthStart = 0.0;
    double depthEnd = 0.0;
};

// Covers the pixels scanTriangle covers; those inside width x height whose line
// depth is below the stored one take that depth and the colour.
void fillLineTriangle(const std::array<IntPoint2, 3>& corners, const LineFill& line);

} // namespace d2

// Calls pixel(x, y) for every pixel of the triangle, rows top to bottom, each
// row left to right. No clipping.
template <class Pixel> void rasterizeTriangle(const std::array<IntPoint2, 3>& corners, Pixel&& pixel)
{
    detail::scanTriangleRows(corners, [&](std::int64_t y, std::int64_t start, std::int64_t end) {
        for (std::int64_t x = start; x < end; ++x) {
            pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        }
    });
}

// Depth and id per pixel; pixel (x, y) is element x + stride * y of each buffer.
struct RenderRaster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<double> depth;
    std::int32_t depthStride = 0;
    std::vector<std::int32_t> ids;
    std::int32_t idStride = 0;

    // Buffers of width x height, every depth `far`, every id `background`.
    static RenderRaster create(std::int32_t width, std::int32_t height, double far, std::int32_t background);
};

// The line's depth at a pixel along the line from `origin` (depth a) to
// origin + direction (depth b), clamped between a and b; a pixel inside the
// raster takes depth and id unless its stored depth is at most that depth.
void rasterizeLineTriangle(RenderRaster& raster, const std::array<IntPoint2, 3>& corners, const Point2d& origin,
    const Vector2d& direction, double a, double b, std::int32_t id);

} // namespace nkgeo
