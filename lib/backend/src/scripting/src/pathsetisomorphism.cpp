/*
 * Decides whether two lists of paths can be paired off one to one by shape. For each candidate
 * pair, one path is put through the eight symmetries, both are moved to the origin by their boxes,
 * and sampled points of each are measured against the segments of the other. Only the drawn points
 * count, so neither the starting segment nor the drawing direction matters.
 */
#include "pathsetisomorphism.h"

#include <nkgeo/d2/segmentnear.h>

#include <array>
#include <cmath>

namespace kelo {

namespace {

using nkgeo::Box2d;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

// Row-major (a, b; c, d): identity, quarter, half and three-quarter turns, then the four mirrors.
constexpr std::array<std::array<double, 4>, 8> symmetries { {
    { 1, 0, 0, 1 },
    { 0, -1, 1, 0 },
    { -1, 0, 0, -1 },
    { 0, 1, -1, 0 },
    { 1, 0, 0, -1 },
    { -1, 0, 0, 1 },
    { 0, 1, 1, 0 },
    { 0, -1, -1, 0 },
} };

Point2d apply(const std::array<double, 4>& m, const Point2d& p)
{
    return Point2d { m[0] * p.x() + m[1] * p.y(), m[2] * p.x() + m[3] * p.y() };
}

Path mapped(const Path& path, const std::array<double, 4>& m)
{
    // A negative determinant means a mirror, which reverses the sense of every arc: (1, 0; 0, -1)
    // gives -1, so a counterclockwise arc must become clockwise to keep its bulge on the right
    // side.
    const bool mirror = m[0] * m[3] - m[1] * m[2] < 0;
    Path result;
    result.reserve(path.size());
    for (const auto& s : path) {
        Segment t = s;
        t.from = apply(m, s.from);
        t.to = apply(m, s.to);
        if (s.isArc()) {
            t.center = apply(m, s.center);
            if (mirror) {
                t.type = s.type == Segment::Type::arcCcw ? Segment::Type::arcCw : Segment::Type::arcCcw;
            }
        }
        result.push_back(t);
    }
    return result;
}

Box2d boxOf(const Path& path)
{
    Box2d box;
    for (const auto& s : path) {
        nkgeo::extend(box, s.boundingBox());
    }
    return box;
}

// The path moved so that the lower left corner of its box lies at the origin.
Path atOrigin(const Path& path, const Box2d& box)
{
    const Vector2d shift { -box.lower.x(), -box.lower.y() };
    Path result = path;
    for (auto& s : result) {
        s.from += shift;
        s.to += shift;
        if (s.isArc()) {
            s.center += shift;
        }
    }
    return result;
}

// One-sided test: every sampled point of `a` must lie near some segment of `b`, while parts of `b`
// far from `a` go unnoticed. An empty `a` passes.
bool pointsNear(const Path& a, const Path& b, double tol)
{
    const auto nearSome = [&](const Point2d& p) {
        for (const auto& s : b) {
            if (nkgeo::d2::isNear(p, s, tol)) {
                return true;
            }
        }
        return false;
    };
    for (const auto& s : a) {
        for (const auto& p : s.discretize()) {
            if (!nearSome(p)) {
                return false;
            }
        }
        // The end point is tested separately, so it counts whether or not the sampling includes
        // it.
        if (!nearSome(s.to)) {
            return false;
        }
    }
    return true;
}

bool fits(const Path& p, const Path& q, double tol)
{
    const Box2d qBox = boxOf(q);
    const Path qn = atOrigin(q, qBox);
    for (const auto& m : symmetries) {
        const Path pm = mapped(p, m);
        // The box is taken after the mapping, since a quarter turn makes a 4 by 2 box 2 by 4 and
        // moves its lower left corner.
        const Box2d pBox = boxOf(pm);
        // Shapes whose boxes differ by more than the tolerance in either direction cannot fit;
        // this saves the point tests and never changes a result.
        const double dw = (pBox.upper.x() - pBox.lower.x()) - (qBox.upper.x() - qBox.lower.x());
        const double dh = (pBox.upper.y() - pBox.lower.y()) - (qBox.upper.y() - qBox.lower.y());
        // Two opposite sides may each be off by `tol`, hence the factor 2: with a `tol` of 0.1,
        // widths of 10 and 10.15 go on to the point tests, 10 and 10.3 do not.
        if (std::abs(dw) > 2 * tol || std::abs(dh) > 2 * tol) {
            continue;
        }
        const Path pn = atOrigin(pm, pBox);
        // Both directions are needed, as a path that covers just part of the other would pass one
        // of them.
        if (pointsNear(pn, qn, tol) && pointsNear(qn, pn, tol)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isomorphicPathSets(const std::vector<Path>& lhs, const std::vector<Path>& rhs, double tol)
{
    if (lhs.size() != rhs.size()) {
        return false;
    }
    // Each path of `rhs` is used at most once, so two equal paths in `lhs` need two partners. With
    // equal sizes, pairing all of `lhs` leaves nothing over in `rhs`; two empty lists match.
    std::vector<bool> taken(rhs.size(), false);
    for (const auto& p : lhs) {
        bool found = false;
        for (std::size_t k = 0; k < rhs.size() && !found; ++k) {
            if (!taken[k] && fits(p, rhs[k], tol)) {
                taken[k] = true;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

} // namespace kelo
