#pragma once
// Placement, boxes and Boolean operations of kit bodies.

#include <nkgeo/box.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/vector.h>

#include <vector>

namespace nkgeo::kit {

// Maps every local point p to origin + p.x * X + p.y * Y + p.z * Z, after making
// X unit and Y unit and perpendicular to it (Z = (0, 0, 1)); Y may mirror the body.
// False when the axes are degenerate; the body is then unchanged.
bool transformInPlane(Body& body, const Point2d& origin, const Vector2d& xAxis, const Vector2d& yAxis);
// Scales x by sx and y by sy about the origin. False on failure, body unchanged.
// Plane faces of normal z stay plane faces looking to the same side, with lines
// as lines and arcs as elliptic arcs (circular where |sx| == |sy|).
bool scaleInPlane(Body& body, double sx, double sy);

// Moves the body from the global frame into the frame at origin with the axes
// xAxis, yAxis (made perpendicular) and their cross product. False when the
// axes are degenerate or the kit fails; the body is then unchanged.
bool placeBody(Body& body, const Point3d& origin, const Vector3d& xAxis, const Vector3d& yAxis);

// The box including the kit's tolerance margins (2e-4 on every side); the
// inverted box for a body without extent.
Box3d looseBox(const Body& body);
// The box of the trimmed faces, edges and vertices, without margins.
Box3d tightBox(const Body& body);

enum class BooleanType { unite, intersect, subtract };
// a becomes a op b; b is consumed. False (a unchanged) when the kit fails. Faces
// of one connected planar region are merged into one face again.
bool booleanOperation(Body& a, Body&& b, BooleanType type);
// The merges of two bodies: the three Booleans, the difference the other way
// round (b less a), the general fuse (every piece of both, split where they
// meet) and the split (a's pieces, split where b meets them).
enum class MergeKind { unite, intersect, subtract, subtractFromOther, fuseKeepingPieces, split };
// a becomes the merge of a and b; b is consumed. False (a unchanged) when the
// kit fails. The Booleans merge faces as booleanOperation does; the general
// fuse and the split keep their pieces' faces apart.
bool mergeBodies(Body& a, Body&& b, MergeKind kind);
// a becomes the union of a and all others, in one operation; the others are
// consumed. False (a unchanged) when the kit fails. Faces merged as above.
bool uniteAll(Body& a, std::vector<Body>&& others);
// a becomes a less every one of the tools, in one operation; the tools are
// consumed. False (a unchanged) when the kit fails. Faces merged as above.
bool subtractAll(Body& a, std::vector<Body>&& tools);

} // namespace nkgeo::kit
