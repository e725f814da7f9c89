/*
 * Compares two areas face by face, with the faces allowed to come in any order. A shared routine
 * indexes both bodies and looks for a pairing under a face test given by the caller. The exact
 * test wants equal surfaces and the same edge uses in the same order, while the tolerant one looks
 * at sampled edge points alone and lets the edges pair up in any order.
 */
#include <nkgeo/d2/areaequality.h>
#include <nkgeo/kit/indexedbody.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace nkgeo::d2 {
namespace {

std::vector<kit::Coedge> edgeUses(const kit::Face& face)
{
    // The loops are joined into one list, so the boundaries between them are not seen by the
    // comparisons.
    std::vector<kit::Coedge> uses;
    for (const auto& loop : face.loops) {
        uses.insert(uses.end(), loop.coedges.begin(), loop.coedges.end());
    }
    return uses;
}

// Both areas without faces count as equal; otherwise the faces must pair up.
template <class FaceEqual> bool equalAreas(const Area& a, const Area& b, FaceEqual&& faceEqual)
{
    if (!a.body() || !b.body()) {
        // With one body missing, the other may still exist without faces, and the two then count
        // as equal.
        const kit::Body* other = a.body() ? a.body() : b.body();
        return other == nullptr || kit::faceCount(*other) == 0;
    }
    const kit::IndexedBody ia(*a.body()), ib(*b.body());
    std::vector<std::uint32_t> fa(ia.topology().faces.size()), fb(ib.topology().faces.size());
    for (std::uint32_t i = 0; i < fa.size(); ++i) {
        fa[i] = i;
    }
    for (std::uint32_t i = 0; i < fb.size(); ++i) {
        fb[i] = i;
    }
    // Checked before the pairing, so that the face tests, which read edge geometry, are not run
    // for nothing.
    if (fa.size() != fb.size()) {
        return false;
    }
    return std::is_permutation(fa.begin(), fa.end(), fb.begin(), fb.end(),
        [&](std::uint32_t x, std::uint32_t y) { return faceEqual(ia, x, ib, y); });
}

bool facesExactlyEqual(const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb)
{
    if (!kit::faceSurfacesEqual(a, fa, b, fb)) {
        return false;
    }
    const auto ua = edgeUses(a.topology().faces[fa]), ub = edgeUses(b.topology().faces[fb]);
    if (ua.size() != ub.size()) {
        return false;
    }
    // Uses are compared position by position: the same loop listed from another starting edge
    // counts as different.
    for (std::size_t i = 0; i < ua.size(); ++i) {
        if (ua[i].forward != ub[i].forward || !kit::edgeCurvesEqual(a, ua[i].edge, b, ub[i].edge)) {
            return false;
        }
    }
    return true;
}

bool edgeUsesMatch(
    const kit::IndexedBody& a, const kit::Coedge& ua, const kit::IndexedBody& b, const kit::Coedge& ub, double tol)
{
    // Both edges are walked in the direction of the first use; the second use's
    // direction is not read (kept as the system has always compared).
    for (int i = 0; i < 32; ++i) {
        // Samples run from 0 to 31/32 of the way; for a backward first use the parameter goes from
        // 1 down to 1/32.
        const double t = i / 32.0;
        const double s = ua.forward ? t : 1.0 - t;
        const Vector3d d = kit::edgePoint(a, ua.edge, s) - kit::edgePoint(b, ub.edge, s);
        // Squared lengths spare the root: a tolerance of 1e-3 asks for less than 1e-6. The negated
        // test also rejects NaN, and a distance of exactly the tolerance fails.
        if (!(d.x() * d.x() + d.y() * d.y() + d.z() * d.z() < tol * tol)) {
            return false;
        }
    }
    return true;
}

bool facesEqualWithin(
    const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb, double tol)
{
    const auto ua = edgeUses(a.topology().faces[fa]), ub = edgeUses(b.topology().faces[fb]);
    if (ua.size() != ub.size()) {
        return false;
    }
    // The surfaces are not read here, so faces match on their boundary edges alone.
    return std::is_permutation(ua.begin(), ua.end(), ub.begin(), ub.end(),
        [&](const kit::Coedge& x, const kit::Coedge& y) { return edgeUsesMatch(a, x, b, y, tol); });
}

} // namespace

bool isEqual(const Area& a, const Area& b)
{
    return equalAreas(a, b, facesExactlyEqual);
}

bool isEqual(const Area& a, const Area& b, double tol)
{
    return equalAreas(
        a, b, [tol](const kit::IndexedBody& x, std::uint32_t fx, const kit::IndexedBody& y, std::uint32_t fy) {
            return facesEqualWithin(x, fx, y, fy, tol);
        });
}

} // namespace nkgeo::d2
