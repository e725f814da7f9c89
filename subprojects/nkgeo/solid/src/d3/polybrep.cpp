/*
 * Index upkeep, measurements and consistency checks for a triangle mesh whose triangles and edge
 * polylines refer to shared vertices by position in an array. Two tables tie triangles to faces:
 * one face per triangle, and the reverse lists that buildFaceTriangleIndex derives from it. The
 * queries index the arrays directly, so checkIds is the place where bad indices are turned into an
 * exception.
 */
#include <nkgeo/d3/polybrep.h>

namespace nkgeo::d3 {
namespace {

// Entries are read column by column: p.x scales entries 0 to 2, p.y entries 3 to 5 and p.z entries
// 6 to 8, then the origin is added.
Point3d mapped(const CoordinateSystem3d& cs, const Point3d& p)
{
    const auto& m = cs.rotationMatrix.entries;
    Point3d q;
    for (std::size_t i = 0; i < 3; ++i) {
        q.entries[i] = cs.origin.entries[i] + p.entries[0] * m[i] + p.entries[1] * m[3 + i] + p.entries[2] * m[6 + i];
    }
    return q;
}

Vector3d difference(const Point3d& a, const Point3d& b)
{
    return Vector3d { a.entries[0] - b.entries[0], a.entries[1] - b.entries[1], a.entries[2] - b.entries[2] };
}

Vector3d cross(const Vector3d& a, const Vector3d& b)
{
    const auto& u = a.entries;
    const auto& v = b.entries;
    return Vector3d { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
}

double dot(const Vector3d& a, const Vector3d& b)
{
    return a.entries[0] * b.entries[0] + a.entries[1] * b.entries[1] + a.entries[2] * b.entries[2];
}

// Shared empty list that lets faceTriangles return a reference even for a face without an entry.
const nkstd::vector<PolyTriangleDescriptor> noTriangles;

} // namespace

// Every face value must be below faceCount, since it indexes both arrays unchecked. Triangle faces
// {1, 0, 1} with faceCount 2 give the lists {1} and {0, 2}; within a list, triangles stand in
// ascending order.
void PolyBrep::buildFaceTriangleIndex(std::uint32_t faceCount)
{
    // Counting first lets each list reserve its exact size before the second pass fills it.
    std::vector<std::uint64_t> counts(faceCount, 0);
    for (const FaceDescriptor f : polyTriangleDescriptorToFaceDescriptor) {
        ++counts[f.value()];
    }
    faceDescriptorToPolyTriangleDescriptors.assign(faceCount, {});
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        faceDescriptorToPolyTriangleDescriptors[f].reserve(counts[f]);
    }
    for (std::uint32_t t = 0; t < polyTriangleDescriptorToFaceDescriptor.size(); ++t) {
        faceDescriptorToPolyTriangleDescriptors[polyTriangleDescriptorToFaceDescriptor[t].value()].push_back(
            PolyTriangleDescriptor(t));
    }
}

void PolyBrep::updateBoundingBox()
{
    // Starting from a fresh box lets it shrink as well as grow; a mesh without vertices keeps the
    // default box.
    boundingBox = Box3d {};
    for (const PolyVertex& v : polyVertices) {
        extend(boundingBox, v.point);
    }
}

// Keeps vertices used by a triangle or an edge polyline and normals used by a triangle, then
// renumbers the references. Triangles are neither dropped nor reordered, so the triangle-face
// tables stay valid.
void PolyBrep::removeUnusedElements()
{
    constexpr std::uint32_t unused = 0xFFFFFFFF;
    // Each map goes through two stages: first 0 merely marks an element as used, then the
    // compaction loop overwrites the mark with the new index. With four vertices and number 1
    // unused, the map ends as {0, unused, 1, 2}.
    std::vector<std::uint32_t> vertexMap(polyVertices.size(), unused);
    std::vector<std::uint32_t> normalMap(polyNormals.size(), unused);
    for (const PolyTriangle& t : polyTriangles) {
        for (std::size_t i = 0; i < 3; ++i) {
            vertexMap[t.polyVertexDescriptorTriangle[i].value()] = 0;
            normalMap[t.polyNormalDescriptorTriangle[i].value()] = 0;
        }
    }
    for (const PolyEdge& e : polyEdges) {
        for (const PolyVertexDescriptor v : e.polyVertexDescriptors) {
            vertexMap[v.value()] = 0;
        }
    }
    std::uint32_t kept = 0;
    for (std::size_t v = 0; v < vertexMap.size(); ++v) {
        if (vertexMap[v] != unused) {
            vertexMap[v] = kept;
            // Compaction works in place because kept never exceeds v, so no unread element is
            // overwritten.
            polyVertices[kept++] = polyVertices[v];
        }
    }
    polyVertices.resize(kept);
    kept = 0;
    for (std::size_t n = 0; n < normalMap.size(); ++n) {
        if (normalMap[n] != unused) {
            normalMap[n] = kept;
            polyNormals[kept++] = polyNormals[n];
        }
    }
    polyNormals.resize(kept);
    // References are rewritten only once both maps are final; everything a triangle or edge refers
    // to was marked above, so unused is never read here.
    for (PolyTriangle& t : polyTriangles) {
        for (std::size_t i = 0; i < 3; ++i) {
            auto& v = t.polyVertexDescriptorTriangle[i];
            v = PolyVertexDescriptor(vertexMap[v.value()]);
            auto& n = t.polyNormalDescriptorTriangle[i];
            n = PolyNormalDescriptor(normalMap[n.value()]);
        }
    }
    for (PolyEdge& e : polyEdges) {
        for (PolyVertexDescriptor& v : e.polyVertexDescriptors) {
            v = PolyVertexDescriptor(vertexMap[v.value()]);
        }
    }
}

double PolyBrep::triangleArea(PolyTriangleDescriptor t) const
{
    const auto& c = polyTriangles[t.value()].polyVertexDescriptorTriangle;
    const Point3d& p1 = polyVertices[c[0].value()].point;
    // The cross product of two sides is as long as the parallelogram they span, hence the half.
    const Vector3d n
        = cross(difference(polyVertices[c[1].value()].point, p1), difference(polyVertices[c[2].value()].point, p1));
    return 0.5 * std::sqrt(dot(n, n));
}

// Sums signed tetrahedra between the coordinate origin and each triangle, so the result is a
// volume only for a closed mesh, and is positive when the triangles wind counter-clockwise seen
// from outside.
double PolyBrep::volume() const
{
    double sum = 0.0;
    for (const PolyTriangle& t : polyTriangles) {
        const auto& c = t.polyVertexDescriptorTriangle;
        const Point3d& p1 = polyVertices[c[0].value()].point;
        const Point3d& p2 = polyVertices[c[1].value()].point;
        const Point3d& p3 = polyVertices[c[2].value()].point;
        // The corner sum is three times the centroid, and a tetrahedron is a sixth of the triple
        // product, hence 18. For corners (1,0,0), (0,1,0), (0,0,1) the sum and the cross product
        // are both (1,1,1), giving 3 / 18 = 1/6.
        const Vector3d s { p1.entries[0] + p2.entries[0] + p3.entries[0], p1.entries[1] + p2.entries[1] + p3.entries[1],
            p1.entries[2] + p2.entries[2] + p3.entries[2] };
        sum += dot(s, cross(difference(p2, p1), difference(p3, p1)));
    }
    return sum / 18.0;
}

Box3d PolyBrep::edgeBox(std::uint32_t edge, const CoordinateSystem3d& cs) const
{
    Box3d box;
    for (const PolyVertexDescriptor v : polyEdges[edge].polyVertexDescriptors) {
        // Points are mapped before the box grows, which fits the box tightly in the target frame;
        // mapping a finished box would enlarge it under rotation.
        extend(box, mapped(cs, polyVertices[v.value()].point));
    }
    return box;
}

Box3d PolyBrep::triangleBox(PolyTriangleDescriptor t, const CoordinateSystem3d& cs) const
{
    Box3d box;
    for (const PolyVertexDescriptor v : polyTriangles[t.value()].polyVertexDescriptorTriangle) {
        extend(box, mapped(cs, polyVertices[v.value()].point));
    }
    return box;
}

Box3d PolyBrep::faceTriangleBox(FaceDescriptor f, const CoordinateSystem3d& cs) const
{
    Box3d box;
    for (const PolyTriangleDescriptor t : faceTriangles(f)) {
        extend(box, triangleBox(t, cs));
    }
    return box;
}

const nkstd::vector<PolyTriangleDescriptor>& PolyBrep::faceTriangles(FaceDescriptor f) const
{
    return f.value() < faceDescriptorToPolyTriangleDescriptors.size()
        ? faceDescriptorToPolyTriangleDescriptors[f.value()]
        : noTriangles;
}

void PolyBrep::checkIds() const
{
    // Throws, so a failed check ends the function and later checks can rely on earlier ones.
    const auto fail = [](const char* what) { throw NKCerealException(std::string("mesh ") + what + " out of range"); };
    for (const PolyTriangle& t : polyTriangles) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (t.polyVertexDescriptorTriangle[i].value() >= polyVertices.size()) {
                fail("vertex");
            }
            if (t.polyNormalDescriptorTriangle[i].value() >= polyNormals.size()) {
                fail("normal");
            }
        }
    }
    for (const PolyEdge& e : polyEdges) {
        for (const PolyVertexDescriptor v : e.polyVertexDescriptors) {
            if (v.value() >= polyVertices.size()) {
                fail("edge vertex");
            }
        }
    }
    // Must precede the list check, which indexes this table by triangle number.
    if (polyTriangleDescriptorToFaceDescriptor.size() != polyTriangles.size()) {
        fail("triangle face list");
    }
    // Every triangle listed exactly once, in the list of its own face.
    std::vector<bool> listed(polyTriangles.size(), false);
    std::size_t listedCount = 0;
    for (std::size_t f = 0; f < faceDescriptorToPolyTriangleDescriptors.size(); ++f) {
        for (const PolyTriangleDescriptor t : faceDescriptorToPolyTriangleDescriptors[f]) {
            // The range test comes first because the other two conditions index by t.
            if (t.value() >= polyTriangles.size() || listed[t.value()]
                || polyTriangleDescriptorToFaceDescriptor[t.value()].value() != f) {
                fail("face triangle");
            }
            listed[t.value()] = true;
            ++listedCount;
        }
    }
    // No triangle was counted twice, so a smaller count means that some triangle is in no list,
    // for example because its face number lies beyond the lists.
    if (listedCount != polyTriangles.size()) {
        fail("face of a triangle");
    }
}

} // namespace nkgeo::d3
