#pragma once
// Face and edge queries across bodies: parallel faces and edges, the distance
// of parallel faces, runs and directions of edge uses, rigid placements of a
// face, and the nearest point of a straight edge.
//
// Each body may be placed by its assembly node and the node's ancestors: a null
// node leaves coordinates unchanged, and two equal node pointers mean the
// bodies share one node, so nothing is mapped.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>

#include <cstdint>
#include <vector>

namespace nkgeo::d3 {

// Planar faces whose normals are parallel or opposed within the larger body tolerance.
bool areFacesParallel(
    const Assembly* nodeA, const Brep& a, FaceDescriptor fa, const Assembly* nodeB, const Brep& b, FaceDescriptor fb);
// Straight edges whose tangents are parallel or opposed within the larger body tolerance.
bool areEdgesParallel(
    const Assembly* nodeA, const Brep& a, EdgeDescriptor ea, const Assembly* nodeB, const Brep& b, EdgeDescriptor eb);
// (pB - pA) . nA for parallel faces, else 0.
double distanceBetweenParallelFaces(
    const Assembly* nodeA, const Brep& a, FaceDescriptor fa, const Assembly* nodeB, const Brep& b, FaceDescriptor fb);

// Straight, parallel edges on one line.
bool edgesCollinear(const Brep& brep, EdgeDescriptor a, EdgeDescriptor b);
bool areEdgesCollinear(const Brep& brep, EdgeUseDescriptor a, EdgeUseDescriptor b);
// Parallel planar faces whose uses face each other.
bool areFacingFaceUses(const Brep& brep, FaceUseDescriptor a, FaceUseDescriptor b);
// (start of the first use along the run, end of the last), for a non-empty list.
std::pair<Point3d, Point3d> edgeUsesExtent(const std::vector<EdgeUseDescriptor>& uses, const Brep& brep);
// The same under the name the bend frames' callers use.
inline std::pair<Point3d, Point3d> edgeUsesSegment(const std::vector<EdgeUseDescriptor>& uses, const Brep& brep)
{
    return edgeUsesExtent(uses, brep);
}
// The in-plane direction pointing away from the face across the edge.
Vector3d edgeUseOutwardDirection(const Brep& brep, EdgeUseDescriptor eu, FaceUseDescriptor fu);
// The first edge use of the face uses' loops found among the candidates; -1 for none.
std::int32_t firstBoundaryEdgeUseIn(const Brep& brep, const std::vector<FaceUseDescriptor>& faceUses,
    const std::vector<EdgeUseDescriptor>& first, const std::vector<EdgeUseDescriptor>& second);
// The rotation about the face centre that turns the face normal onto the unit direction d.
CoordinateSystem3d rotateFaceNormalOnto(const Assembly* node, const Brep& brep, FaceDescriptor f, const Vector3d& d);
// Puts face A into the plane of face B with the normals opposed.
CoordinateSystem3d placeFaceAgainstFace(
    const Assembly* nodeA, const Brep& a, FaceDescriptor fa, const Assembly* nodeB, const Brep& b, FaceDescriptor fb);
// (0, 0, 0) for an edge that is not straight.
Point3d closestPointOnLinearEdge(const Assembly* node, const Brep& brep, EdgeDescriptor e, const Point3d& q);

} // namespace nkgeo::d3
