#pragma once
// Planes and cylinders recognised on faces with the CAD layer's fitting
// tolerance, and two edge-use predicates the sheet searches are given.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

namespace nkcad {

// The fitting tolerance of the CAD layer, in model units.
inline constexpr double surfaceFitTolerance = 1.0;

nkgeo::d3::SurfaceShape recognizeFaceSurface(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceDescriptor face);
nkgeo::d3::SurfaceShape recognizeFaceUseSurface(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse);
// Both must hold a shape. Cylinders: squared radii within 1.0 and b's axis
// points on a's axis (so not symmetric); planes: coefficients within 1.0.
bool isSameSurface(const nkgeo::d3::SurfaceShape& a, const nkgeo::d3::SurfaceShape& b);

// The edge of an edge use is one of a list sorted ascending.
class isEdgeUseInEdgeSet {
public:
    isEdgeUseInEdgeSet(const nkgeo::d3::Brep& brep, nkstd::vector<nkgeo::d3::EdgeDescriptor> sortedEdges)
        : m_brep(&brep)
        , m_edges(std::move(sortedEdges))
    {
    }
    bool operator()(nkgeo::d3::EdgeUseDescriptor edgeUse) const;

private:
    const nkgeo::d3::Brep* m_brep;
    nkstd::vector<nkgeo::d3::EdgeDescriptor> m_edges;
};

// A circular edge of the given radius (within 1e-6); every other edge matches.
class matchesCircleRadius {
public:
    matchesCircleRadius(const nkgeo::d3::Brep& brep, double radius)
        : m_brep(&brep)
        , m_radius(radius)
    {
    }
    bool operator()(nkgeo::d3::EdgeUseDescriptor edgeUse) const;

private:
    const nkgeo::d3::Brep* m_brep;
    double m_radius;
};

} // namespace nkcad
