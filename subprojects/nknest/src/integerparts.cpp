#include "integerparts.h"

#include "conversion.h"

#include <nkgeo/nest/integerpolygon.h>
#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/offsetter.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace nknest {

using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntBox;
using nkgeo::d2::IntPoint;
using nkgeo::d2::IntRing;

namespace {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// Grows the outer ring by the square of half side d and shrinks every hole to
// the points from which that square stays inside it: the sum of the polygon
// with the square, holes included.
BoostPolygon<int> offsetPolygon(const BoostPolygon<int>& shape, std::int32_t d, std::size_t maxCrossings)
{
    BoostPolygon<int> outer;
    outer.outer = shape.outer;
    BoostPolygon<int> result = nkgeo::d2::IntPolygonOffsetter {}.offset(outer, d);
    result.holes.clear();
    BoostPolygon<int> square;
    square.outer = IntRing { { -d, -d }, { d, -d }, { d, d }, { -d, d } };
    const IntBox squareBox { -d, -d, d, d };
    for (const IntRing& hole : shape.holes) {
        if (hole.size() < 3) {
            continue;
        }
        IntRing ccw = hole;
        if (nkgeo::d2::orientation(ccw) < 0) {
            std::reverse(ccw.begin(), ccw.end());
        }
        for (const auto& piece : detail::fitsInRing(ccw, square, squareBox, maxCrossings).polygonsWithHoles()) {
            IntRing ring = piece.outer;
            // Holes run clockwise, as the integer polygons give them.
            if (nkgeo::d2::orientation(ring) > 0) {
                std::reverse(ring.begin(), ring.end());
            }
            result.holes.push_back(std::move(ring));
        }
    }
    return result;
}

bool isInteger(double v)
{
    return v == std::floor(v);
}

std::int32_t snapped(double v, bool up)
{
    return static_cast<std::int32_t>(!isInteger(v) && up ? std::ceil(v) : std::floor(v));
}

} // namespace

std::int32_t halfDistanceInGridUnits(const api::GlobalSettings& settings, double scale)
{
    // Rounded up: two grown parts that touch keep at least the whole distance.
    const double d = std::ceil((0.5 * settings.nestingDistance) * scale);
    // Beyond the 32-bit range the conversion would be undefined; no part grown
    // that far fits the boundary anyway.
    if (!(d < 2147483647.0)) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return d > 0.0 ? static_cast<std::int32_t>(d) : 0;
}

IntRing subdivideAndSnapRing(const IntRing& ring, bool holeSide)
{
    // The chain of the ring's edges without its zero-length ones.
    std::vector<Point> starts;
    starts.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const IntPoint& p = ring[i];
        const IntPoint& q = ring[(i + 1) % ring.size()];
        if (!(p == q)) {
            starts.push_back({ double(p.x), double(p.y) });
        }
    }
    if (starts.empty()) {
        return ring;
    }
    double minX = starts.front().x, maxX = minX, minY = starts.front().y, maxY = minY;
    for (const Point& p : starts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double diag = std::hypot(maxX - minX, maxY - minY);
    const double half = 0.5 * diag;
    auto isLongSlanted = [&](const Point& p, const Point& q) {
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double len = std::hypot(dx, dy);
        return len > half && std::abs(dx / len) > 1e-4 && std::abs(dy / len) > 1e-4;
    };
    const std::size_t m = starts.size();
    bool anyLong = false;
    for (std::size_t i = 0; i < m && !anyLong; ++i) {
        anyLong = isLongSlanted(starts[i], starts[(i + 1) % m]);
    }
    if (anyLong) {
        std::vector<Point> refined;
        for (std::size_t i = 0; i < m; ++i) {
            const Point p = starts[i];
            const Point q = starts[(i + 1) % m];
            refined.push_back(p);
            if (!isLongSlanted(p, q)) {
                continue;
            }
            const double dx = q.x - p.x;
            const double dy = q.y - p.y;
            const auto n = static_cast<std::int64_t>(std::floor(10.0 * std::hypot(dx, dy) / diag));
            for (std::int64_t k = 1; k < n; ++k) {
                refined.push_back({ p.x + dx * double(k) / double(n), p.y + dy * double(k) / double(n) });
            }
        }
        starts = std::move(refined);
    }
    if (starts.size() == ring.size()) {
        return ring;
    }

    const int inputOrientation = nkgeo::d2::orientation(ring);
    const bool flip = (inputOrientation == 1) == holeSide;
    const std::size_t count = starts.size();
    IntRing result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Point& u = starts[i];
        const Point& v = starts[(i + count - 1) % count];
        const Point& g = starts[(i + 1) % count];
        const double lw = std::hypot(u.x - v.x, u.y - v.y);
        const double le = std::hypot(g.x - u.x, g.y - u.y);
        const Point w { (u.x - v.x) / lw, (u.y - v.y) / lw };
        const Point e { (g.x - u.x) / le, (g.y - u.y) / le };
        Point normal;
        const double sx = w.x - e.x;
        const double sy = w.y - e.y;
        if (sx * sx + sy * sy < 1e-8) {
            normal = flip ? Point { -w.y, w.x } : Point { w.y, -w.x };
        } else {
            const double l = std::hypot(e.x - w.x, e.y - w.y);
            normal = { (e.x - w.x) / l, (e.y - w.y) / l };
            if ((w.x * e.y - w.y * e.x < 0) == flip) {
                normal = { -normal.x, -normal.y };
            }
        }
        const IntPoint p { snapped(u.x, normal.x > 0), snapped(u.y, normal.y > 0) };
        if (!result.empty() && (p == result.back() || p == result.front())) {
            continue;
        }
        result.push_back(p);
    }
    if (nkgeo::d2::orientation(result) != inputOrientation) {
        return ring;
    }
    return nkgeo::d2::simpleRing(result);
}

