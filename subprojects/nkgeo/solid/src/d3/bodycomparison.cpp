/*
 * Compares two indexed bodies in two ways: strictly, index by index, or within a tolerance with
 * the order of the parts left free. Both start with kit::sameStructure and go on through vertices,
 * edges and faces, stopping at the first difference. The tolerant form pairs parts by
 * std::is_permutation and judges edges and faces by sampled points. Distances must be strictly
 * below the tolerance, so a tolerance of zero matches nothing that is measured.
 */
#include <nkgeo/d3/bodycomparison.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace nkgeo::d3 {
namespace {

// Joins the loops in stored order, and the boundaries between them are not kept.
std::vector<kit::Coedge> faceEdgeUses(const kit::IndexedBody& body, std::uint32_t face)
{
    std::vector<kit::Coedge> uses;
    for (const auto& loop : body.topology().faces[face].loops) {
        uses.insert(uses.end(), loop.coedges.begin(), loop.coedges.end());
    }
    return uses;
}

// Every edge's uses, edge by edge.
std::vector<kit::Coedge> allEdgeUses(const kit::IndexedBody& body)
{
    std::vector<std::vector<kit::Coedge>> perEdge(body.topology().edges.size());
    for (const auto& face : body.topology().faces) {
        for (const auto& loop : face.loops) {
            for (const auto& c : loop.coedges) {
                // Guards the index into perEdge; a use with an edge number beyond the table is
                // left out.
                if (c.edge < perEdge.size()) {
                    perEdge[c.edge].push_back(c);
                }
            }
        }
    }
    std::vector<kit::Coedge> uses;
    for (const auto& list : perEdge) {
        uses.insert(uses.end(), list.begin(), list.end());
    }
    return uses;
}

std::vector<std::uint32_t> indices(std::size_t n)
{
    std::vector<std::uint32_t> v(n);
    std::iota(v.begin(), v.end(), 0u);
    return v;
}

// Left squared so that callers can compare with tol * tol and need no root.
double squaredDistance(const Point3d& p, const Point3d& q)
{
    const Vector3d d = p - q;
    return d.x() * d.x() + d.y() * d.y() + d.z() * d.z();
}

} // namespace

bool verticesCoincide(
    const kit::IndexedBody& a, std::uint32_t va, const kit::IndexedBody& b, std::uint32_t vb, double tol)
{
    return squaredDistance(kit::vertexPoint(a, va), kit::vertexPoint(b, vb)) < tol * tol;
}

bool edgeUsesCoincide(
    const kit::IndexedBody& a, const kit::Coedge& ua, const kit::IndexedBody& b, const kit::Coedge& ub, double tol)
{
    // Takes 32 samples, f going from 0 to 31/32. A forward use gives t from 0 upward, a reversed
    // one from 1 down to 1/32.
    for (int i = 0; i < 32; ++i) {
        const double f = i / 32.0;
        const double t = ua.forward ? f : 1.0 - f;
        // Written as a negated comparison so that a distance that is not a number counts as a
        // mismatch.
        if (!(squaredDistance(kit::edgePoint(a, ua.edge, t), kit::edgePoint(b, ub.edge, t)) < tol * tol)) {
            return false;
        }
    }
    return true;
}

bool edgesMatch(const kit::IndexedBody& a, std::uint32_t ea, const kit::IndexedBody& b, std::uint32_t eb)
{
    return kit::edgeCurvesEqual(a, ea, b, eb);
}

// Compares the uses position by position, so both faces must list the same curves in the same
// order and direction.
bool facesMatch(const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb)
{
    const auto ua = faceEdgeUses(a, fa), ub = faceEdgeUses(b, fb);
    if (ua.size() != ub.size()) {
        return false;
    }
    for (std::size_t j = 0; j < ua.size(); ++j) {
        if (ua[j].forward != ub[j].forward || !kit::edgeCurvesEqual(a, ua[j].edge, b, ub[j].edge)) {
            return false;
        }
    }
    return true;
}

// Here the order of the uses is free, but each needs its own partner and the counts must agree.
bool faceEdgeUsesCoincide(
    const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb, double tol)
{
    const auto ua = faceEdgeUses(a, fa), ub = faceEdgeUses(b, fb);
    return std::is_permutation(ua.begin(), ua.end(), ub.begin(), ub.end(),
        [&](const kit::Coedge& x, const kit::Coedge& y) { return edgeUsesCoincide(a, x, b, y, tol); });
}

