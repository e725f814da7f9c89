#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/polybrep.h>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/portable_binary.hpp>
#include <cereal/archives/xml.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// One normal id serves all three corners; by default it is 0, so the mesh needs at least one
// normal to be valid.
PolyTriangle triangle(unsigned a, unsigned b, unsigned c, unsigned n = 0)
{
    PolyTriangle t;
    t.polyVertexDescriptorTriangle = { PolyVertexDescriptor(a), PolyVertexDescriptor(b), PolyVertexDescriptor(c) };
    t.polyNormalDescriptorTriangle = { PolyNormalDescriptor(n), PolyNormalDescriptor(n), PolyNormalDescriptor(n) };
    return t;
}

// The unit cube: twelve triangles, counter-clockwise seen from outside, two per face.
PolyBrep unitCube()
{
    PolyBrep m;
    for (int i = 0; i < 8; ++i) {
        // The bits of the index are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z. Vertex 5,
        // binary 101, lies at (1, 0, 1).
        m.polyVertices.push_back({ Point3d(i & 1, (i >> 1) & 1, (i >> 2) & 1) });
    }
    // All twelve triangles share this one normal whichever way they face. It only makes normal id
    // 0 valid, and the volume tests rest on corner order.
    m.polyNormals.push_back({ Vector3d(1, 0, 0) });
    // In order, the faces are z = 0, z = 1, y = 0, y = 1, x = 0 and x = 1.
    const unsigned quads[6][4]
        = { { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
    for (unsigned f = 0; f < 6; ++f) {
        const auto& q = quads[f];
        // The quad is split along the diagonal from its first to its third corner: face 0 becomes
        // (0, 2, 3) and (0, 3, 1). Face f therefore owns triangles 2f and 2f + 1.
        m.polyTriangles.push_back(triangle(q[0], q[1], q[2]));
        m.polyTriangles.push_back(triangle(q[0], q[2], q[3]));
        m.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor(f));
        m.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor(f));
    }
    m.polyEdges.push_back({ { PolyVertexDescriptor(0), PolyVertexDescriptor(1) } });
    // Has to follow the loop, since the index is derived from the face id of each triangle.
    m.buildFaceTriangleIndex(6);
    m.updateBoundingBox();
    return m;
}

template <class Out, class In> PolyBrep roundTrip(const PolyBrep& mesh)
{
    std::stringstream ss;
    {
        // The inner scope destroys the output archive before reading starts; the XML archive
        // writes its closing tags only in its destructor.
        Out out(ss);
        out(cereal::make_nvp("mesh", mesh));
    }
    PolyBrep loaded;
    In in(ss);
    in(cereal::make_nvp("mesh", loaded));
    return loaded;
}

// Archive builder of the older stored forms.
struct TriangleV0 {
    std::array<PolyVertexDescriptor, 3> corners;
    template <class Archive> void serialize(Archive& ar, std::uint32_t)
    {
        ar(cereal::make_nvp("polyVertexDescriptorTriangle", corners));
    }
};

// Writes a mesh as stored version V. Version 0 has neither normals nor face lists, version 1 adds
// the normals and version 2 the face lists. The order of the writes is the format itself, because
// the binary archive stores no names to match fields by.
template <std::uint32_t V> struct LegacyMesh {
    PolyBrep mesh;
    std::uint32_t faceListsVersion = V;

    template <class Archive> void save(Archive& ar, std::uint32_t) const
    {
        ar(cereal::make_nvp("parentBrep", std::shared_ptr<const Brep>()));
        ar(d3::detail::storedList(mesh.polyVertices));
        if constexpr (V == 0) {
            nkstd::vector<TriangleV0> old;
            for (const auto& t : mesh.polyTriangles) {
                old.push_back({ t.polyVertexDescriptorTriangle });
            }
            ar(d3::detail::storedList(old));
        } else {
            ar(d3::detail::storedList(mesh.polyTriangles));
        }
        ar(d3::detail::storedList(mesh.polyEdges), d3::detail::storedList(mesh.polyTriangleDescriptorToFaceDescriptor),
            mesh.boundingBox);
        if constexpr (V >= 1) {
            ar(d3::detail::storedList(mesh.polyNormals));
        }
        if constexpr (V >= 2) {
            ar(d3::detail::storedList(mesh.faceDescriptorToPolyTriangleDescriptors));
        }
    }
};

