// The indexed mesh handed to draco against the triangle soup that draco's own
// builder merges corner by corner: the same mesh, hence the same bytes, from
// one point per distinct corner instead of three per triangle.
#include "d3/gltf/dracoinput.h"
#include "exportbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/gltf/dracomesh.h>

#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

using namespace exportbodies;
namespace gltf = nkgeo::d3::gltf;

namespace {

// Checks dracoInput and dracoCompress against a reference mesh assembled here with draco's soup
// builder. For a given body, expectSameAsSoup compares the corner count with distinctCorners, the
// mesh with soupMesh, and the compressed bytes with those from encoded. The bodies are a wavy
// grid, a hand-made set of awkward corners, a single triangle and STEP fixtures, while the last
// test checks counts worked out by hand. Since values are compared byte for byte, soupMesh has to
// keep the same attribute order, types and rounding as the input under test.
std::int32_t rounded(double value)
{
    return static_cast<std::int32_t>(std::round(value));
}

// Every corner of every triangle given to draco's soup builder.
std::unique_ptr<draco::Mesh> soupMesh(const Brep& body)
{
    const PolyBrep& mesh = polyBrep(body);
    const Box3d& box = mesh.boundingBox;
    std::array<double, 3> factor {};
    for (std::size_t a = 0; a < 3; ++a) {
        const double range = box.upper[a] - box.lower[a];
        // Stretches each axis of the box over the 16-bit range. With a range of 1000 the factor is
        // 65.535, so 500 gives 32767.5 and rounds to 32768. A flat axis has no range to divide by;
        // the factor 1 then leaves its coordinates at 0.
        factor[a] = range != 0.0 ? 65535.0 / range : 1.0;
    }
    const auto kind = gltf::faceDescriptorKind(body.faceCount());
    const auto triangles = static_cast<int>(mesh.polyTriangles.size());
    draco::TriangleSoupMeshBuilder builder;
    builder.Start(triangles);
    // The order of these calls sets the attribute indices, and expectSameMesh pairs attributes by
    // index.
    const int position = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_UINT16);
    const int normal = builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3, draco::DT_INT8);
    const int color = builder.AddAttribute(draco::GeometryAttribute::COLOR, 3, draco::DT_UINT8);
    const int fd = builder.AddAttribute(draco::GeometryAttribute::GENERIC, 1,
        kind == gltf::AccessorKind::ScalarUnsignedByte ? draco::DT_UINT8 : draco::DT_UINT16);
    for (int t = 0; t < triangles; ++t) {
        const PolyTriangle& tri = mesh.polyTriangles[static_cast<std::size_t>(t)];
        std::array<std::array<std::uint16_t, 3>, 3> p {};
        std::array<std::array<std::int8_t, 3>, 3> n {};
        for (std::size_t k = 0; k < 3; ++k) {
            const Point3d& x = mesh.polyVertices[tri.polyVertexDescriptorTriangle[k].value()].point;
            const Vector3d& v = mesh.polyNormals[tri.polyNormalDescriptorTriangle[k].value()].normal;
            for (std::size_t a = 0; a < 3; ++a) {
                p[k][a] = static_cast<std::uint16_t>(rounded((x[a] - box.lower[a]) * factor[a]));
                // A unit normal's components land in -127 to 127, which fits the signed byte.
                n[k][a] = static_cast<std::int8_t>(rounded(v[a] * 127.0));
            }
        }
        const draco::FaceIndex face(static_cast<std::uint32_t>(t));
        builder.SetAttributeValuesForFace(position, face, p[0].data(), p[1].data(), p[2].data());
        builder.SetAttributeValuesForFace(normal, face, n[0].data(), n[1].data(), n[2].data());
        const FaceDescriptor f = mesh.polyTriangleDescriptorToFaceDescriptor[static_cast<std::size_t>(t)];
        const Vector3d c = body.faceColor(f);
        const std::array<std::uint8_t, 3> rgb { static_cast<std::uint8_t>(rounded(c[0] * 255.0)),
            static_cast<std::uint8_t>(rounded(c[1] * 255.0)), static_cast<std::uint8_t>(rounded(c[2] * 255.0)) };
        builder.SetPerFaceAttributeValueForFace(color, face, rgb.data());
        // Draco gets an untyped pointer and reads as many bytes as the attribute's type has, so
        // the value must be stored in that very width. The choice below has to follow the same
        // kind as the AddAttribute call for fd.
        const auto small = static_cast<std::uint8_t>(f.value());
        const auto wide = static_cast<std::uint16_t>(f.value());
        builder.SetPerFaceAttributeValueForFace(
            fd, face, kind == gltf::AccessorKind::ScalarUnsignedByte ? static_cast<const void*>(&small) : &wide);
    }
    // Finalize merges equal values and then equal points, which makes the soup comparable with an
    // indexed mesh. It returns null on failure, which the caller asserts against.
    return builder.Finalize();
}

