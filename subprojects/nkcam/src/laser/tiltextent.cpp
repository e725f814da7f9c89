/*
 * Works out how far a piece rises and drops when its load lies outside the support polygon, and
 * uses the rise to decide whether paths and neighbouring pieces keep enough distance. tiltExtent
 * runs through the phases of the group's representative, passes each support polygon to
 * supportedExtent, and keeps the worst result in m_extentCache under m_extentMutex.
 * supportedExtent tries a spread of load points, and extentAboutNearestEdge turns each into a tilt
 * about the closest point of the support. The clearance tests add the safety distance for the
 * resulting rise to their margins.
 */
#include "tiltnumbers.h"
#include "tiltsamples.h"

#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentnear.h>

#include <nkcam/laser/tiltanalysis.h>

#include <algorithm>
#include <cmath>

namespace nkcam::laser {

namespace {

// Integer point-in-polygon with the boundary counting as inside.
bool containsOrTouches(const SupportPolygon& ring, std::int64_t x, std::int64_t y)
{
    // Casts a ray to the right and flips the result at each edge it crosses. An empty ring skips
    // the loop and counts as outside, so the wrapped start value of j is never used.
    bool inside = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const std::int64_t xi = ring[i].x;
        const std::int64_t yi = ring[i].y;
        const std::int64_t xj = ring[j].x;
        const std::int64_t yj = ring[j].y;
        // Whole numbers make this side test exact: zero means the point is on the line through the
        // edge, and the range checks then tell whether it is on the edge itself.
        const std::int64_t side = (xj - xi) * (y - yi) - (yj - yi) * (x - xi);
        if (side == 0 && std::min(xi, xj) <= x && x <= std::max(xi, xj) && std::min(yi, yj) <= y
            && y <= std::max(yi, yj)) {
            return true;
        }
        // One end counts as above and the other as not above, so a vertex exactly at y is not
        // counted twice and horizontal edges are skipped.
        if ((yi > y) != (yj > y)) {
            // The edge crosses the horizontal through y; compare without division.
            const bool crossesRight = (yj > yi) ? side > 0 : side < 0;
            if (crossesRight) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool isConvexOutline(const nkstd::vector<nkgeo::Point2d>& outline)
{
    // Compares the turning direction at successive corners; the first change of sign proves a
    // dent. An empty outline never reaches the modulo and counts as convex.
    const std::size_t n = outline.size();
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const nkgeo::Vector2d e1 = outline[(i + 1) % n] - outline[i];
        const nkgeo::Vector2d e2 = outline[(i + 2) % n] - outline[(i + 1) % n];
        const double c = nkgeo::cross(e1, e2);
        // Collinear or repeated points give no turn and must not set the sign.
        if (c == 0.0) {
            continue;
        }
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            return false;
        }
        sign = s;
    }
    return true;
}

} // namespace

// Returns the largest signed distances of the outline to the left (positive) and right (negative)
// of the line from a to b. Both start at 0, so an outline wholly on one side gives 0 for the
// other.
std::pair<double, double> TiltAnalysis::extentAcrossAxis(
    std::uint32_t piece, const nkgeo::Point2d& a, const nkgeo::Point2d& b) const
{
    const nkgeo::Vector2d axis = b - a;
    const double length = nkgeo::norm(axis);
    // Written as a negation so that a NaN length is caught along with zero, before the division at
    // the end.
    if (!(length > 0.0)) {
        return { 0.0, 0.0 };
    }
    double high = 0.0;
    double low = 0.0;
    for (const nkgeo::Point2d& p : polygon(piece).polyline()) {
        const double c = nkgeo::cross(axis, p - a);
        high = std::max(high, c);
        low = std::min(low, c);
    }
    return { high / length, low / length };
}

// The result is scaled by the length of d, so it is a distance only when d is a unit vector.
double TiltAnalysis::extentBeyondAxis(std::uint32_t piece, const nkgeo::Point2d& p, const nkgeo::Vector2d& d) const
{
    double reach = 0.0;
    for (const nkgeo::Point2d& q : polygon(piece).polyline()) {
        reach = std::max(reach, nkgeo::cross(d, q - p));
    }
    return reach;
}

std::pair<double, double> TiltAnalysis::extentAboutNearestEdge(
    std::uint32_t piece, const nkgeo::Point2d& load, const SupportPolygon& support) const
{
    // Fewer than three points enclose no area, so there is no edge to tilt about.
    if (support.size() < 3) {
        return { 0.0, 0.0 };
    }
    // Support corners are whole numbers, so the load is rounded before the test. A load inside or
    // on the border causes no tilt.
    if (containsOrTouches(support, detail::truncatedInt(load.x() + 0.5), detail::truncatedInt(load.y() + 0.5))) {
        return { 0.0, 0.0 };
    }
    const nkgeo::Vector2d pv { load.x(), load.y() };
    nkgeo::Point2d nearest;
    double nearestDistance = -1.0;
    for (std::size_t i = 0; i < support.size(); ++i) {
        const ContactPoint& a = support[i];
        const ContactPoint& b = support[(i + 1) % support.size()];
        const nkgeo::Point2d v { static_cast<double>(a.x), static_cast<double>(a.y) };
        const nkgeo::Point2d w { static_cast<double>(b.x), static_cast<double>(b.y) };
        const nkgeo::Vector2d t = w - v;
        const nkgeo::Vector2d vv { v.x(), v.y() };
        const nkgeo::Vector2d wv { w.x(), w.y() };
        nkgeo::Point2d c;
        // Compares projections on the edge direction: a load before the start uses v, one past the
        // end uses w, and otherwise the foot of the perpendicular is used. An edge of zero length
        // falls through to the last case, where tt guards the division.
        if (nkgeo::dot(vv, t) > nkgeo::dot(pv, t)) {
            c = v;
        } else if (nkgeo::dot(pv, t) > nkgeo::dot(wv, t)) {
            c = w;
        } else {
            const double tt = nkgeo::squaredNorm(t);
            c = tt > 0.0 ? v + t * (nkgeo::dot(load - v, t) / tt) : v;
        }
        const double d = nkgeo::squaredDistance(c, load);
        if (nearestDistance < 0.0 || d < nearestDistance) {
            nearest = c;
            nearestDistance = d;
        }
    }
    // A load at the support edge, within 2 mm, tips nothing.
    if (nearestDistance < 1e-08 || nearestDistance < 4.0) {
        return { 0.0, 0.0 };
    }
    // The axis is perpendicular to the line from load to support and points so that the load side
    // is negative. With the nearest point at (10, 0), the load at (20, 0) and an outline from x 0
    // to 30, the far side rises by 10 and the load side drops by 20.
    const nkgeo::Point2d b = nearest + nkgeo::Vector2d { nearest.y() - load.y(), load.x() - nearest.x() };
    return extentAcrossAxis(piece, nearest, b);
}

TiltExtent TiltAnalysis::supportedExtent(
    std::uint32_t piece, std::uint32_t nozzleIndex, const SupportPolygon& support) const
{
    const LoadCase load = loadCase(piece, nozzleIndex);
    const double total = load.gasForce + load.weight;
    // Share of the weight in the total force, which places the resultant between nozzle and
    // centroid. Weight 1 and gas force 3 give 0.25, so a centroid at x 20 and a nozzle at x 100
    // give 80. Without any force the share is 0 and nothing is divided.
    const double a = total > 0 ? load.weight / total : 0.0;
    const nkgeo::Point2d resultant { (1 - a) * load.nozzle.x() + a * load.centroid.x(),
        (1 - a) * load.nozzle.y() + a * load.centroid.y() };
    TiltExtent extent;
    // The weight alone and weight with gas are both tried, since either can be the worse case;
    // nine offsets each make 18 load points.
    for (const nkgeo::Point2d& centre : { load.centroid, resultant }) {
        for (const nkgeo::Vector2d& offset : detail::loadSampleOffsets) {
            const auto [high, low] = extentAboutNearestEdge(piece, centre + offset, support);
            extent.rise = std::max(extent.rise, high);
            extent.drop = std::min(extent.drop, low);
        }
    }
    if (polygon(piece).isCircle()) {
        extent.rise *= 0.55;
        extent.drop *= 0.55;
    }
    return extent;
}

// Looks up or computes the extent for the representative, while the fixed and microjoint states
// come from the piece itself. The result is returned by value, so it stays valid after
// clearCaches.
TiltExtent TiltAnalysis::tiltExtent(std::uint32_t piece, std::uint32_t nozzleIndex, bool ignoreMicrojoints) const
{
    const bool microjointed = !ignoreMicrojoints && hasMicrojoints(piece);
    const bool fixed = isFixed(piece);
    const std::uint32_t r = representative(piece);
    // Read before the extent lock: the part handler's lock comes after the analysis' locks only.
    const auto [area, centroid] = netAreaCentroid(piece);
    const nkgeo::Point2d ref = referencePoint(piece);
    // Area and centroid, taken relative to the reference point, are part of the key, so group
    // members that differ in them do not share an entry.
    const ExtentKey key { r, xPhase(piece), nozzleIndex, microjointed, fixed, detail::roundedInt(area),
        detail::roundedInt(centroid.x() - ref.x()), detail::roundedInt(centroid.y() - ref.y()) };

    // Held during the whole computation, so a second caller with the same key waits and then finds
    // the entry. supportedExtent reaches the part handler's lock through loadCase while this one
    // is held.
    std::lock_guard lock(m_extentMutex);
    if (const auto hit = m_extentCache.find(key); hit != m_extentCache.end()) {
        return hit->second;
    }
    TiltExtent extent;
    // A fixed piece gets a constant rise and no drop. A microjointed piece, or a grid without
    // phases, keeps the default extent.
    if (fixed) {
        extent = TiltExtent { fixedPieceTilt, 0.0 };
    } else if (!microjointed && !hasNoPhases()) {
        const nkgeo::d2::Polygon& representativePolygon = polygon(r);
        const std::size_t samples = representativePolygon.boundarySamples().points.size();
        const auto last = static_cast<std::uint32_t>(samples == 0 ? 0 : samples - 1);
        // Keeps the index within the representative's samples; the key still holds the index as it
        // was passed.
        const std::uint32_t limited = std::min(nozzleIndex, last);
        const auto& outline = representativePolygon.polyline();
        const nkgeo::Box2d& box = representativePolygon.boundingBox();
        forEachPhase(r, [&](std::int32_t slatOffset, std::int32_t tipOffset) {
            const SupportPolygon& support = supportPolygon(r, slatOffset, tipOffset);
            if (support.size() >= 3) {
                const TiltExtent e = supportedExtent(r, limited, support);
                extent.rise = std::max(extent.rise, e.rise);
                extent.drop = std::min(extent.drop, e.drop);
            } else if (outline.size() >= 3 && !isConvexOutline(outline)) {
                // Unsupported and hooked: it may sink by its whole size.
                const double size = std::max(box.upper.x() - box.lower.x(), box.upper.y() - box.lower.y());
                extent.drop = std::min(extent.drop, -size);
            }
        });
    }
    return m_extentCache.emplace(key, extent).first->second;
}

// Tests every 120th boundary sample as nozzle position and stops at the first rise of 3 or more:
// 300 samples mean indices 0, 120 and 240. Microjoints are ignored, so this tells whether the
// piece would tilt without them.
bool TiltAnalysis::mayTilt(std::uint32_t piece) const
{
    if (isFixed(piece)) {
        return fixedPieceTilt > 0;
    }
    const std::size_t samples = polygon(piece).boundarySamples().points.size();
    for (std::size_t i = 0; i < samples; i += 120) {
        if (std::abs(tiltExtent(piece, static_cast<std::uint32_t>(i), true).rise) >= 3.0) {
            return true;
        }
    }
    return false;
}

bool TiltAnalysis::mayTiltAt(std::uint32_t piece, std::uint32_t nozzleIndex) const
{
    if (isFixed(piece)) {
        return fixedPieceTilt > 0;
    }
    return std::abs(tiltExtent(piece, nozzleIndex, true).rise) >= 3.0;
}

// Touching the outline always fails. Otherwise the required distance grows with the rise at this
// nozzle position, and loose pieces get clearanceMargin on top.
bool TiltAnalysis::isPathClear(
    const nkgeo::d2::Path& path, std::uint32_t piece, std::uint32_t nozzleIndex, double extra, bool lineCheck) const
{
    const nkgeo::d2::Polygon& p = polygon(piece);
    if (nkgeo::d2::touches(path, p, 0.0001)) {
        return false;
    }
    const double rise = tiltExtent(piece, nozzleIndex, false).rise;
    const double margin = !isFixed(piece) && !hasMicrojoints(piece) ? clearanceMargin : 0.0;
    const double d = extra + (margin + safety(rise));
    if (!nkgeo::d2::isNear(path, p, d, 0.0001)) {
        return true;
    }
    // With lineCheck a near path gets a second, finer test, which can still accept it.
    if (!lineCheck) {
        return false;
    }
    for (const nkgeo::Point2d& q : p.polyline()) {
        for (const nkgeo::d2::Segment& s : path) {
            if (!s.isLine()) {
                continue;
            }
            // A positive product means the outline point lies ahead of the segment's start. For a
            // segment from (0, 0) to (10, 0), the point (-1, 0) is passed over and (4, 1) is
            // measured.
            if (nkgeo::dot(q - s.from, s.to - s.from) > 0 && nkgeo::d2::isNear(q, s, d)) {
                return false;
            }
        }
    }
    return true;
}

// Assumes the piece lies flat: the safety distance is taken for a rise of 0, so no nozzle position
// is needed.
bool TiltAnalysis::isPolygonClear(const nkgeo::d2::Path& path, std::uint32_t piece, double extra) const
{
    const nkgeo::d2::Polygon& p = polygon(piece);
    if (nkgeo::d2::touches(path, p, 0.0001)) {
        return false;
    }
    const double margin = !isFixed(piece) && !hasMicrojoints(piece) ? clearanceMargin : 0.0;
    return !nkgeo::d2::isNear(path, p, margin + safety(0.0) + extra, 0.0001);
}

// Checks just the stretch of outline between two boundary samples, with indices limited to the
// last one. Without samples there is nothing to hit and the path counts as clear.
bool TiltAnalysis::isSubPathClear(
    const nkgeo::d2::Path& path, std::uint32_t piece, std::uint32_t from, std::uint32_t to, double extra) const
{
    const nkgeo::d2::Polygon& p = polygon(piece);
    const std::size_t samples = p.boundarySamples().points.size();
    if (samples == 0) {
        return true;
    }
    const auto last = static_cast<std::uint32_t>(samples - 1);
    const nkgeo::d2::Path& sub = p.subPath(d1Index(std::min(from, last)), d1Index(std::min(to, last)));
    const double d = safety(0.0) + extra;
    for (const nkgeo::d2::Segment& a : path) {
        for (const nkgeo::d2::Segment& b : sub) {
            if (nkgeo::d2::isNear(a, b, d, 0.0001)) {
                return false;
            }
        }
    }
    return true;
}

// Uses the rise of b alone, so swapping the pieces can change the answer. Box gaps never exceed
// the true distance: true means the pieces are apart, while false may also be returned for pieces
// that are.
bool TiltAnalysis::arePiecesApart(std::uint32_t a, std::uint32_t b, std::uint32_t nozzleIndex, double d, double e) const
{
    const double gap = safety(tiltExtent(b, nozzleIndex, false).rise) + clearanceMargin + (e + d);
    const nkgeo::Box2d& ba = polygon(a).boundingBox();
    const nkgeo::Box2d& bb = polygon(b).boundingBox();
    return bb.lower.x() - ba.upper.x() >= gap || ba.lower.x() - bb.upper.x() >= gap
        || bb.lower.y() - ba.upper.y() >= gap || ba.lower.y() - bb.upper.y() >= gap;
}

} // namespace nkcam::laser
