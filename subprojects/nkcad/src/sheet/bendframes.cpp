/*
 * Builds the local frames that describe a bend and derives from them its signed angle and radius,
 * as well as the height range of a protrusion. A frame that bendAxis builds at a border has y
 * along the bend line, x across it and z along the surface normal. The angle comes from comparing
 * the frame at the edge's target with the half-turned frame at its source. Protrusion heights come
 * from mapping mesh boxes through the inverse of the anchor's frame.
 */
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendedgesplitting.h>
#include <nkcad/sheet/bendframes.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>
#include <nkgeo/d3/polybrep.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace nkcad {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;

// The axes become the columns, so the matrix turns local directions into world ones. They have to
// be perpendicular unit vectors, which is not checked here; invertedFrame depends on it.
Frame makeFrame(const Point3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z)
{
    Frame frame;
    frame.origin = origin.toVector();
    for (std::size_t r = 0; r < 3; ++r) {
        frame.rotationMatrix(r, 0) = x[r];
        frame.rotationMatrix(r, 1) = y[r];
        frame.rotationMatrix(r, 2) = z[r];
    }
    return frame;
}

Point3d frameOrigin(const Frame& frame)
{
    return Point3d::fromVector(frame.origin);
}

namespace {

Vector3d column(const Frame& frame, std::size_t c)
{
    return Vector3d(frame.rotationMatrix(0, c), frame.rotationMatrix(1, c), frame.rotationMatrix(2, c));
}

// A zero vector comes back unchanged instead of being divided by zero, so the result can have
// length 0.
Vector3d unit(const Vector3d& v)
{
    const double n = nkgeo::norm(v);
    return n > 0 ? v / n : v;
}

// Compares positions along the direction from a to b. With a at 0 and b at 10, a point at -3 gives
// a, one at 12 gives b and one at 4 projects to 4. Coinciding ends give a.
Point3d closestPointOnSegment(const Point3d& p, const Point3d& a, const Point3d& b)
{
    const Vector3d d = b - a;
    if (dot(a.toVector(), d) > dot(p.toVector(), d)) {
        return a;
    }
    if (dot(p.toVector(), d) > dot(b.toVector(), d)) {
        return b;
    }
    return nkgeo::squaredNorm(d) > 0 ? nkgeo::d3::projectPointOntoLine(p, a, b) : a;
}

// Unlike closestPointOnSegment, the result may lie beyond the ends.
Point3d projectOnto(const Point3d& p, const Point3d& a, const Point3d& b)
{
    return nkgeo::squaredNorm(b - a) > 0 ? nkgeo::d3::projectPointOntoLine(p, a, b) : a;
}

bool contains(const nkstd::vector<EdgeUseDescriptor>& list, EdgeUseDescriptor e)
{
    return std::find(list.begin(), list.end(), e) != list.end();
}

} // namespace

Vector3d frameX(const Frame& frame)
{
    return column(frame, 0);
}

Vector3d frameY(const Frame& frame)
{
    return column(frame, 1);
}

Vector3d frameZ(const Frame& frame)
{
    return column(frame, 2);
}

// The transpose is the inverse only because the axes are orthonormal. With unrotated axes, an
// origin of (1, 2, 3) becomes (-1, -2, -3), which maps the old origin to zero.
Frame invertedFrame(const Frame& frame)
{
    Frame inverse;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            inverse.rotationMatrix(r, c) = frame.rotationMatrix(c, r);
        }
    }
    inverse.origin = -(inverse.rotationMatrix * frame.origin);
    return inverse;
}

// Works on the squared cosine, so opposite directions count as parallel and the lengths do not
// matter. The factor is 0.99999 squared, which allows about 0.26 degrees. A zero vector is
// parallel to everything.
bool areParallel(const Vector3d& a, const Vector3d& b)
{
    const double d = dot(a, b);
    return d * d >= 0.9999800001 * dot(b, b) * dot(a, a);
}