// Has no data of its own, so the archive receives just the version number registered below.
struct FutureMesh {
    template <class Archive> void serialize(Archive&, std::uint32_t) { }
};

// Writing one type and reading another works because the portable binary archive records no type
// names; the loader sees a version number followed by raw fields.
template <class T> PolyBrep loadBuilt(const T& legacy)
{
    std::stringstream ss;
    {
        cereal::PortableBinaryOutputArchive out(ss);
        out(legacy);
    }
    PolyBrep loaded;
    cereal::PortableBinaryInputArchive in(ss);
    in(loaded);
    return loaded;
}

} // namespace

// These macros specialise a template in cereal's namespace, so they must stand at global scope,
// outside the unnamed namespace. The number given here is the version a PolyBrep load reads from
// the stream.
CEREAL_CLASS_VERSION(TriangleV0, 0)
CEREAL_CLASS_VERSION(LegacyMesh<0>, 0)
CEREAL_CLASS_VERSION(LegacyMesh<1>, 1)
CEREAL_CLASS_VERSION(LegacyMesh<2>, 2)
CEREAL_CLASS_VERSION(FutureMesh, 4)

TEST(PolyBrep, EmptyMeshHasZeroVolumeAndTheEmptyBox)
{
    PolyBrep m;
    EXPECT_EQ(m.volume(), 0.0);
    m.updateBoundingBox();
    // The empty box is inverted, with the largest double as its lower corner and the lowest as its
    // upper, so the first point added by min and max replaces both.
    EXPECT_EQ(m.boundingBox.lower, Point3d(1.7976931348623157e308, 1.7976931348623157e308, 1.7976931348623157e308));
    EXPECT_EQ(m.boundingBox.upper, Point3d(-1.7976931348623157e308, -1.7976931348623157e308, -1.7976931348623157e308));
    m.buildFaceTriangleIndex(3);
    EXPECT_EQ(m.faceDescriptorToPolyTriangleDescriptors.size(), 3u);
    // Rebuilding replaces the earlier index: the three empty lists are gone.
    m.buildFaceTriangleIndex(0);
    EXPECT_TRUE(m.faceDescriptorToPolyTriangleDescriptors.empty());
}

TEST(PolyBrep, FaceTriangleIndexListsTrianglesInAscendingOrder)
{
    PolyBrep m;
    // Triangles 0 to 3 belong to faces 2, 0, 2 and 1. The index needs only these ids, so the mesh
    // has no vertices or triangles.
    for (unsigned f : { 2u, 0u, 2u, 1u }) {
        m.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor(f));
    }
    m.buildFaceTriangleIndex(3);
    using L = nkstd::vector<PolyTriangleDescriptor>;
    EXPECT_EQ(m.faceDescriptorToPolyTriangleDescriptors[0], (L { PolyTriangleDescriptor(1) }));
    EXPECT_EQ(m.faceDescriptorToPolyTriangleDescriptors[1], (L { PolyTriangleDescriptor(3) }));
    EXPECT_EQ(
        m.faceDescriptorToPolyTriangleDescriptors[2], (L { PolyTriangleDescriptor(0), PolyTriangleDescriptor(2) }));
}

TEST(PolyBrep, VolumeAreaAndBoxesOfTheUnitCube)
{
    PolyBrep cube = unitCube();
    EXPECT_DOUBLE_EQ(cube.volume(), 1.0);
    EXPECT_DOUBLE_EQ(cube.triangleArea(PolyTriangleDescriptor(0)), 0.5);
    PolyBrep inverted = cube;
    for (auto& t : inverted.polyTriangles) {
        // Swapping two corners turns each triangle over, which flips the sign of the volume.
        std::swap(t.polyVertexDescriptorTriangle[1], t.polyVertexDescriptorTriangle[2]);
    }
    EXPECT_DOUBLE_EQ(inverted.volume(), -1.0);
    EXPECT_DOUBLE_EQ(cube.volume(), 1.0) << "the copy is deep";

    const CoordinateSystem3d identity;
    const Box3d bottom = cube.faceTriangleBox(FaceDescriptor(0), identity);
    EXPECT_EQ(bottom.lower, Point3d(0, 0, 0));
    EXPECT_EQ(bottom.upper, Point3d(1, 1, 0));
    CoordinateSystem3d shifted;
    shifted.origin = Vector3d(5, 6, 7);
    const Box3d moved = cube.faceTriangleBox(FaceDescriptor(0), shifted);
    EXPECT_EQ(cube.faceBox(FaceDescriptor(0), shifted), moved);
    EXPECT_EQ(moved.lower, Point3d(5, 6, 7));
    EXPECT_EQ(moved.upper, Point3d(6, 7, 7));
    EXPECT_EQ(cube.edgeBox(0, identity).upper, Point3d(1, 0, 0));
    // Face 9 is past the six face lists; the query answers with an empty box rather than failing.
    EXPECT_TRUE(isEmpty(cube.faceTriangleBox(FaceDescriptor(9), identity)));

    PolyBrep taken = std::move(cube);
    // The moved-from mesh is read on purpose: moving has to leave its triangle list empty.
    EXPECT_TRUE(cube.polyTriangles.empty());
    EXPECT_EQ(taken.polyTriangles.size(), 12u);
}

