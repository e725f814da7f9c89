/*
 * Draws triangles whose depth runs along a line, either into caller-owned colour and depth buffers
 * or into a RenderRaster of depths and ids. Both fill routines take pixel spans from
 * detail::scanTriangleRows, clip them to the target, turn a pixel into a line parameter and that
 * into a depth. A pixel is written only if it beats the depth stored there, so the depths must
 * hold a far value before the first triangle; RenderRaster::create sets this up for a raster.
 */
#include <nkgeo/d2/scantriangle.h>

#include <cmath>

namespace nkgeo {

namespace {

// The line parameter of a pixel, along the dominant axis of the direction; 0
// for a line without direction, so its start depth is used.
double lineParameter(std::int64_t x, std::int64_t y, const Point2d& start, const Vector2d& direction)
{
    // Dividing by the larger component keeps the divisor from being 0. With start (2, 0),
    // direction (10, 4) and x = 7 the result is (7 - 2) / 10 = 0.5, whatever y is.
    const double du = direction.x();
    const double dv = direction.y();
    if (std::abs(du) >= std::abs(dv)) {
        return du != 0.0 ? (static_cast<double>(x) - start.x()) / du : 0.0;
    }
    return (static_cast<double>(y) - start.y()) / dv;
}

double lineDepth(double w, double a, double b)
{
    const double depth = (1.0 - w) * a + w * b;
    // Pixels past a line end keep that end's depth: a = 1, b = 3, w = 1.2 gives 3.4, cut to 3.
    return std::clamp(depth, std::min(a, b), std::max(a, b));
}

} // namespace

void d2::fillLineTriangle(const std::array<IntPoint2, 3>& corners, const LineFill& line)
{
    if (line.colorBuffer == nullptr || line.depthBuffer == nullptr) {
        return;
    }
    detail::scanTriangleRows(
        corners,
        [&](std::int64_t y, std::int64_t start, std::int64_t end) {
            if (y < 0 || y >= line.height) {
                return;
            }
            for (std::int64_t x = std::max<std::int64_t>(start, 0); x < std::min<std::int64_t>(end, line.width); ++x) {
                const double depth
                    = lineDepth(lineParameter(x, y, line.start, line.direction), line.depthStart, line.depthEnd);
                double& stored = line.depthBuffer[x + y * line.depthBufferWidth];
                // Strict, so at equal depth the line drawn first stays.
                if (depth < stored) {
                    stored = depth;
                    line.colorBuffer[x + y * line.colorBufferWidth] = line.color;
                }
            }
        },
        0, line.height);
}

RenderRaster RenderRaster::create(std::int32_t width, std::int32_t height, double far, std::int32_t background)
{
    RenderRaster raster;
    if (width <= 0 || height <= 0) {
        return raster;
    }
    raster.width = width;
    raster.height = height;
    raster.depthStride = width;
    raster.idStride = width;
    // Widened before multiplying: 50000 x 50000 would overflow 32 bits.
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    raster.depth.assign(size, far);
    raster.ids.assign(size, background);
    return raster;
}

void rasterizeLineTriangle(RenderRaster& raster, const std::array<IntPoint2, 3>& corners, const Point2d& origin,
    const Vector2d& direction, double a, double b, std::int32_t id)
{
    detail::scanTriangleRows(
        corners,
        [&](std::int64_t y, std::int64_t start, std::int64_t end) {
            if (y < 0 || y >= raster.height) {
                return;
            }
            for (std::int64_t x = std::max<std::int64_t>(start, 0); x < std::min<std::int64_t>(end, raster.width);
                 ++x) {
                const std::size_t depthIndex = static_cast<std::size_t>(x + y * raster.depthStride);
                const std::size_t idIndex = static_cast<std::size_t>(x + y * raster.idStride);
                if (depthIndex >= raster.depth.size() || idIndex >= raster.ids.size()) {
                    continue;
                }
                const double depth = lineDepth(lineParameter(x, y, origin, direction), a, b);
                double& stored = raster.depth[depthIndex];
                // Also true when the stored depth is not a number, so such a cell gets replaced;
                // equal depths keep the earlier id.
                if (!(stored <= depth)) {
                    stored = depth;
                    raster.ids[idIndex] = id;
                }
            }
        },
        0, raster.height);
}

} // namespace nkgeo
