#pragma once
// Geometric queries of a Brep: surface and curve evaluation at normalised
// parameters, the classification of faces and edges, and body comparison.

#include <nkgeo/d3/brep.h>

#include <vector>

namespace nkgeo::d3 {

// The kit body's tolerance (the system's tolerance scalar, not the kit's per-vertex ones).
double tolerance(const Brep& brep);
bool isPlanar(const Brep& brep, FaceDescriptor f);
// Surface point and surface normal at normalised (u, v) over the face's parameter domain.
Point3d facePoint(const Brep& brep, FaceDescriptor f, double u, double v);
Vector3d faceNormal(const Brep& brep, FaceDescriptor f, double u, double v);
// The normal of a face use: the surface normal for the front use, negated for the back one.
Vector3d faceNormal(const Brep& brep, FaceUseDescriptor fu, double u, double v);
// In normalised coordinates: the domain and the kit's face box are one here, so ((0, 0), (1, 1)).
Box2d faceParameterBox(const Brep& brep, FaceDescriptor f);
// False for a face that is not planar; points on the plane are in front of both sides.
bool isPointInFront(const Brep& brep, FaceUseDescriptor fu, const Point3d& p);

Point3d edgePoint(const Brep& brep, EdgeDescriptor e, double t);
Vector3d edgeTangent(const Brep& brep, EdgeDescriptor e, double t);
double edgeLength(const Brep& brep, EdgeDescriptor e);
bool isLinear(const Brep& brep, EdgeDescriptor e);
bool isCircular(const Brep& brep, EdgeDescriptor e);
double circleRadius(const Brep& brep, EdgeDescriptor e);
Point3d circleCenter(const Brep& brep, EdgeDescriptor e);
// The polyline of the edge between normalised t0 and t1 within the chord tolerance.
std::vector<Point3d> tessellateEdge(const Brep& brep, EdgeDescriptor e, double t0, double t1, double tolerance);

bool isEqual(const Brep& a, const Brep& b);
bool isEqual(const Brep& a, const Brep& b, double distance);

// a + s (b - a) with s = ((p - a) . (b - a)) / |b - a|^2; a and b must differ.
Point3d projectPointOntoLine(const Point3d& p, const Point3d& a, const Point3d& b);
bool areCollinear(const Point3d& p1, const Point3d& p2, const Point3d& p3, double d);

} // namespace nkgeo::d3