TEST(PolyBrep, RemovingUnusedElementsRenumbersAndKeepsTheBox)
{
    PolyBrep m;
    for (int i = 0; i < 5; ++i) {
        m.polyVertices.push_back({ Point3d(i, i * i, 0) });
        m.polyNormals.push_back({ Vector3d(0, 0, i) });
    }
    // Uses vertices 1, 3, 4 and normal 2, which become vertices 0, 1, 2 and normal 0. The edge
    // from 3 to 4 must follow and become 1 to 2.
    m.polyTriangles.push_back(triangle(1, 3, 4, 2));
    m.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor(0));
    m.polyEdges.push_back({ { PolyVertexDescriptor(3), PolyVertexDescriptor(4) } });
    m.buildFaceTriangleIndex(1);
    m.updateBoundingBox();
    const Box3d box = m.boundingBox;
    m.removeUnusedElements();
    ASSERT_EQ(m.polyVertices.size(), 3u);
    ASSERT_EQ(m.polyNormals.size(), 1u);
    EXPECT_EQ(m.polyTriangles[0], triangle(0, 1, 2, 0));
    EXPECT_EQ(m.polyEdges[0].polyVertexDescriptors[0], PolyVertexDescriptor(1));
    EXPECT_EQ(m.polyNormals[0].normal, Vector3d(0, 0, 2));
    // The stored box has to stay as it was although vertices 0 and 2 are dropped.
    EXPECT_EQ(m.boundingBox, box);
}

TEST(PolyBrepStoredForm, RoundTripInEveryArchiveKind)
{
    const PolyBrep cube = unitCube();
    EXPECT_EQ((roundTrip<cereal::PortableBinaryOutputArchive, cereal::PortableBinaryInputArchive>(cube)), cube);
    EXPECT_EQ((roundTrip<cereal::BinaryOutputArchive, cereal::BinaryInputArchive>(cube)), cube);
    EXPECT_EQ((roundTrip<cereal::XMLOutputArchive, cereal::XMLInputArchive>(cube)), cube);
    PolyBrep empty;
    EXPECT_EQ((roundTrip<cereal::XMLOutputArchive, cereal::XMLInputArchive>(empty)), empty);
    EXPECT_EQ((roundTrip<cereal::PortableBinaryOutputArchive, cereal::PortableBinaryInputArchive>(empty)), empty);
}