// Goes from cheap to costly: first the corners of the parameter boxes, then surface points on a
// grid, then the edge uses.
bool facesCoincide(const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb, double tol)
{
    const Box2d da = kit::faceParameterBox(a, fa), db = kit::faceParameterBox(b, fb);
    const auto close = [tol](const Point2d& p, const Point2d& q) {
        const Vector2d d = p - q;
        return d.x() * d.x() + d.y() * d.y() < tol * tol;
    };
    if (!close(da.lower, db.lower) || !close(da.upper, db.upper)) {
        return false;
    }
    // The boxes may differ by less than tol, so the grid covers only their common part, where both
    // surfaces have parameters.
    const double u0 = std::max(da.lower.x(), db.lower.x()), u1 = std::min(da.upper.x(), db.upper.x());
    const double v0 = std::max(da.lower.y(), db.lower.y()), v1 = std::min(da.upper.y(), db.upper.y());
    // When the common part has no area the grid is skipped and the edge uses decide.
    if (u1 - u0 > 0.0 && v1 - v0 > 0.0) {
        const double area = (u1 - u0) * (v1 - v0);
        // The step is tol unless that would give more than about 1024 points. For an 8 by 8 box
        // and tol 0.01 the quotient is 640000, so the step becomes the root of 64/1024, 0.25,
        // which makes 32 by 32 points.
        const double step = area / (tol * tol) > 1024.0 ? std::sqrt(area / 1024.0) : tol;
        for (double u = u0; u < u1; u += step) {
            for (double v = v0; v < v1; v += step) {
                if (!(squaredDistance(kit::facePoint(a, fa, u, v), kit::facePoint(b, fb, u, v)) < tol * tol)) {
                    return false;
                }
            }
        }
    }
    return faceEdgeUsesCoincide(a, fa, b, fb, tol);
}

// Index i in one body is compared with index i in the other. The loops take their counts from a
// alone and rely on sameStructure having passed.
bool bodiesEqual(const kit::IndexedBody& a, const kit::IndexedBody& b)
{
    if (!kit::sameStructure(a, b)) {
        return false;
    }
    const auto& ta = a.topology();
    for (std::uint32_t v = 0; v < ta.vertexCount; ++v) {
        const Point3d p = kit::vertexPoint(a, v), q = kit::vertexPoint(b, v);
        const double largest = std::max({ std::abs(p.x()), std::abs(p.y()), std::abs(p.z()) });
        const double sum = std::abs(p.x() - q.x()) + std::abs(p.y() - q.y()) + std::abs(p.z() - q.z());
        // The bound grows with the coordinates: a largest value of 999 allows a sum of 1e-9. The
        // added 1 keeps it from shrinking to zero near the origin.
        if (!(sum < (largest + 1.0) * 1e-12)) {
            return false;
        }
    }
    for (std::uint32_t e = 0; e < ta.edges.size(); ++e) {
        if (!edgesMatch(a, e, b, e)) {
            return false;
        }
    }
    for (std::uint32_t f = 0; f < ta.faces.size(); ++f) {
        if (!facesMatch(a, f, b, f)) {
            return false;
        }
    }
    return true;
}

bool bodiesEqual(const kit::IndexedBody& a, const kit::IndexedBody& b, double tol)
{
    if (!kit::sameStructure(a, b)) {
        return false;
    }
    const auto va = indices(a.topology().vertexCount), vb = indices(b.topology().vertexCount);
    // Numbering may differ between the bodies, so any vertex of b can be the partner, but each is
    // used once.
    if (!std::is_permutation(va.begin(), va.end(), vb.begin(), vb.end(),
            [&](std::uint32_t x, std::uint32_t y) { return verticesCoincide(a, x, b, y, tol); })) {
        return false;
    }
    // Compares uses instead of edges, so an edge shared by two faces has to find two partners.
    const auto ea = allEdgeUses(a), eb = allEdgeUses(b);
    if (!std::is_permutation(ea.begin(), ea.end(), eb.begin(), eb.end(),
            [&](const kit::Coedge& x, const kit::Coedge& y) { return edgeUsesCoincide(a, x, b, y, tol); })) {
        return false;
    }
    // Faces come last because facesCoincide samples both surface and edges for each pair tried.
    const auto fa = indices(a.topology().faces.size()), fb = indices(b.topology().faces.size());
    return std::is_permutation(fa.begin(), fa.end(), fb.begin(), fb.end(),
        [&](std::uint32_t x, std::uint32_t y) { return facesCoincide(a, x, b, y, tol); });
}

} // namespace nkgeo::d3
