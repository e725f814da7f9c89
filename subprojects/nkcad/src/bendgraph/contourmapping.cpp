/*
 * Carries flat contours across a bend whose radius changes, or through a linear change of length,
 * by mapping x and keeping y. The public functions differ only in the map they choose; one shared
 * routine rebuilds the contour from straight lines, samples what may become curved and merges
 * pieces below a minimum length. A contour that shrinks to fewer than three lines yields none,
 * which callers must expect even for valid input.
 */
#include <nkcad/bendgraph/contourmapping.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>

namespace nkcad {

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Segment;
using MapX = std::function<double(double)>;

double distance(const Point2d& a, const Point2d& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

Segment line(const Point2d& a, const Point2d& b)
{
    return Segment(a, b);
}

// The result consists of lines only, arcs included; m is the length below which neighbouring
// pieces are merged.
std::optional<nkgeo::d2::Polygon> mapped(const nkgeo::d2::Polygon& polygon, const MapX& map, double m)
{
    const auto& input = polygon.segments;
    if (input.empty()) {
        return std::nullopt;
    }
    const auto at = [&](const Point2d& p) { return Point2d { map(p[0]), p[1] }; };
    nkgeo::d2::Path out;
    for (const Segment& s : input) {
        // Since only x is mapped, a line along either axis stays straight and its two ends are
        // enough. A slanted line bends under a nonlinear map and is sampled like an arc.
        const bool axisParallel
            = s.isLine() && (std::abs(s.from[0] - s.to[0]) <= 1e-4 || std::abs(s.from[1] - s.to[1]) <= 1e-4);
        if (axisParallel) {
            // A short last line is fused with its predecessor before the next one is added; two
            // lines must exist, or there would be nothing to fuse it with.
            if (out.size() >= 2 && out.back().length < m) {
                const Point2d start = out[out.size() - 2].from;
                const Point2d end = out.back().to;
                out.pop_back();
                out.back() = line(start, end);
            }
            out.push_back(line(at(s.from), at(s.to)));
            continue;
        }
        Point2d start;
        if (out.empty()) {
            start = at(s.from);
        } else if (out.back().length < m) {
            start = out.back().from;
        } else {
            start = out.back().to;
        }
        const auto samples = s.discretize();
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const Point2d q = at(samples[i]);
            // Samples closer than m to the last kept point are passed over, so with m = 1 and
            // samples 0.4 apart on a straight run every third one is kept.
            if (distance(q, start) >= m) {
                out.push_back(line(start, q));
                start = q;
            }
        }
        const Point2d end = at(s.to);
        // If no sample was kept after a short line, start is still that line's beginning, and the
        // line is extended to the new end. Otherwise the remainder is appended, however short, so
        // that the piece ends exactly on its mapped end point.
        if (!out.empty() && start == out.back().from) {
            out.back() = line(start, end);
        } else {
            out.push_back(line(start, end));
        }
    }
    // Two straight lines enclose no area.
    if (out.size() <= 2) {
        return std::nullopt;
    }
    // The closing line has no successor to absorb it. If it is long enough, its end is set on the
    // first point; if not, it is dropped and its predecessor closes the contour, which three lines
    // cannot afford.
    if (input.back().length < m) {
        if (out.back().length > m) {
            out.back() = line(out.back().from, out.front().from);
        } else if (out.size() == 3) {
            return std::nullopt;
        } else {
            out.pop_back();
            out.back() = line(out.back().from, out.front().from);
        }
    }
    // A short first line is removed and the last line is led to the new first point, keeping the
    // contour closed. This can take the count down to two, hence the second check below.
    if (out.front().length < m && out.back().length <= 5 * m && out.size() > 1) {
        out.erase(out.begin());
        out.back() = line(out.back().from, out.front().from);
    }
    nkgeo::d2::Polygon result(out);
    if (result.segments.size() <= 2) {
        return std::nullopt;
    }
    return result;
}

} // namespace

// Expects fromRadius < toRadius; mapPolygonAcrossBend picks the direction from the radii.
std::optional<nkgeo::d2::Polygon> mapPolygon(
    const nkgeo::d2::Polygon& polygon, const BendMapping& outward, double minimumLength)
{
    return mapped(
        polygon,
        [&](double x) { return mapBendPositionOutward(x, outward.fromRadius, outward.toRadius, outward.angle); },
        minimumLength);
}

std::optional<nkgeo::d2::Polygon> mapPolygonInward(
    const nkgeo::d2::Polygon& polygon, const BendMapping& inward, double minimumLength)
{
    return mapped(
        polygon, [&](double x) { return mapBendPosition(x, inward.fromRadius, inward.toRadius, inward.angle); },
        minimumLength);
}

std::optional<nkgeo::d2::Polygon> mapPolygon(
    const nkgeo::d2::Polygon& polygon, const LinearMapping& mapping, double minimumLength)
{
    if (mapping.fromLength == 0.0 || !std::isfinite(mapping.toLength / mapping.fromLength)) {
        // As scaleLength does, but warned once for the contour rather than once per point.
        spdlog::warn("Contour of a span of {} cannot be scaled to a span of {}; kept unscaled", mapping.fromLength,
            mapping.toLength);
        // The identity map still passes the contour through sampling and merging, so arcs become
        // lines and the result may be none.
        return mapped(
            polygon, [](double x) { return x; }, minimumLength);
    }
    return mapped(
        polygon, [&](double x) { return scaleLength(x, mapping.fromLength, mapping.toLength); }, minimumLength);
}

std::optional<nkgeo::d2::Polygon> mapPolygonLinear(
    const nkgeo::d2::Polygon& polygon, double fromLength, double toLength, double minimumLength)
{
    return mapPolygon(polygon, LinearMapping { fromLength, toLength }, minimumLength);
}

std::optional<nkgeo::d2::Polygon> mapPolygonAcrossBend(
    const nkgeo::d2::Polygon& polygon, double fromRadius, double toRadius, double angle, double minimumLength)
{
    if (fromRadius < toRadius) {
        return mapPolygon(polygon, BendMapping { fromRadius, toRadius, angle }, minimumLength);
    }
    if (fromRadius > toRadius) {
        return mapPolygonInward(polygon, BendMapping { fromRadius, toRadius, angle }, minimumLength);
    }
    // Equal radii return the contour as it is: arcs stay arcs, minimumLength has no effect and an
    // empty contour is not turned into none.
    return nkgeo::d2::Polygon(polygon.segments);
}

// A lost outer contour gives an empty region without holes.
nkgeo::d2::InnerOuterPolygon mapInnerOuterPolygonAcrossBend(
    const nkgeo::d2::InnerOuterPolygon& region, double fromRadius, double toRadius, double angle, double minimumLength)
{
    nkgeo::d2::InnerOuterPolygon result;
    auto outer = mapPolygonAcrossBend(region.outerPolygon, fromRadius, toRadius, angle, minimumLength);
    if (!outer) {
        return result;
    }
    result.outerPolygon = std::move(*outer);
    for (const auto& inner : region.innerPolygons) {
        auto mappedInner = mapPolygonAcrossBend(inner, fromRadius, toRadius, angle, minimumLength);
        // A hole that vanishes leaves an empty polygon in its place, so hole i of the result still
        // belongs to hole i of the input.
        result.innerPolygons.push_back(mappedInner ? std::move(*mappedInner) : nkgeo::d2::Polygon());
    }
    return result;
}

} // namespace nkcad