Frame faceUseFrame(const Brep& brep, FaceUseDescriptor faceUse)
{
    const auto face = Brep::faceOf(faceUse);
    auto [su, sv] = nkgeo::d3::faceDerivatives(brep, face, 0.5, 0.5);
    // Turning one derivative flips x and, through the cross product, z, while y stays. The frame
    // of a back side use thus remains right-handed.
    if (!Brep::isFrontSide(faceUse)) {
        su = -su;
    }
    const Point3d origin = nkgeo::d3::facePoint(brep, face, 0.5, 0.5);
    const Vector3d x = unit(su);
    // Removing the part along x keeps the axes perpendicular when the derivatives are skewed: (1,
    // 0, 0) and (1, 2, 0) give y = (0, 1, 0).
    const Vector3d y = unit(sv - dot(sv, x) * x);
    return makeFrame(origin, x, y, cross(x, y));
}

// The cases below agree on their outcome: l1 is the border at the vertex, l2 the border across the
// bend, and the normal orients z. The common end builds the frame from these. A vertex with faces
// and no edge gets its plain face frame instead.
Frame bendAxis(nkgraph::Vertex v, const SurfaceGraph& graph, const std::optional<nkgraph::Edge>& edge)
{
    if (!graph.brep() || v >= graph.numVertices()) {
        throw Exception("No frame for a vertex the graph does not have");
    }
    const Brep& brep = *graph.brep();
    const auto& own = graph[v].upwardFaces;
    if (!own.empty() && !edge) {
        return faceUseFrame(brep, own.front());
    }

    nkstd::vector<EdgeUseDescriptor> l1;
    nkstd::vector<EdgeUseDescriptor> l2;
    Vector3d normal;
    double tolerance = 0.0;
    if (!own.empty()) {
        const auto& block = edgeBlock(graph, *edge);
        if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
            throw Exception("No frame at a bend without border edges");
        }
        // The From list need not lie at this vertex, so the face it lies on decides which border
        // is the vertex's own.
        const bool fromIsOwn
            = std::find(own.begin(), own.end(), brep.faceUseOf(block.boundaryEUsFrom.front())) != own.end();
        l1 = fromIsOwn ? block.boundaryEUsFrom : block.boundaryEUsTo;
        l2 = fromIsOwn ? block.boundaryEUsTo : block.boundaryEUsFrom;
        normal = unit(nkgeo::d3::faceNormal(brep, own.front(), 0.5, 0.5));
        tolerance = 0.0001;
    } else {
        const auto incident = incidentEdges(graph, v);
        if (incident.empty()) {
            throw Exception("No frame for a faceless vertex without bends");
        }
        const nkgraph::Edge e = edge ? *edge : incident.front();
        const auto& block = edgeBlock(graph, e);
        if (block.boundaryEUsFrom.empty() || block.boundaryEUsTo.empty()) {
            throw Exception("No frame at a bend without border edges");
        }
        std::optional<FaceUseDescriptor> bendFace;
        // With a single bend the vertex is its free end. The border shared with the other vertex
        // becomes l2, and the remaining one is l1.
        if (incident.size() == 1) {
            const nkgraph::Vertex w = e.source() == v ? e.target() : e.source();
            const auto c = boundaryEUsBetween(brep, vertexFaceUses(graph, w), block.upwardFaces);
            const bool toSide = std::any_of(
                c.begin(), c.end(), [&](EdgeUseDescriptor x) { return contains(block.boundaryEUsTo, x); });
            l1 = toSide ? block.boundaryEUsFrom : block.boundaryEUsTo;
            l2 = toSide ? block.boundaryEUsTo : block.boundaryEUsFrom;
            const FaceUseDescriptor across = brep.faceUseOf(brep.partnerEdgeUse(l1.front()));
            const auto found = std::find(block.upwardFaces.begin(), block.upwardFaces.end(), across);
            if (found != block.upwardFaces.end()) {
                bendFace = *found;
            }
        } else {
            // Edges that compare equal still count as two bends when both have data positions and
            // these differ.
            const auto other = std::find_if(incident.begin(), incident.end(), [&](const nkgraph::Edge& x) {
                return !(x == e
                    && (x.dataPosition() == nullptr || e.dataPosition() == nullptr
                        || x.dataPosition() == e.dataPosition()));
            });
            if (other == incident.end()) {
                throw Exception("No second bend at a faceless vertex");
            }
            const auto c = boundaryEUsBetween(brep, block.upwardFaces, graph[*other].upwardFaces);
            const bool fromSide = std::any_of(
                c.begin(), c.end(), [&](EdgeUseDescriptor x) { return contains(block.boundaryEUsFrom, x); });
            // The shared border was found by uses on this block's own faces. Taking partners puts
            // l1 on the neighbouring bend, just as a border use otherwise lies on the flange.
            l1 = partnerEdgeUses(brep, fromSide ? block.boundaryEUsFrom : block.boundaryEUsTo);
            l2 = partnerEdgeUses(brep, fromSide ? block.boundaryEUsTo : block.boundaryEUsFrom);
            const FaceUseDescriptor on = brep.faceUseOf(l1.front());
            const FaceUseDescriptor across = brep.faceUseOf(brep.partnerEdgeUse(l1.front()));
            const auto found = std::find_if(block.upwardFaces.begin(), block.upwardFaces.end(),
                [&](FaceUseDescriptor f) { return f == on || f == across; });
            if (found != block.upwardFaces.end()) {
                bendFace = *found;
            }
        }
        if (!bendFace) {
            throw Exception("No bend face at the border of a faceless vertex");
        }
        const Point3d p = nkgeo::d3::edgePoint(brep, brep.edgeOf(l1.front()), 0.5);
        normal = nkgeo::d3::faceNormalAtClosestPoint(brep, Brep::faceOf(*bendFace), p);
        if (!Brep::isFrontSide(*bendFace)) {
            normal = -normal;
        }
    }

    Vector3d y = unit(nkgeo::d3::edgeTangent(brep, brep.edgeOf(l1.front()), 0.5));
    // The tangent follows the edge, but y has to follow the edge use, since the direction of x is
    // derived from it.
    if (brep.isReversed(l1.front())) {
        y = -y;
    }
    const auto [a1, b1] = nkgeo::d3::edgeUsesSegment(l1, brep);
    auto [a2, b2] = nkgeo::d3::edgeUsesSegment(l2, brep);
    // Both segments must run the same way, because the overlap tests below compare start with
    // start and end with end.
    if (dot(a1 - b1, a2 - b2) < 0) {
        std::swap(a2, b2);
    }
    Point3d origin;
    // When the borders do not overlap along y, the nearer end of l2 is projected onto the line of
    // l1, and the origin may lie outside l1.
    if (dot(b1 - a2, y) <= tolerance) {
        origin = projectOnto(a2, a1, b1);
    } else if (dot(b2 - a1, y) <= tolerance) {
        origin = projectOnto(b2, a1, b1);
    } else {
        // The origin is the middle of the overlap. For l1 from 0 to 10 and l2 from 4 to 14, p is
        // 4, q is 10 and the origin lies at 7.
        const Point3d p = dot(a1 - a2, y) > 0 ? a1 : closestPointOnSegment(a2, a1, b1);
        const Point3d q = dot(b1 - b2, y) < 0 ? b1 : closestPointOnSegment(b2, a1, b1);
        origin = p + 0.5 * (q - p);
    }
    const Vector3d x = unit(cross(y, normal));
    return makeFrame(origin, x, y, cross(x, y));
}

