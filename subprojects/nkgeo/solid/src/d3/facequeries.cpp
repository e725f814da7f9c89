/*
 * Answers geometric questions about faces and edges and computes the rigid motions that bring one
 * face against another. Planar faces and straight edges are judged by the normal or tangent at the
 * middle of their parameter range, through one shared parallel test. Items under different
 * assembly nodes are mapped to global coordinates first, while items under the same node are
 * compared in local ones. placeFaceAgainstFace takes its rotation from rotateFaceNormalOnto and
 * adds a shift.
 */
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d3 {
namespace {

double dot(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

Vector3d crossed(const Vector3d& a, const Vector3d& b)
{
    return Vector3d { a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x() };
}

Vector3d mapped(const Assembly* node, const Vector3d& v)
{
    return toGlobalVector(v, node);
}
Point3d mapped(const Assembly* node, const Point3d& p)
{
    return toGlobalPoint(p, node);
}

// Tests |cos| >= 1 - tol in squared form, so neither vector needs unit length and opposite
// directions count as parallel. With tol = 0.01, d² must reach 0.9801 of the product of the
// squared lengths.
bool parallel(Vector3d a, Vector3d b, const Assembly* nodeA, const Assembly* nodeB, double tol)
{
    if (nodeA != nodeB) {
        a = mapped(nodeA, a);
        b = mapped(nodeB, b);
    }
    const double d = dot(a, b);
    return d * d >= dot(a, a) * dot(b, b) * (1.0 - tol) * (1.0 - tol);
}

// A use flagged as reversed starts at curve parameter 1 and ends at 0; useEnd mirrors this, and
// the two must stay in step.
Point3d useStart(const Brep& brep, EdgeUseDescriptor eu)
{
    return edgePoint(brep, brep.edgeOf(eu), brep.isReversed(eu) ? 1.0 : 0.0);
}

Point3d useEnd(const Brep& brep, EdgeUseDescriptor eu)
{
    return edgePoint(brep, brep.edgeOf(eu), brep.isReversed(eu) ? 0.0 : 1.0);
}

} // namespace

bool areFacesParallel(
    const Assembly* nodeA, const Brep& a, FaceDescriptor fa, const Assembly* nodeB, const Brep& b, FaceDescriptor fb)
{
    if (!kit::isPlanarSurface(a.topology().indexed(), fa.value(), 1e-12)
        || !kit::isPlanarSurface(b.topology().indexed(), fb.value(), 1e-12)) {
        return false;
    }
    return parallel(
        faceNormal(a, fa, 0.5, 0.5), faceNormal(b, fb, 0.5, 0.5), nodeA, nodeB, std::max(tolerance(a), tolerance(b)));
}

bool areEdgesParallel(
    const Assembly* nodeA, const Brep& a, EdgeDescriptor ea, const Assembly* nodeB, const Brep& b, EdgeDescriptor eb)
{
    if (!isLinear(a, ea) || !isLinear(b, eb)) {
        return false;
    }
    return parallel(
        edgeTangent(a, ea, 0.5), edgeTangent(b, eb, 0.5), nodeA, nodeB, std::max(tolerance(a), tolerance(b)));
}

// The result is signed along the normal of fa: with n = (0, 0, 1), pa at z = 2 and pb at z = 5 it
// is 3, and -3 with the heights exchanged. Faces that are not parallel give 0, just as coplanar
// ones do, so a caller that must tell them apart has to ask areFacesParallel.
double distanceBetweenParallelFaces(
    const Assembly* nodeA, const Brep& a, FaceDescriptor fa, const Assembly* nodeB, const Brep& b, FaceDescriptor fb)
{
    if (!areFacesParallel(nodeA, a, fa, nodeB, b, fb)) {
        return 0.0;
    }
    Vector3d n = faceNormal(a, fa, 0.5, 0.5);
    Point3d pa = facePoint(a, fa, 0.5, 0.5), pb = facePoint(b, fb, 0.5, 0.5);
    if (nodeA != nodeB) {
        n = mapped(nodeA, n);
        pa = mapped(nodeA, pa);
        pb = mapped(nodeB, pb);
    }
    return dot(pb - pa, n);
}

bool edgesCollinear(const Brep& brep, EdgeDescriptor a, EdgeDescriptor b)
{
    if (!isLinear(brep, a) || !isLinear(brep, b) || !areEdgesParallel(nullptr, brep, a, nullptr, brep, b)) {
        return false;
    }
    const Point3d m = edgePoint(brep, a, 0.5), s = edgePoint(brep, b, 0.0);
    const Vector3d g = edgeTangent(brep, b, 0.5);
    // The line through b is taken as endless, so edges with a gap between them still count. The
    // midpoint of a may be up to 1e-4 away from it, which is 1e-8 squared.
    const Point3d foot = projectPointOntoLine(m, s, s + g);
    const Vector3d d = m - foot;
    return dot(d, d) < 1e-8;
}

bool areEdgesCollinear(const Brep& brep, EdgeUseDescriptor a, EdgeUseDescriptor b)
{
    return edgesCollinear(brep, brep.edgeOf(a), brep.edgeOf(b));
}

bool areFacingFaceUses(const Brep& brep, FaceUseDescriptor a, FaceUseDescriptor b)
{
    const FaceDescriptor fa = Brep::faceOf(a), fb = Brep::faceOf(b);
    if (!areFacesParallel(nullptr, brep, fa, nullptr, brep, fb)) {
        return false;
    }
    // The faces are known to be parallel here, so the product is clearly positive or clearly
    // negative, and only opposed normals go on. That is also why testing one side below is enough:
    // between opposed parallel planes, being in front is mutual.
    if (!(dot(faceNormal(brep, a, 0.5, 0.5), faceNormal(brep, b, 0.5, 0.5)) < 1e-4)) {
        return false;
    }
    return isPointInFront(brep, b, facePoint(brep, fa, 0.5, 0.5));
}

// The list must not be empty, since its first use sets the direction. The uses are expected to lie
// on one line and run the same way: along x, uses from 2 to 3 and from 0 to 1 give the points at 0
// and 3.
std::pair<Point3d, Point3d> edgeUsesExtent(const std::vector<EdgeUseDescriptor>& uses, const Brep& brep)
{
    Vector3d d = edgeTangent(brep, brep.edgeOf(uses.front()), 0.5);
    d = d / std::sqrt(dot(d, d));
    if (brep.isReversed(uses.front())) {
        d = d * -1.0;
    }
    const auto before
        = [&](EdgeUseDescriptor a, EdgeUseDescriptor b) { return dot(useStart(brep, b) - useStart(brep, a), d) > 0.0; };
    // One minmax pass: the earliest minimum and the latest maximum.
    const auto [lo, hi] = std::minmax_element(uses.begin(), uses.end(), before);
    return { useStart(brep, *lo), useEnd(brep, *hi) };
}

Vector3d edgeUseOutwardDirection(const Brep& brep, EdgeUseDescriptor eu, FaceUseDescriptor fu)
{
    const EdgeDescriptor e = brep.edgeOf(eu);
    const Vector3d ab = edgePoint(brep, e, 1.0) - edgePoint(brep, e, 0.0);
    Vector3d u = ab / std::sqrt(dot(ab, ab));
    // u is to point against the direction of the use. isReversed is true for
    // a use that runs with its edge's curve (loops of a front face use run
    // counter-clockwise about its normal that way), so a use that runs with
    // the curve takes u negated.
    if (brep.isReversed(eu)) {
        u = u * -1.0;
    }
    // For a normal along +z and a use running along +x, u is (-1, 0, 0) and the product is (0, -1,
    // 0), away from a loop that runs counter-clockwise.
    return crossed(faceNormal(brep, fu, 0.5, 0.5), u);
}

// The order of the face uses and their loops decides which match is returned, not the order within
// first or second. Without a match the result is -1.
std::int32_t firstBoundaryEdgeUseIn(const Brep& brep, const std::vector<FaceUseDescriptor>& faceUses,
    const std::vector<EdgeUseDescriptor>& first, const std::vector<EdgeUseDescriptor>& second)
{
    const auto candidate = [&](EdgeUseDescriptor e) {
        return std::find(first.begin(), first.end(), e) != first.end()
            || std::find(second.begin(), second.end(), e) != second.end();
    };
    for (const auto fu : faceUses) {
        std::vector<LoopUseDescriptor> loops { brep.outerLoopUse(fu) };
        // All loop uses again, outer first.
        loops.push_back(brep.outerLoopUse(fu));
        for (const auto lu : brep.loopUses(fu)) {
            loops.push_back(lu);
        }
        for (const auto lu : loops) {
            for (const auto e : brep.edgeUses(lu)) {
                if (candidate(e)) {
                    return static_cast<std::int32_t>(e.value());
                }
            }
        }
    }
    return -1;
}

// The rotation is in global coordinates and turns about the middle point of the face. Both n and d
// must have unit length, because their dot and cross products are used directly as cosine and
// sine.
CoordinateSystem3d rotateFaceNormalOnto(const Assembly* node, const Brep& brep, FaceDescriptor f, const Vector3d& d)
{
    const Vector3d n = mapped(node, faceNormal(brep, f, 0.5, 0.5));
    const Point3d p = mapped(node, facePoint(brep, f, 0.5, 0.5));
    const double c = dot(n, d);
    const Vector3d w = crossed(n, d);
    Vector3d k;
    double s = 0.0;
    if (dot(w, w) >= 1e-16) {
        s = std::sqrt(dot(w, w));
        k = w / s;
    } else {
        // With n and d parallel the cross product gives no axis, so one perpendicular to n is
        // built by leaving out its smallest component, which keeps the length well above zero. For
        // n = (0, 0, 1) k is (-1, 0, 0). If d equals n the axis drops out and the matrix is the
        // identity; if d is opposite, it is a half turn about k.
        const double ax = std::abs(n.x()), ay = std::abs(n.y()), az = std::abs(n.z());
        if (az <= ax && az <= ay) {
            k = Vector3d { n.y(), -n.x(), 0.0 };
        } else if (ay <= ax) {
            k = Vector3d { -n.z(), 0.0, n.x() };
        } else {
            k = Vector3d { 0.0, n.z(), -n.y() };
        }
        k = k / std::sqrt(dot(k, k));
    }
    CoordinateSystem3d result;
    const double cross[3][3] = { { 0.0, -k.z(), k.y() }, { k.z(), 0.0, -k.x() }, { -k.y(), k.x(), 0.0 } };
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            // Rodrigues' formula: cosine on the diagonal, the part along the axis, and the sine
            // times the cross product matrix of k.
            result.rotationMatrix(i, j) = (i == j ? c : 0.0) + (1.0 - c) * k[i] * k[j] + s * cross[i][j];
        }
    }
    // Chosen so that p maps to itself, which placeFaceAgainstFace relies on when it measures the
    // shift from the unrotated point.
    result.origin = p.toVector() - result.rotationMatrix * p.toVector();
    return result;
}