std::vector<char> encoded(const draco::Mesh& mesh)
{
    // No options are set, so the bytes depend on the mesh and draco's defaults alone.
    draco::Encoder encoder;
    draco::EncoderBuffer buffer;
    EXPECT_TRUE(encoder.EncodeMeshToBuffer(mesh, &buffer).ok());
    return { buffer.data(), buffer.data() + buffer.size() };
}

// Same faces over the same points, and per point the same bytes of every attribute.
void expectSameMesh(const draco::Mesh& a, const draco::Mesh& b)
{
    // These counts must match before the loops below index b with a's ranges. A failed ASSERT
    // leaves only this helper; expectSameAsSoup still goes on to compare the bytes.
    ASSERT_EQ(a.num_faces(), b.num_faces());
    ASSERT_EQ(a.num_points(), b.num_points());
    ASSERT_EQ(a.num_attributes(), b.num_attributes());
    for (draco::FaceIndex f(0); f < a.num_faces(); ++f) {
        // Compares the point indices in corner order, so a triangle that starts at another corner
        // counts as different.
        ASSERT_EQ(a.face(f), b.face(f)) << "face " << f.value();
    }
    for (int i = 0; i < a.num_attributes(); ++i) {
        const draco::PointAttribute& x = *a.attribute(i);
        const draco::PointAttribute& y = *b.attribute(i);
        EXPECT_EQ(x.size(), y.size()) << "distinct values of attribute " << i;
        EXPECT_EQ(a.GetAttributeElementType(i), b.GetAttributeElementType(i)) << "attribute " << i;
        EXPECT_EQ(x.is_mapping_identity(), y.is_mapping_identity()) << "attribute " << i;
        ASSERT_EQ(x.byte_stride(), y.byte_stride());
        for (draco::PointIndex p(0); p < a.num_points(); ++p) {
            // The value numbering must agree too, not just the bytes it leads to.
            ASSERT_EQ(x.mapped_index(p), y.mapped_index(p)) << "attribute " << i << " point " << p.value();
            ASSERT_EQ(std::memcmp(x.GetAddress(x.mapped_index(p)), y.GetAddress(y.mapped_index(p)), x.byte_stride()), 0)
                << "attribute " << i << " point " << p.value();
        }
    }
}

// The distinct (vertex, normal, face) corners of the body's triangles.
std::size_t distinctCorners(const PolyBrep& mesh)
{
    // Keys are descriptors, not quantised coordinates, so two vertices that round to one position
    // still count as two corners. The count can therefore exceed the points of the final mesh.
    std::set<std::tuple<unsigned, unsigned, unsigned>> corners;
    for (std::size_t t = 0; t < mesh.polyTriangles.size(); ++t) {
        for (std::size_t k = 0; k < 3; ++k) {
            corners.emplace(mesh.polyTriangles[t].polyVertexDescriptorTriangle[k].value(),
                mesh.polyTriangles[t].polyNormalDescriptorTriangle[k].value(),
                mesh.polyTriangleDescriptorToFaceDescriptor[t].value());
        }
    }
    return corners.size();
}

// A wavy n x n grid whose faces change every third column (vertices shared
// across faces), with one normal per vertex.
PolyBrep grid(unsigned n)
{
    PolyBrep m;
    // Rows hold n + 1 vertices: for n = 20, at(3, 2) is 2 * 21 + 3 = 45.
    const auto at = [n](unsigned i, unsigned j) { return j * (n + 1) + i; };
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            m.polyVertices.push_back({ Point3d(i, j, std::sin(i * 0.7) * std::cos(j * 0.4)) });
            // Normals are pushed in step with the vertices, so one index serves for both in the
            // triangles below.
            m.polyNormals.push_back({ normalized(Vector3d { -0.3 * std::cos(i * 0.7), 0.1 * j, 1.0 }) });
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // Splits the cell along the diagonal from (i, j) to (i + 1, j + 1), both halves wound
            // the same way.
            for (const auto& t : { std::array<unsigned, 3> { at(i, j), at(i + 1, j), at(i + 1, j + 1) },
                     std::array<unsigned, 3> { at(i, j), at(i + 1, j + 1), at(i, j + 1) } }) {
                PolyTriangle tri;
                for (std::size_t k = 0; k < 3; ++k) {
                    tri.polyVertexDescriptorTriangle[k] = PolyVertexDescriptor(t[k]);
                    tri.polyNormalDescriptorTriangle[k] = PolyNormalDescriptor(t[k]);
                }
                m.polyTriangles.push_back(tri);
                // The modulus keeps the descriptor within the six faces of the box that meshBody
                // supplies. For n = 20, columns 18 and 19 wrap round to face 0, which then has two
                // separate strips.
                m.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor((i / 3) % 6));
            }
        }
    }
    return m;
}