// A half turn about z: x and y change sign and their cross product does not. Without a vertex the
// edge's source is used.
Frame reversedBendAxis(
    const nkgraph::Edge& edge, const SurfaceGraph& graph, const std::optional<nkgraph::Vertex>& vertex)
{
    const Frame f = bendAxis(vertex.value_or(edge.source()), graph, edge);
    const Vector3d x = -frameX(f);
    const Vector3d y = -frameY(f);
    return makeFrame(frameOrigin(f), x, y, cross(x, y));
}

std::pair<double, double> bendAngleAndRadius(const nkgraph::Edge& edge, const SurfaceGraph& graph)
{
    const Frame c = reversedBendAxis(edge, graph, edge.source());
    const Frame d = bendAxis(edge.target(), graph, edge);
    const Vector3d cz = frameZ(c);
    // Rounding can push the product of two unit vectors slightly past 1, where acos would return
    // NaN.
    const double cosine = std::clamp(dot(frameZ(d), cz), -1.0, 1.0);
    double angle = std::acos(cosine);
    // The arc cosine covers only 0 to pi, so the sign is taken from the side of the source's plane
    // on which the target lies.
    if (dot(cz, frameOrigin(d) - frameOrigin(c)) < 0) {
        angle = -angle;
    }
    const double s = dot(cz, frameX(d)) * angle;
    // A disagreement in sign means a turn of more than half a circle: 90 degrees becomes 270, and
    // -90 becomes -270. With coinciding origins only the sign changes. Values near zero decide
    // nothing.
    if (std::abs(s) > 1e-8 && s < 0) {
        if (nkgeo::squaredNorm(frameOrigin(c) - frameOrigin(d)) < 1e-8) {
            angle = -angle;
        } else {
            angle = angle < 0 ? -2 * std::numbers::pi - angle : 2 * std::numbers::pi - angle;
        }
    }
    const Vector3d delta = frameOrigin(c) - frameOrigin(d);
    const Vector3d cy = frameY(c);
    const double w = dot(cy, delta);
    // The offset along the bend line is removed first, leaving the chord of the arc, which equals
    // 2 r sin(angle / 2). At 90 degrees a chord of 14.14 gives a radius of 10. The radius takes
    // the sign of the angle.
    const double chord = nkgeo::norm(delta - w * cy);
    const double radius = 0.5 * chord / std::sin(angle / 2);
    return { angle, radius };
}