CoordinateSystem3d placeFaceAgainstFace(
    const Assembly* nodeA, const Brep& a, FaceDescriptor fa, const Assembly* nodeB, const Brep& b, FaceDescriptor fb)
{
    const Vector3d d = mapped(nodeB, faceNormal(b, fb, 0.5, 0.5)) * -1.0;
    CoordinateSystem3d t = rotateFaceNormalOnto(nodeA, a, fa, d);
    const Point3d pa = mapped(nodeA, facePoint(a, fa, 0.5, 0.5));
    const Point3d pb = mapped(nodeB, facePoint(b, fb, 0.5, 0.5));
    // Only the gap along d is closed, with no sideways alignment: for d = (0, 0, 1), pa at the
    // origin and pb at (3, 4, 5), the face moves to (0, 0, 5).
    t.origin = t.origin + d * dot(pb - pa, d);
    return t;
}

// Takes q and returns the point in global coordinates. An edge that is not straight gives the
// origin, which looks like any other answer, so check isLinear first where that matters.
Point3d closestPointOnLinearEdge(const Assembly* node, const Brep& brep, EdgeDescriptor e, const Point3d& q)
{
    if (!isLinear(brep, e)) {
        return Point3d(0, 0, 0);
    }
    const Point3d a = mapped(node, edgePoint(brep, e, 0.0)), b = mapped(node, edgePoint(brep, e, 1.0));
    const Vector3d h = b - a;
    // Comparing projections onto h clamps the answer to the edge's ends. Between them, a = (0, 0,
    // 0), b = (4, 0, 0) and q = (1, 3, 0) give the fraction 4 / 16 and the point (1, 0, 0).
    if (dot(a.toVector(), h) > dot(q.toVector(), h)) {
        return a;
    }
    if (dot(q.toVector(), h) > dot(b.toVector(), h)) {
        return b;
    }
    return a + h * (dot(q - a, h) / dot(h, h));
}

} // namespace nkgeo::d3