// Corners that are distinct vertices but one quantised point (two vertices a
// nanometre apart in a box a metre wide), a triangle twice, a triangle of one
// point, a vertex no triangle uses, and a crease: one vertex with two normals.
PolyBrep awkward()
{
    // The x factor is 65.535, so vertex 3 at 1e-9 rounds to 0 just like vertex 0. Triangles 0 and
    // 1 use them with the same normal and face, so those two corners merge into one point.
    PolyBrep m = mesh({ { 0, 0, 0 }, { 1000, 0, 0 }, { 0, 1000, 0 }, { 1e-9, 0, 0 }, { 500, 500, 100 }, { 7, 7, 7 },
                          { 1000, 1000, 50 } },
        { { 0, 1, 2 }, { 3, 1, 4 }, { 0, 3, 2 }, { 1, 6, 4 }, { 1, 6, 4 }, { 4, 4, 4 }, { 2, 4, 6 } },
        { 0, 0, 1, 1, 1, 2, 2 });
    // Corner 1 of the last triangle is vertex 4, which triangle 5 uses on the same face with
    // normal 0. Only the normal keeps the two corners apart.
    m.polyTriangles[6].polyNormalDescriptorTriangle[1] = PolyNormalDescriptor(1);
    return m;
}

} // namespace

namespace {

void expectSameAsSoup(const Brep& body)
{
    const PolyBrep& m = polyBrep(body);
    const auto input = gltf::detail::dracoInput(body);
    ASSERT_TRUE(input.mesh);
    EXPECT_EQ(input.cornerPoints, distinctCorners(m));
    // Reaches the bound only when no two triangles share a corner, as with the single triangle.
    EXPECT_LE(input.cornerPoints, 3 * m.polyTriangles.size());
    const auto soup = soupMesh(body);
    ASSERT_TRUE(soup);
    expectSameMesh(*input.mesh, *soup);
    const auto compressed = gltf::dracoCompress(body);
    EXPECT_EQ(std::vector<char>(compressed.bytes.begin(), compressed.bytes.end()), encoded(*soup));
}

} // namespace

TEST(DracoInput, SameMeshAsTheTriangleSoup)
{
    {
        SCOPED_TRACE("grid");
        expectSameAsSoup(*meshBody(grid(20)));
    }
    {
        SCOPED_TRACE("awkward corners");
        expectSameAsSoup(*meshBody(awkward()));
    }
    {
        // Nothing merges: the positions keep draco's identity mapping.
        SCOPED_TRACE("one triangle");
        expectSameAsSoup(*meshBody(mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 0 })));
    }
}

// Tessellated planes, cylinders and their seams.
TEST(DracoInput, FixtureBodiesSameAsTheTriangleSoup)
{
    for (const char* file : { "generated/L90.step", "step/ns_cube_cylinder.step" }) {
        SCOPED_TRACE(file);
        const auto root = finishedAssembly(file);
        // An absent or unreadable fixture fails the test instead of passing with nothing compared.
        if (!root) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        for (const auto& body : collectBreps(*root)) {
            expectSameAsSoup(*body);
        }
    }
}

// A grid of one face and one normal per vertex has one point per vertex.
TEST(DracoInput, OnePointPerSharedVertex)
{
    PolyBrep m = grid(30);
    for (auto& f : m.polyTriangleDescriptorToFaceDescriptor) {
        // With several faces, a vertex on a border between them would need one point per face.
        f = FaceDescriptor(0);
    }
    const auto body = meshBody(std::move(m));
    const auto input = gltf::detail::dracoInput(*body);
    ASSERT_TRUE(input.mesh);
    EXPECT_EQ(input.cornerPoints, 31u * 31u);
    // Merging after quantisation removes nothing here: neighbouring columns or rows lie 65535 / 30
    // = 2184.5 steps apart. Thirty cells a side give 31 * 31 = 961 points and 1800 triangles.
    EXPECT_EQ(input.mesh->num_points(), 31u * 31u);
    EXPECT_EQ(input.mesh->num_faces(), 2u * 30u * 30u);
}