// The order is kept, so the first partner belongs to the first edge use.
nkstd::vector<EdgeUseDescriptor> partnerEdgeUses(const Brep& brep, const nkstd::vector<EdgeUseDescriptor>& edgeUses)
{
    nkstd::vector<EdgeUseDescriptor> partners;
    partners.reserve(edgeUses.size());
    for (const EdgeUseDescriptor e : edgeUses) {
        partners.push_back(brep.partnerEdgeUse(e));
    }
    return partners;
}

// Measures heights along z of the anchor vertex's frame, using the first face of each protrusion
// vertex. Without a brep or triangles the range stays inverted, its first value above its second,
// so callers have to check for that.
std::pair<double, double> protrusionExtent(const Protrusion& protrusion, const SurfaceGraph& graph)
{
    std::pair<double, double> range { std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest() };
    if (!graph.brep()) {
        return range;
    }
    const Frame toLocal = invertedFrame(bendAxis(protrusion.vertex, graph, std::nullopt));
    const auto& mesh = nkgeo::d3::polyBrep(*graph.brep());
    const auto& features = protrusion.protrusionGraph_;
    for (nkgraph::Vertex v = 0; v < features.numVertices(); ++v) {
        const auto& faces = features[v].upwardFaces;
        if (faces.empty()) {
            continue;
        }
        const auto face = Brep::faceOf(faces.front());
        if (mesh.faceTriangles(face).empty()) {
            continue;
        }
        const auto box = mesh.faceTriangleBox(face, toLocal);
        range.first = std::min(range.first, box.lower.z());
        range.second = std::max(range.second, box.upper.z());
    }
    return range;
}

} // namespace nkcad
