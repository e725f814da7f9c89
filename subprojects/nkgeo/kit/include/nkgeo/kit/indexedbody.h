#pragma once
// A body with numbered faces, edges and vertices, and the read-only queries on
// them. Built once; afterwards it may be read from any number of threads: every
// query makes its own evaluators and nothing in it changes.

#include <nkgeo/box.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nkgeo::d2 {
class Segment;
}

namespace nkgeo::kit {

inline constexpr std::uint32_t noIndex = 0xFFFFFFFF;

// One use of an edge in a loop: the kit's oriented edge.
struct Coedge {
    std::uint32_t edge = noIndex;
    // The use runs along the edge's curve.
    bool forward = true;
};

// A loop of a face seen from the side its surface normal points to: coedges
// in the kit's walking order, each ending where the next begins.
struct Loop {
    std::vector<Coedge> coedges;
};

struct Face {
    // Outer loop first, then the inner loops in the kit's order.
    std::vector<Loop> loops;
    bool hasSurface = false;
};

struct Edge {
    std::uint32_t startVertex = noIndex;
    // noIndex for a closed edge (start and end are one vertex).
    std::uint32_t endVertex = noIndex;
    bool degenerated = false;
};

struct ShellFace {
    std::uint32_t face = noIndex;
    // The face is reversed in the shell: its surface normal points into the solid.
    bool reversed = false;
};

struct Shell {
    std::vector<ShellFace> faces;
    // The shell bounds a solid (closed and part of one).
    bool bounding = false;
};

struct Solid {
    std::vector<std::uint32_t> shells;
};

struct Topology {
    std::vector<Face> faces;
    std::vector<Edge> edges;
    std::uint32_t vertexCount = 0;
    std::vector<Shell> shells;
    std::vector<Solid> solids;
    // Per vertex: the distinct faces meeting there, in the kit's order.
    std::vector<std::vector<std::uint32_t>> vertexFaces;
};

// The circle test of an edge curve: all zero when the curve is no circle.
struct EdgeCircle {
    Point3d center;
    double radius = 0.0;
    bool isCircle = false;
};

class IndexedBody {
public:
    struct Impl;

    explicit IndexedBody(const Body& body);
    IndexedBody(IndexedBody&&) noexcept;
    IndexedBody& operator=(IndexedBody&&) noexcept;
    ~IndexedBody();

    const Topology& topology() const;
    const Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

Point3d vertexPoint(const IndexedBody& body, std::uint32_t vertex);
// Same numbers of faces, edges and vertices, of loops per face and of coedges per loop.
bool sameStructure(const IndexedBody& a, const IndexedBody& b);

// Edge queries. t is the normalised parameter over the edge's range.
Point3d edgePoint(const IndexedBody& body, std::uint32_t edge, double t);
// First derivative with respect to the curve's own parameter at the normalised
// parameter t, taken from below at a knot.
Vector3d edgeDerivative(const IndexedBody& body, std::uint32_t edge, double t);
// Length of the curve over the edge's range; 0 when the kit cannot tell.
double edgeLength(const IndexedBody& body, std::uint32_t edge);
// Whether the edge's curve is a circle or circular arc, and its centre and radius.
EdgeCircle classifyEdgeCurve(const IndexedBody& body, std::uint32_t edge);
bool isLinearEdge(const IndexedBody& body, std::uint32_t edge, double tol);
// The edge, run the way of its use (along its curve when `forward`), as the
// lines and circular arcs of the plane z = 0 it is made of, appended to
// `segments`: a line, a circle about the z axis (a closed one from its start
// point), a spline of degree 1 (a line between each two knots), or a spline
// that runs on one line or one circle without turning back. False, with `segments`
// unchanged, for any other curve or where it leaves z = 0 by more than `tol`;
// a spline must keep to its line or circle within a thousandth of `tol`.
bool exactPlanarSegments(
    const IndexedBody& body, std::uint32_t edge, bool forward, double tol, std::vector<d2::Segment>& segments);
// Points of the edge between the fractions f0 and f1 of its range within the
// chord tolerance, from the f0 end to the f1 end; segments not longer than
// maxLength when that is finite.
std::vector<Point3d> discretizeEdge(
    const IndexedBody& body, std::uint32_t edge, double f0, double f1, double chordTolerance, double maxLength);
// A B-spline copy of the edge's curve restricted to the edge's range (lines and
// circles included); null only when the kit cannot convert it.
Curve edgeBSplineCurve(const IndexedBody& body, std::uint32_t edge);
// The exact kind and defining data of two edges' curves and ranges are equal.
bool edgeCurvesEqual(const IndexedBody& a, std::uint32_t edgeA, const IndexedBody& b, std::uint32_t edgeB);

// The unit direction that points from the middle of the edge into the face,
// perpendicular to the edge, for the use of the edge that runs along its curve
// when `forward` (else against it); the zero vector where it is undefined.
Vector3d directionIntoFace(const IndexedBody& body, std::uint32_t face, std::uint32_t edge, bool forward);

// Face queries (the surface's own normal, not the face orientation's).
bool isPlanarSurface(const IndexedBody& body, std::uint32_t face, double tol);
// The face's surface is one bilinear B-spline patch: degree 1 and two poles in
// both directions (the form in which a body text may carry a plane).
bool isBilinearPatch(const IndexedBody& body, std::uint32_t face);
// The face's surface is a plane, not only planar within a tolerance: its
// normal is the same at every parameter.
bool isPlaneSurface(const IndexedBody& body, std::uint32_t face);
// The face's parameter box ((u0, v0), (u1, v1)).
Box2d faceParameterBox(const IndexedBody& body, std::uint32_t face);
Point3d facePoint(const IndexedBody& body, std::uint32_t face, double u, double v);
// A curve through the points (thinned within the tolerance), or null when all are equal.
Curve interpolatedCurve(std::vector<Point3d>& points, const std::vector<Vector3d>& tangents, double tolerance);

// Unit surface normal; the zero vector where it is undefined.
Vector3d faceNormal(const IndexedBody& body, std::uint32_t face, double u, double v);
// Area of the trimmed face, integrated to the relative tolerance; 0 when the kit cannot tell.
double faceArea(const IndexedBody& body, std::uint32_t face, double tol);
// First derivatives of the surface with respect to its own u and v at the
// surface parameter (u, v); zero vectors when the kit cannot evaluate them.
std::pair<Vector3d, Vector3d> faceDerivatives(const IndexedBody& body, std::uint32_t face, double u, double v);
// The surface parameter of the point nearest to p on the surface restricted to
// the face's parameter box (its boundary included); none when the search fails.
std::optional<Point2d> closestFaceParameter(const IndexedBody& body, std::uint32_t face, const Point3d& p);
// The point nearest to p on the edge's curve within the edge's range (the ends
// included); none when the search fails.
std::optional<Point3d> closestEdgePoint(const IndexedBody& body, std::uint32_t edge, const Point3d& p, double tol);
// A point where the two trimmed faces (or edges) meet within the tolerance, as
// the point on the first and the point on the second; none when they do not.
std::optional<std::pair<Point3d, Point3d>> intersectFaces(
    const IndexedBody& a, std::uint32_t faceA, const IndexedBody& b, std::uint32_t faceB, double tol);
std::optional<std::pair<Point3d, Point3d>> intersectEdges(
    const IndexedBody& a, std::uint32_t edgeA, const IndexedBody& b, std::uint32_t edgeB, double tol);
// Same surface kind and defining data.
bool faceSurfacesEqual(const IndexedBody& a, std::uint32_t faceA, const IndexedBody& b, std::uint32_t faceB);

} // namespace nkgeo::kit