TEST(PolyBrepStoredForm, OlderVersionsLoad)
{
    // Triangles in faces 0 and 2 only.
    PolyBrep source = unitCube();
    source.polyTriangles.resize(4);
    source.polyTriangleDescriptorToFaceDescriptor
        = { FaceDescriptor(0), FaceDescriptor(0), FaceDescriptor(2), FaceDescriptor(2) };
    source.polyTriangles[2] = triangle(0, 1, 5, 0);
    source.polyTriangles[3] = triangle(0, 5, 4, 0);
    // Six lists are built although the highest face in use is 2, which leaves trailing empty ones
    // to tell rebuilt lists from stored ones.
    source.buildFaceTriangleIndex(6);

    const PolyBrep v0 = loadBuilt(LegacyMesh<0> { source });
    // Version 0 stores no face lists, so they are rebuilt up to the highest face id in use: 2 + 1
    // = 3 lists, with face 1 empty.
    ASSERT_EQ(v0.faceDescriptorToPolyTriangleDescriptors.size(), 3u);
    EXPECT_TRUE(v0.faceDescriptorToPolyTriangleDescriptors[1].empty());
    // With no stored normals, the loader supplies a single (1, 0, 0) and points every corner at
    // it.
    EXPECT_EQ(v0.polyNormals, (nkstd::vector<PolyNormal> { { Vector3d(1, 0, 0) } }));
    for (const auto& t : v0.polyTriangles) {
        EXPECT_EQ(t.polyNormalDescriptorTriangle[2], PolyNormalDescriptor(0));
    }
    EXPECT_EQ(v0.polyVertices, source.polyVertices);

    PolyBrep withNormals = source;
    withNormals.polyNormals.push_back({ Vector3d(0, 1, 0) });
    // One triangle uses the second normal, so a loader that reset all normal ids to 0 would be
    // noticed.
    withNormals.polyTriangles[3] = triangle(0, 5, 4, 1);
    const PolyBrep v1 = loadBuilt(LegacyMesh<1> { withNormals });
    EXPECT_EQ(v1.polyNormals, withNormals.polyNormals);
    EXPECT_EQ(v1.polyTriangles, withNormals.polyTriangles);
    EXPECT_EQ(v1.faceDescriptorToPolyTriangleDescriptors.size(), 3u);

    const PolyBrep v2 = loadBuilt(LegacyMesh<2> { withNormals });
    EXPECT_EQ(v2, withNormals) << "stored face lists kept, trailing empty ones included";

    PolyBrep noTriangles;
    // Without triangles there is no highest face id, and the result is no lists at all.
    EXPECT_TRUE(loadBuilt(LegacyMesh<1> { noTriangles }).faceDescriptorToPolyTriangleDescriptors.empty());

    EXPECT_EQ((roundTrip<cereal::PortableBinaryOutputArchive, cereal::PortableBinaryInputArchive>(v1)), v1);
}

TEST(PolyBrepStoredForm, RejectsNewerVersionsAndIdsOutOfRange)
{
    EXPECT_THROW(loadBuilt(FutureMesh {}), NKCerealException);

    const PolyBrep cube = unitCube();
    const auto rejects = [](const PolyBrep& bad) {
        EXPECT_THROW((roundTrip<cereal::PortableBinaryOutputArchive, cereal::PortableBinaryInputArchive>(bad)),
            NKCerealException);
    };
    PolyBrep m = cube;
    // The cube has vertices 0 to 7, so 8 is the first id out of range.
    m.polyTriangles[3].polyVertexDescriptorTriangle[1] = PolyVertexDescriptor(8);
    rejects(m);
    m = cube;
    m.polyTriangles[0].polyNormalDescriptorTriangle[0] = PolyNormalDescriptor(1);
    rejects(m);
    m = cube;
    m.polyEdges[0].polyVertexDescriptors.push_back(PolyVertexDescriptor(100));
    rejects(m);
    m = cube;
    // Triangle 0 exists but belongs to face 0. Listing it under face 5 as well makes the face
    // lists disagree with the triangles' own face ids, and that is refused too.
    m.faceDescriptorToPolyTriangleDescriptors[5].push_back(PolyTriangleDescriptor(0));
    rejects(m);
    m = cube;
    // Leaves 11 face ids for 12 triangles.
    m.polyTriangleDescriptorToFaceDescriptor.pop_back();
    rejects(m);
    // An old form naming a huge face cannot make the load build billions of lists.
    m = cube;
    // One list per face up to this id would mean 2^32 lists, and the count wraps to 0 in 32 bits.
    // Version 1 is used because it stores no face lists, so the loader has to derive their number.
    m.polyTriangleDescriptorToFaceDescriptor[0] = FaceDescriptor(0xFFFFFFFF);
    EXPECT_THROW(loadBuilt(LegacyMesh<1> { m }), NKCerealException);
}

TEST(PolyBrepStoredForm, HugeCountsFailWithoutClaimingMemory)
{
    std::stringstream ss;
    {
        cereal::PortableBinaryOutputArchive out(ss);
        // The stream holds a version number and a count of 2^60, with no elements behind it.
        out(std::uint32_t(3), std::uint64_t(1) << 60);
    }
    PolyBrep loaded;
    cereal::PortableBinaryInputArchive in(ss);
    // Reserving room for the count up front would end in a standard allocation or length error,
    // which is no cereal::Exception, so the test would fail.
    EXPECT_THROW(in(loaded), cereal::Exception);
}
