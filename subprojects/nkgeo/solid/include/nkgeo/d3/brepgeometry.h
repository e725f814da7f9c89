#pragma once
// Geometric queries of a Brep: surface and curve evaluation at normalised
// parameters, the classification of faces and edges, and body comparison.

#include <nkgeo/d3/brep.h>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace nkgeo::d3 {

// The value of a point the kit could not compute, in all three components.
inline constexpr double undefinedValue = 1.23456e-61;

struct IntersectionPoints {
    Point3d first;
    Point3d second;
    std::uint8_t found = 0;
};

// Points x of the plane satisfy normal . x + offset = 0.
struct PlaneShape {
    Vector3d normal;
    double offset = 0.0;
};

struct CylinderShape {
    // A point on the axis, and that point plus the unit axis direction.
    Point3d center;
    Point3d axisPoint;
    double squaredRadius = 0.0;
};

using SurfaceShape = std::optional<std::variant<PlaneShape, CylinderShape>>;

// The results the shared data computes once. Each waits for its computation,
// rethrows what it threw, and throws std::future_error (no_state) when the
// shared data holds no such result.
const PolyBrep& polyBrep(const Brep& brep);
double area(const Brep& brep);
double volume(const Brep& brep);
const Point3d& centroid(const Brep& brep);
Box3d boundingBox(const Brep& brep);
Box3d tightBoundingBox(const Brep& brep);
// The body has faces and a bounding box with finite corners in order: no
// coordinate of it is infinite or not a number. The kit's algorithms are not
// made for other geometry.
bool hasFiniteExtent(const Brep& brep);
// The summed areas of the mesh triangles of the face; 0 for a face without any.
double polyFaceArea(const Brep& brep, FaceDescriptor f);
double polyVolume(const Brep& brep);

// The kit body's tolerance (the system's tolerance scalar, not the kit's per-vertex ones).
double tolerance(const Brep& brep);
bool isPlanar(const Brep& brep, FaceDescriptor f);
double faceArea(const Brep& brep, FaceDescriptor f);
// Surface point and surface normal at normalised (u, v) over the face's parameter domain.
Point3d facePoint(const Brep& brep, FaceDescriptor f, double u, double v);
Vector3d faceNormal(const Brep& brep, FaceDescriptor f, double u, double v);
// The normal of a face use: the surface normal for the front use, negated for the back one.
Vector3d faceNormal(const Brep& brep, FaceUseDescriptor fu, double u, double v);
// d/du and d/dv of the surface (its own parameters) at normalised (u, v).
std::pair<Vector3d, Vector3d> faceDerivatives(const Brep& brep, FaceDescriptor f, double u, double v);
// The nearest surface point within the face's parameter domain, and the surface
// normal there (a plane's own, which needs no search); the undefined value
// (points) or the zero vector (normals) when the search fails.
Point3d closestFacePoint(const Brep& brep, FaceDescriptor f, const Point3d& p);
Vector3d faceNormalAtClosestPoint(const Brep& brep, FaceDescriptor f, const Point3d& p);
// A plane or a cylinder recognised from points sampled on the surface within
// the distance d; nothing for other surfaces and degenerate parametrisations.
SurfaceShape surfaceShape(const Brep& brep, FaceDescriptor f, double d);
// A point where the two faces meet, on each of them.
IntersectionPoints intersectFaces(const Brep& brep, FaceDescriptor i, FaceDescriptor j);
// Whether face i, offset by the distance between the two parallel faces onto
// face j's plane, covers face j in one piece bounded by exactly four edges
// (two overlapping rectangles, say). Where face i's surface has no offset,
// whether the two faces meet at all.
bool overlapsAfterOffset(const Brep& brep, FaceDescriptor i, FaceDescriptor j);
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
Point3d circleVector(const Brep& brep, EdgeDescriptor e);
inline Point3d circleCenter(const Brep& brep, EdgeDescriptor e)
{
    return circleVector(brep, e);
}
// The nearest point of the edge within its range; the undefined value when the search fails.
Point3d closestEdgePoint(const Brep& brep, EdgeDescriptor e, const Point3d& p);
// A point where the two edges meet, on each of them.
IntersectionPoints intersectEdges(const Brep& brep, EdgeDescriptor a, EdgeDescriptor b);
// The polyline of the edge between normalised t0 and t1 within the chord tolerance.
std::vector<Point3d> tessellateEdge(const Brep& brep, EdgeDescriptor e, double t0, double t1, double tolerance);

bool isEqual(const Brep& a, const Brep& b);
bool isEqual(const Brep& a, const Brep& b, double distance);

// a + s (b - a) with s = ((p - a) . (b - a)) / |b - a|^2; a and b must differ.
Point3d projectPointOntoLine(const Point3d& p, const Point3d& a, const Point3d& b);
bool areCollinear(const Point3d& p1, const Point3d& p2, const Point3d& p3, double d);
// Same kind of shape with matching defining data within d; both must hold a value.
bool isSameShape(const SurfaceShape& s1, const SurfaceShape& s2, double d);

} // namespace nkgeo::d3
