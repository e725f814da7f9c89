#pragma once
// Geometric sameness of two bodies: exactly, element by element in the kit's
// order, and within a distance tolerance, in any order.

#include <nkgeo/kit/indexedbody.h>

namespace nkgeo::d3 {

bool bodiesEqual(const kit::IndexedBody& a, const kit::IndexedBody& b);
bool bodiesEqual(const kit::IndexedBody& a, const kit::IndexedBody& b, double tol);

bool verticesCoincide(
    const kit::IndexedBody& a, std::uint32_t va, const kit::IndexedBody& b, std::uint32_t vb, double tol);
// The edges run together: 32 points at equal parameter steps, walked in the
// direction of use a (the direction of use b is not read).
bool edgeUsesCoincide(
    const kit::IndexedBody& a, const kit::Coedge& ua, const kit::IndexedBody& b, const kit::Coedge& ub, double tol);
bool facesMatch(const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb);
bool edgesMatch(const kit::IndexedBody& a, std::uint32_t ea, const kit::IndexedBody& b, std::uint32_t eb);
bool facesCoincide(
    const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb, double tol);
bool faceEdgeUsesCoincide(
    const kit::IndexedBody& a, std::uint32_t fa, const kit::IndexedBody& b, std::uint32_t fb, double tol);

} // namespace nkgeo::d3
