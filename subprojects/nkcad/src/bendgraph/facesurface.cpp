/*
 * Recognises the shape behind a face and offers tests on edge uses, with one fitting tolerance for
 * both recognition and comparison.
 */
#include <nkcad/bendgraph/facesurface.h>

#include <algorithm>
#include <cmath>

namespace nkcad {

nkgeo::d3::SurfaceShape recognizeFaceSurface(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceDescriptor face)
{
    if (!brep.isValid(face)) {
        return std::nullopt;
    }
    return nkgeo::d3::surfaceShape(brep, face, surfaceFitTolerance);
}

nkgeo::d3::SurfaceShape recognizeFaceUseSurface(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse)
{
    return recognizeFaceSurface(brep, nkgeo::d3::Brep::faceOf(faceUse));
}

// Two unrecognised surfaces do not count as the same.
bool isSameSurface(const nkgeo::d3::SurfaceShape& a, const nkgeo::d3::SurfaceShape& b)
{
    if (!a || !b) {
        return false;
    }
    return nkgeo::d3::isSameShape(a, b, surfaceFitTolerance);
}

// The binary search needs m_edges in ascending order. Edges are compared, not uses, so every use
// of a listed edge matches.
bool isEdgeUseInEdgeSet::operator()(nkgeo::d3::EdgeUseDescriptor edgeUse) const
{
    const nkgeo::d3::EdgeDescriptor edge = m_brep->edgeOf(edgeUse);
    const auto found = std::lower_bound(m_edges.begin(), m_edges.end(), edge);
    return found != m_edges.end() && *found == edge;
}

// Edges that are not circular pass, so the test rejects only circles of another radius.
bool matchesCircleRadius::operator()(nkgeo::d3::EdgeUseDescriptor edgeUse) const
{
    const nkgeo::d3::EdgeDescriptor edge = m_brep->edgeOf(edgeUse);
    if (!nkgeo::d3::isCircular(*m_brep, edge)) {
        return true;
    }
    return std::abs(nkgeo::d3::circleRadius(*m_brep, edge) - m_radius) < 1e-6;
}

} // namespace nkcad
