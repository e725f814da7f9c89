/*
 * Runs simplifyPolyBrep on meshes whose right answer can be worked out, then compares the result
 * with the input. Two tests build a square grid in memory, flat or folded into two faces; the last
 * takes an empty mesh and a tessellated STEP tube. The checks look for fewer triangles while area
 * or volume, border chains, face numbers and the points where chains meet are kept. Results are
 * compared with the mesh that went in, so that mesh has to stay alive and unchanged next to the
 * simplified one.
 */
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/polybrepsimplification.h>
#include <nkgeo/d3/stepimport.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <set>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// A flat n x n grid in z = 0 (or bent up along x = bend into a second face),
// its border as four chains that share the corners.
PolyBrep grid(int n, double bendAt = -1.0)
{
    PolyBrep mesh;
    // Vertices are numbered row by row, n + 1 to a row: for n = 12, index(0, 1) is 13. The loops
    // below must push them in this order, j outside and i inside.
    const auto index = [n](int i, int j) { return static_cast<unsigned>(j * (n + 1) + i); };
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = i;
            // With bendAt = 5 the vertex at x = 7 rises to z = 1, while the column x = 5 stays at
            // 0 and so belongs to both faces. A negative bendAt leaves the grid flat.
            const double z = bendAt >= 0 && x > bendAt ? 0.5 * (x - bendAt) : 0.0;
            mesh.polyVertices.push_back({ Point3d(x, static_cast<double>(j), z) });
        }
    }
    mesh.polyNormals.push_back({ Vector3d(0, 0, 1) });
    // Cell i spans x from i to i + 1, so for bendAt = 5 the cells 0 to 4 belong to face 0 and 5
    // upwards to face 1. This needs a whole-numbered bend; a fraction would put the fold inside a
    // cell.
    const auto face = [&](int i) { return FaceDescriptor(bendAt >= 0 && i >= bendAt ? 1u : 0u); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            PolyTriangle a, b;
            // The two triangles share the diagonal from (i, j) to (i + 1, j + 1) and both run
            // counter-clockwise seen from +z, in line with the stored normal.
            a.polyVertexDescriptorTriangle = { PolyVertexDescriptor(index(i, j)), PolyVertexDescriptor(index(i + 1, j)),
                PolyVertexDescriptor(index(i + 1, j + 1)) };
            b.polyVertexDescriptorTriangle = { PolyVertexDescriptor(index(i, j)),
                PolyVertexDescriptor(index(i + 1, j + 1)), PolyVertexDescriptor(index(i, j + 1)) };
            mesh.polyTriangles.push_back(a);
            mesh.polyTriangles.push_back(b);
            // This list runs parallel to polyTriangles, so a cell adds one entry for each of its
            // two triangles.
            mesh.polyTriangleDescriptorToFaceDescriptor.push_back(face(i));
            mesh.polyTriangleDescriptorToFaceDescriptor.push_back(face(i));
        }
    }
    const auto chain = [&](auto at) {
        PolyEdge e;
        for (int k = 0; k <= n; ++k) {
            e.polyVertexDescriptors.push_back(PolyVertexDescriptor(at(k)));
        }
        mesh.polyEdges.push_back(e);
    };
    // The four chains go round counter-clockwise, each starting at the vertex where the one before
    // ended.
    chain([&](int k) { return index(k, 0); });
    chain([&](int k) { return index(n, k); });
    chain([&](int k) { return index(n - k, n); });
    chain([&](int k) { return index(0, n - k); });
    if (bendAt >= 0) {
        // The ends of the fold chain are inner points of the bottom and top chains, not corners of
        // the square.
        chain([&](int k) { return index(static_cast<int>(bendAt), k); });
    }
    // Both steps derive data from the mesh, so they come after the vertices and triangles are
    // complete.
    mesh.updateBoundingBox();
    mesh.buildFaceTriangleIndex(bendAt >= 0 ? 2 : 1);
    return mesh;
}

double area(const PolyBrep& mesh)
{
    double sum = 0.0;
    for (std::uint32_t t = 0; t < mesh.polyTriangles.size(); ++t) {
        sum += mesh.triangleArea(PolyTriangleDescriptor(t));
    }
    return sum;
}

