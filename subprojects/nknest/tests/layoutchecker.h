#pragma once
// An independent check of nesting layouts on Boost.Geometry, in doubles and
// from the input polygons: it shares no geometry with the engine.

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <nknest/records.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace nknest::testing {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;
using BgMulti = bg::model::multi_polygon<BgPolygon>;

inline std::vector<BgPoint> ringOf(const nkgeo::d2::Polygon& polygon, const nkgeo::CoordinateSystem2d& cs)
{
    std::vector<BgPoint> ring;
    for (const auto& p : polygon.polyline()) {
        const auto q = nkgeo::apply(cs, p);
        ring.emplace_back(q.x(), q.y());
    }
    if (!ring.empty() && !bg::equals(ring.front(), ring.back())) {
        ring.push_back(ring.front());
    }
    return ring;
}

inline BgPolygon toBg(const nkgeo::d2::InnerOuterPolygon& iop, const nkgeo::CoordinateSystem2d& cs)
{
    BgPolygon polygon;
    for (const auto& p : ringOf(iop.outerPolygon, cs)) {
        polygon.outer().push_back(p);
    }
    for (const auto& hole : iop.innerPolygons) {
        polygon.inners().emplace_back();
        for (const auto& p : ringOf(hole, cs)) {
            polygon.inners().back().push_back(p);
        }
    }
    bg::correct(polygon);
    return polygon;
}

inline double angleOf(const nkgeo::CoordinateSystem2d& cs)
{
    double a = std::atan2(cs.rotationMatrix(1, 0), cs.rotationMatrix(0, 0));
    return a < 0 ? a + 2 * M_PI : a;
}

struct CheckedLayout {
    // Empty when the layout is valid; else one line per violation.
    std::string errors;
    double itemArea = 0.0;
    double maxX = -1e300;
};

// Parts keep the whole distance: each is grown by half of it rounded up to
// the job's grid, around a grid polygon that covers the part. The slack only
// absorbs the rounding of doubles.
inline double distanceSlack(const api::GlobalSettings& settings)
{
    return 1e-9 * std::max(1.0, settings.nestingDistance) + 1e-9;
}

// `counts[i]` is the number of placed instances of part i over all sheets;
// `sheetsOpen` asks the minimum counts to be met as well.
inline CheckedLayout checkLayout(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    const api::Result& result, bool sheetsOpen)
{
    CheckedLayout out;
    std::ostringstream errors;
    BgPolygon boundary = toBg({ settings.targetBoundary, {} }, {});
    std::vector<long long> counts(parts.size(), 0);
    for (const auto& nesting : result.nestings) {
        if (nesting.multiplicity < 1) {
            errors << "nesting with multiplicity " << nesting.multiplicity << "\n";
        }
        std::vector<BgPolygon> placed;
        for (const auto& np : nesting.nestedParts) {
            if (np.partIndex >= result.parts.parts.size()) {
                errors << "part index " << np.partIndex << " out of range\n";
                continue;
            }
            // The result's parts are in the engine's order; inputIndex leads back to the caller's.
            const auto inputIndex = static_cast<std::size_t>(result.parts.parts[np.partIndex].inputIndex);
            if (inputIndex >= parts.size()) {
                errors << "input index " << inputIndex << " out of range\n";
                continue;
            }
            const auto& part = parts[inputIndex];
            counts[inputIndex] += nesting.multiplicity;
            // Allowed rotation, compared modulo a full turn.
            const double angle = angleOf(np.placement);
            bool allowed = false;
            for (double r : part.rotations) {
                double d = std::fmod(std::abs(angle - r), 2 * M_PI);
                allowed = allowed || std::min(d, 2 * M_PI - d) < 1e-9;
            }
            if (!allowed) {
                errors << "part " << np.partIndex << " at angle " << angle << " not allowed\n";
            }
            BgPolygon polygon = toBg(part.iop, np.placement);
            const double area = bg::area(polygon);
            out.itemArea += area * nesting.multiplicity;
            BgMulti outside;
            bg::difference(polygon, boundary, outside);
            if (bg::area(outside) > 1e-9 * area) {
                errors << "part " << np.partIndex << " leaves the boundary by area " << bg::area(outside) << "\n";
            }
            bg::model::box<BgPoint> box;
            bg::envelope(polygon, box);
            out.maxX = std::max(out.maxX, box.max_corner().x());
            placed.push_back(std::move(polygon));
        }
        for (std::size_t i = 0; i < placed.size(); ++i) {
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const double distance = bg::distance(placed[i], placed[j]);
                if (distance < settings.nestingDistance - distanceSlack(settings)) {
                    errors << "instances " << i << " and " << j << " only " << distance << " apart\n";
                }
                if (distance == 0.0) {
                    BgMulti common;
                    bg::intersection(placed[i], placed[j], common);
                    if (bg::area(common) > 1e-9 * std::min(bg::area(placed[i]), bg::area(placed[j]))) {
                        errors << "instances " << i << " and " << j << " overlap by " << bg::area(common) << "\n";
                    }
                }
            }
        }
    }
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (counts[p] > parts[p].maxCount) {
            errors << "part " << p << " placed " << counts[p] << " times, max " << parts[p].maxCount << "\n";
        }
        if (sheetsOpen && !result.nestings.empty() && counts[p] < parts[p].minCount) {
            errors << "part " << p << " placed " << counts[p] << " times, min " << parts[p].minCount << "\n";
        }
    }
    out.errors = errors.str();
    return out;
}

} // namespace nknest::testing