namespace {

// The part turned, polygonized around its material at the grid's scale and
// grown by half the nesting distance; nothing when the turned part's box is
// wider or higher than the boundary's, or nothing of it is left on the grid.
std::optional<BoostPolygon<int>> rotatedBoostPolygon(const nkgeo::d2::InnerOuterPolygon& part,
    const nkgeo::CoordinateSystem2d& rotation, const api::GlobalSettings& settings)
{
    nkgeo::d2::InnerOuterPolygon copy;
    copy.outerPolygon = part.outerPolygon;
    if (settings.keepHoles) {
        copy.innerPolygons = part.innerPolygons;
    }
    const auto rotated = nkgeo::d2::transform(std::move(copy), rotation);
    const auto& rotatedBox = rotated.outerPolygon.boundingBox();
    const auto& boundaryBox = settings.targetBoundary.boundingBox();
    const double width = rotatedBox.upper.x() - rotatedBox.lower.x();
    const double height = rotatedBox.upper.y() - rotatedBox.lower.y();
    if (width > boundaryBox.upper.x() - boundaryBox.lower.x()) {
        return std::nullopt;
    }
    if (height > boundaryBox.upper.y() - boundaryBox.lower.y()) {
        return std::nullopt;
    }
    // Small parts get a finer chord tolerance than the setting.
    const double tolerance = settings.polygonizationTolerance <= 0.1
        ? 0.1
        : std::max(0.1, std::min(settings.polygonizationTolerance, 0.035 * std::min(width, height)));
    const double scale = detail::integerScale(settings);
    // Around the material: the outer polygon enclosed, every hole from inside.
    BoostPolygon<int> shape = nkgeo::d2::toIntegerPolygonWithHoles(rotated, tolerance, scale, false).toBoostPolygon();
    if (shape.outer.size() < 3) {
        return std::nullopt;
    }
    const std::int32_t d = halfDistanceInGridUnits(settings, scale);
    // Grown by more than the boundary's longer side, the part fits nowhere.
    if (d > nkgeo::d2::nestingScaleRange) {
        return std::nullopt;
    }
    if (d > 0) {
        shape = offsetPolygon(shape, d, settings.maxSumCrossings);
    }
    return shape;
}

} // namespace

BoostPolygon<int> integerPartPolygon(const nkgeo::d2::InnerOuterPolygon& part,
    const nkgeo::CoordinateSystem2d& rotation, const api::GlobalSettings& settings)
{
    auto grown = rotatedBoostPolygon(part, rotation, settings);
    if (!grown) {
        return {};
    }
    BoostPolygon<int> shape = std::move(*grown);
    for (IntRing& hole : shape.holes) {
        hole = nkgeo::d2::simpleRing(hole);
    }
    shape.outer = nkgeo::d2::simpleRing(shape.outer);
    shape = nkgeo::d2::removeCollinearPoints(shape);
    for (IntRing& hole : shape.holes) {
        hole = subdivideAndSnapRing(hole, true);
    }
    shape.outer = subdivideAndSnapRing(shape.outer, false);
    if (shape.outer.size() < 3) {
        return {};
    }
    return shape;
}

} // namespace nknest