bool hasPoint(const PolyBrep& mesh, const Point3d& p)
{
    for (const auto& v : mesh.polyVertices) {
        if (v.point == p) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(PolyBrepSimplification, FlatFaceCollapsesToFewTrianglesKeepingCornersChainsAndArea)
{
    const PolyBrep mesh = grid(12);
    const PolyBrep simple = simplifyPolyBrep(mesh);
    EXPECT_NO_THROW(simple.checkIds());
    // The grid has 2 * 12 * 12 = 288 triangles, so fewer than 72 may remain.
    EXPECT_LT(simple.polyTriangles.size(), mesh.polyTriangles.size() / 4);
    EXPECT_NEAR(area(simple), 144.0, 1e-9);
    for (const Point3d corner : { Point3d(0, 0, 0), Point3d(12, 0, 0), Point3d(12, 12, 0), Point3d(0, 12, 0) }) {
        EXPECT_TRUE(hasPoint(simple, corner));
    }
    ASSERT_EQ(simple.polyEdges.size(), 4u);
    for (const auto& chain : simple.polyEdges) {
        ASSERT_GE(chain.polyVertexDescriptors.size(), 2u);
        for (std::size_t k = 1; k < chain.polyVertexDescriptors.size(); ++k) {
            // The same vertex twice in a row would be a chain edge of length zero.
            EXPECT_NE(chain.polyVertexDescriptors[k], chain.polyVertexDescriptors[k - 1]);
        }
    }
    for (const auto face : simple.polyTriangleDescriptorToFaceDescriptor) {
        EXPECT_EQ(face, FaceDescriptor(0u));
    }
    EXPECT_EQ(simple.faceDescriptorToPolyTriangleDescriptors.size(), 1u);
    EXPECT_EQ(simple.polyNormals.size(), 1u) << "equal normals are one";
    EXPECT_EQ(simplifyPolyBrep(mesh), simple) << "deterministic";
    EXPECT_EQ(mesh, grid(12)) << "the input stays as it was";
}

TEST(PolyBrepSimplification, BordersBetweenFacesStayAndMeetingPointsNeverMove)
{
    const PolyBrep mesh = grid(10, 5.0);
    const PolyBrep simple = simplifyPolyBrep(mesh);
    EXPECT_NO_THROW(simple.checkIds());
    EXPECT_LT(simple.polyTriangles.size(), mesh.polyTriangles.size());
    // Flat half 5 * 10 = 50, sloped half 5 * sqrt(1.25) * 10, about 55.9.
    EXPECT_NEAR(area(simple), area(mesh), 1e-9);
    // Where the fold chain meets the border chains, three chains meet.
    EXPECT_TRUE(hasPoint(simple, Point3d(5, 0, 0)));
    EXPECT_TRUE(hasPoint(simple, Point3d(5, 10, 0)));
    // Every triangle still lies in its face: face 0 at z = 0, face 1 on the slope.
    for (std::uint32_t t = 0; t < simple.polyTriangles.size(); ++t) {
        const auto face = simple.polyTriangleDescriptorToFaceDescriptor[t].value();
        for (const auto v : simple.polyTriangles[t].polyVertexDescriptorTriangle) {
            const Point3d& p = simple.polyVertices[v.value()].point;
            if (face == 0) {
                // Points on the fold have x = 5 and z = 0 and pass both branches, since triangles
                // of either face may use them.
                EXPECT_LE(p.x(), 5.0);
                EXPECT_EQ(p.z(), 0.0);
            } else {
                EXPECT_GE(p.x(), 5.0);
                EXPECT_NEAR(p.z(), 0.5 * (p.x() - 5.0), 1e-12);
            }
        }
    }
    EXPECT_EQ(simple.faceDescriptorToPolyTriangleDescriptors.size(), 2u);
    EXPECT_FALSE(simple.faceTriangles(FaceDescriptor(0u)).empty());
    EXPECT_FALSE(simple.faceTriangles(FaceDescriptor(1u)).empty());
}

TEST(PolyBrepSimplification, EmptyAndFixtureMeshes)
{
    const PolyBrep empty = simplifyPolyBrep(PolyBrep());
    EXPECT_TRUE(empty.polyVertices.empty());
    EXPECT_TRUE(empty.polyTriangles.empty());

    const std::string text = fixtures::read("generated/tube_round_40.step", fixtures::sourceRoot());
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/tube_round_40.step");
    }
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::null_sink_mt>()));
    auto root = readStep(text);
    ASSERT_TRUE(root);
    finalize(*root, nullptr);
    spdlog::set_default_logger(previous);
    std::shared_ptr<const Brep> brep;
    for (const auto& node : root->recursiveSubAssemblies()) {
        if (node->brep()) {
            // The loop runs on, so the last node with a brep wins. The shared pointer also keeps
            // that brep alive for the mesh reference taken below.
            brep = node->brep();
        }
    }
    ASSERT_TRUE(brep);
    const PolyBrep& mesh = brep->sharedData()->polyBrep.get();
    const PolyBrep simple = simplifyPolyBrep(mesh);
    EXPECT_NO_THROW(simple.checkIds());
    // Equality is allowed here, as a real tessellation may offer nothing to remove.
    EXPECT_LE(simple.polyTriangles.size(), mesh.polyTriangles.size());
    EXPECT_EQ(simple.polyEdges.size(), mesh.polyEdges.size());
    for (std::size_t e = 0; e < mesh.polyEdges.size(); ++e) {
        // Chains keep their position in the list: chain e still stands for the same edge, and an
        // empty one stays empty rather than being dropped.
        EXPECT_EQ(simple.polyEdges[e].polyVertexDescriptors.empty(), mesh.polyEdges[e].polyVertexDescriptors.empty());
    }
    // Two percent of the mesh's own volume; std::abs keeps the tolerance positive whatever the
    // sign of the volume.
    EXPECT_NEAR(simple.volume(), mesh.volume(), 0.02 * std::abs(mesh.volume()));
}
