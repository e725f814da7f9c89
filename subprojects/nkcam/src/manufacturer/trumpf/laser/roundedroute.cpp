/*
 * Builds a route of straight pieces and tangent corner connections through the points that remain
 * after repeats are dropped. The end of the last piece is carried from corner to corner.
 */
#include "roundedroute.h"

#include <nkgeo/d2/connectingpath.h>
#include <nkgeo/vector.h>

#include <algorithm>
#include <cmath>

namespace nkcam::manufacturer::trumpf::laser::detail {

namespace {

// Needs two different points, since it divides by their distance; the filter below guarantees
// that.
nkgeo::Point2d towards(const nkgeo::Point2d& from, const nkgeo::Point2d& to, double distance)
{
    const nkgeo::Vector2d v = to - from;
    return from + v * (distance / nkgeo::norm(v));
}

} // namespace

void appendRoundedRoute(const std::vector<nkgeo::Point2d>& points, double cornerLength, nkgeo::d2::Path& out)
{
    std::vector<nkgeo::Point2d> kept;
    for (const nkgeo::Point2d& p : points) {
        // Compared with every kept point, not just the previous one: A, B, C, A ends at C.
        const bool seen = std::any_of(
            kept.begin(), kept.end(), [&](const nkgeo::Point2d& q) { return nkgeo::squaredDistance(p, q) < 1e-8; });
        if (!seen) {
            kept.push_back(p);
        }
    }
    if (kept.empty()) {
        return;
    }
    nkgeo::Point2d current = kept.front();
    for (std::size_t i = 1; i + 1 < kept.size(); ++i) {
        const nkgeo::Point2d& v = kept[i - 1];
        const nkgeo::Point2d& w = kept[i];
        const nkgeo::Point2d& u = kept[i + 1];
        const double vw = std::sqrt(nkgeo::squaredDistance(v, w));
        const double wu = std::sqrt(nkgeo::squaredDistance(w, u));
        // Both sides use the shorter distance: cornerLength 5 with legs of 6 and 20 gives 3.
        const double half = std::min(
            vw < 2.0 * cornerLength ? 0.5 * vw : cornerLength, wu < 2.0 * cornerLength ? 0.5 * wu : cornerLength);
        const nkgeo::Point2d j = towards(w, v, half);
        const nkgeo::Point2d jj = towards(w, u, half);
        // Corners that meet halfway along a leg leave no straight piece between them.
        if (nkgeo::squaredDistance(current, j) >= 1e-8) {
            out.emplace_back(current, j);
        }
        const nkgeo::d2::Path corner
            = nkgeo::d2::tangentConnection(j, nkgeo::normalized(w - v), jj, nkgeo::normalized(u - w), 16.0, 1e-4);
        out.insert(out.end(), corner.begin(), corner.end());
        current = jj;
    }
    // A single point appends nothing.
    if (nkgeo::squaredDistance(current, kept.back()) >= 1e-8) {
        out.emplace_back(current, kept.back());
    }
}

} // namespace nkcam::manufacturer::trumpf::laser::detail
