#include <nkgeo/nest/enclosingshapes.h>

#include <nknest/rotations.h>
#include <nknest/strategy.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nknest {

namespace {

// The hole areas summed as the part order has always counted them: in whole
// units, cut toward zero after every addition. Sums beyond the 32-bit range
// stay at its end.
std::int32_t holeArea(const api::InputIop& part)
{
    std::int32_t sum = 0;
    for (const auto& hole : part.iop.innerPolygons) {
        const double next = std::trunc(static_cast<double>(sum) + std::abs(hole.signedArea()));
        sum = !(next < static_cast<double>(std::numeric_limits<std::int32_t>::max()))
            ? std::numeric_limits<std::int32_t>::max()
            : static_cast<std::int32_t>(next);
    }
    return sum;
}

} // namespace

bool isAxisParallelRectangle(const nkgeo::d2::Polygon& polygon)
{
    const nkgeo::d2::Polygon ccw = nkgeo::d2::oriented(polygon, 1);
    const auto& box = ccw.boundingBox();
    const nkgeo::d2::Polygon rectangle = nkgeo::d2::oriented(nkgeo::d2::createRectangle(box.lower, box.upper), 1);
    return nkgeo::d2::isAlmostEqual(ccw, rectangle, 1e-4);
}

bool isNearlyCircular(const api::InputIop& part)
{
    const auto& outer = part.iop.outerPolygon;
    if (outer.isCircle()) {
        return true;
    }
    const auto& points = outer.polyline();
    const double a = std::abs(outer.signedArea());
    // The enclosing circle spans the points' widest extent along an axis, so
    // a part whose half extent already gives a circle too large is none: an
    // outline of many points in their order along the contour is the slow
    // case of the circle's search. The margin keeps the answer the search's
    // own wherever the two bounds nearly meet.
    if (!points.empty()) {
        double minX = points.front().x(), maxX = minX, minY = points.front().y(), maxY = minY;
        for (const auto& p : points) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        const double r = 0.5 * std::max(maxX - minX, maxY - minY);
        if (M_PI * r * r > 1.2 * a * (1 + 1e-9)) {
            return false;
        }
    }
    const auto circle = nkgeo::d2::minimumEnclosingCircle({ points.begin(), points.end() });
    if (circle.radius < 0.0) {
        return false;
    }
    const double c = M_PI * circle.radius * circle.radius;
    return 0.2 * a >= c - a;
}

Strategy chooseStrategy(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings)
{
    if (!isAxisParallelRectangle(settings.targetBoundary)) {
        return Strategy::general;
    }
    for (const auto& part : parts) {
        if (!isNearlyCircular(part)) {
            return parts.size() == 1 && part.minCount == 1 && part.maxCount == 1 ? Strategy::singlePart
                                                                                 : Strategy::general;
        }
    }
    return Strategy::circles;
}

std::optional<api::Nesting> nestSinglePart(const api::GlobalSettings& settings, const api::InputIop& part)
{
    if (part.mass > settings.maxWeight) {
        return std::nullopt;
    }
    const auto& box = settings.targetBoundary.boundingBox();
    const double width = box.upper.x() - box.lower.x();
    const double height = box.upper.y() - box.lower.y();
    const double m = 0.5 * settings.nestingDistance;
    std::optional<api::NestedPart> best;
    double bestScore = 0.0;
    for (double angle : normalizedAngles(part.rotations)) {
        nkgeo::CoordinateSystem2d cs = rotationAboutOrigin(angle);
        const auto rotated = nkgeo::d2::transform(part.iop, cs);
        const auto& r = rotated.outerPolygon.boundingBox();
        if (r.upper.x() - r.lower.x() + m > width || r.upper.y() - r.lower.y() + m > height) {
            continue;
        }
        const double tx = m - r.lower.x() + box.lower.x();
        const double ty = m - r.lower.y() + box.lower.y();
        cs.origin = nkgeo::Vector2d { tx, ty };
        const double score = (r.upper.y() + ty) / box.upper.y() + 17.0 * (r.upper.x() + tx) / box.upper.x();
        if (!best || score < bestScore) {
            best = api::NestedPart { 0, cs };
            bestScore = score;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    api::Nesting nesting;
    nesting.nestedParts.push_back(*best);
    nesting.multiplicity = 1;
    return nesting;
}

bool preparedPartLess(const api::InputIop& a, const api::InputIop& b)
{
    // An area that is not a number decides nothing: the holes do.
    if (a.area != b.area && !std::isnan(a.area) && !std::isnan(b.area)) {
        return a.area < b.area;
    }
    if (a.iop.innerPolygons.size() != b.iop.innerPolygons.size()) {
        return a.iop.innerPolygons.size() < b.iop.innerPolygons.size();
    }
    return holeArea(a) < holeArea(b);
}

} // namespace nknest
