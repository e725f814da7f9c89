/*
 * Checks how a body becomes a triangle mesh and how results derived from it are cached. A kit body
 * goes through sharedOf into BrepSharedData, whose values are worked out when first asked for and
 * then kept; expectWellFormed holds the mesh rules that the box and curved tests share. Other
 * tests drive single stages: the settings, the create and polyBrep pair, and the welding in
 * PolygonOutputCallback. LogLines swaps the process-wide default logger, so it must exist before
 * the calls whose messages a test reads.
 */
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/prepolybrep.h>
#include <nkgeo/kit/mesh.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <numbers>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::shared_ptr<BrepSharedData> sharedOf(kit::Body body)
{
    return std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(std::move(body)));
}

// Every triangle's corners, normals and faces in range, every face listed.
void expectWellFormed(const PolyBrep& mesh, std::uint32_t faces, std::uint32_t edges)
{
    EXPECT_NO_THROW(mesh.checkIds());
    EXPECT_EQ(mesh.faceDescriptorToPolyTriangleDescriptors.size(), faces);
    EXPECT_EQ(mesh.polyEdges.size(), edges);
    // Ascending face numbers mean that the triangles of one face form a single unbroken run.
    EXPECT_TRUE(std::is_sorted(
        mesh.polyTriangleDescriptorToFaceDescriptor.begin(), mesh.polyTriangleDescriptorToFaceDescriptor.end()));
}

// Captures log output for the lifetime of the object. The member initializer of previous saves the
// old logger before the constructor body replaces it. The sink writes into text by reference, so
// the destructor puts the old logger back while text still exists.
struct LogLines {
    std::ostringstream text;
    std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    LogLines()
    {
        auto logger
            = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(text));
        // Only the bare message is written, without time or level, so tests can compare the whole
        // text.
        logger->set_pattern("%v");
        spdlog::set_default_logger(logger);
    }
    ~LogLines() { spdlog::set_default_logger(previous); }
};

} // namespace

TEST(Tessellation, BoxGivesWeldedCornersSharpNormalsAndEdgeChains)
{
    const auto data = sharedOf(kit::makeBox(Point3d(0, 0, 0), 10, 20, 30));
    const PolyBrep& mesh = data->polyBrep.get();
    expectWellFormed(mesh, 6, 12);
    EXPECT_EQ(mesh.polyVertices.size(), 8u) << "corners shared by three faces are one vertex";
    EXPECT_EQ(mesh.polyNormals.size(), 6u) << "each face keeps its own normal at shared corners";
    EXPECT_EQ(mesh.polyTriangles.size(), 12u);
    // The volume is signed by triangle orientation, so 10 * 20 * 30 = 6000 also fails if the
    // triangles face inwards.
    EXPECT_NEAR(mesh.volume(), 6000.0, 1e-6) << "triangles run counter-clockwise seen from outside";
    for (const PolyEdge& e : mesh.polyEdges) {
        // A straight edge needs no points between its two ends.
        EXPECT_EQ(e.polyVertexDescriptors.size(), 2u);
    }
    EXPECT_EQ(mesh.boundingBox.lower, Point3d(0, 0, 0));
    EXPECT_EQ(mesh.boundingBox.upper, Point3d(10, 20, 30));
    double area = 0.0;
    for (std::uint32_t t = 0; t < mesh.polyTriangles.size(); ++t) {
        area += mesh.triangleArea(PolyTriangleDescriptor(t));
    }
    EXPECT_NEAR(area, 2 * (200 + 600 + 300), 1e-9);
}

TEST(Tessellation, CurvedBodiesCloseTheirChainsAndApproachTheExactVolume)
{
    struct Case {
        const char* name;
        kit::Body body;
    };
    std::vector<Case> cases;
    cases.push_back({ "cylinder", kit::makeCylinder(Point3d(0, 0, 0), 5, 10) });
    cases.push_back({ "cone", kit::makeCone(Point3d(0, 0, 0), 5, 2, 10) });
    cases.push_back({ "sphere", kit::makeSphere(Point3d(1, 2, 3), 4) });
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = sharedOf(std::move(c.body));
        const PolyBrep& mesh = data->polyBrep.get();
        const auto& topology = data->topology();
        expectWellFormed(mesh, topology.faceCount, topology.edgeCount);
        const double exact = data->areaVolumeCentroid.get().volume;
        // Flat triangles cut inside a convex curved surface, so the mesh may lose up to a tenth of
        // the volume but may exceed it only by rounding.
        EXPECT_GT(mesh.volume(), 0.9 * exact);
        EXPECT_LT(mesh.volume(), 1.0001 * exact);
        for (std::uint32_t e = 0; e < topology.edgeCount; ++e) {
            const auto& chain = mesh.polyEdges[e].polyVertexDescriptors;
            // edgeVertices holds two entries per edge, start at 2 * e and end at 2 * e + 1; equal
            // entries mean the edge returns to its start.
            const bool closed = topology.edgeVertices[2 * e] == topology.edgeVertices[2 * e + 1];
            if (!chain.empty() && closed) {
                EXPECT_EQ(chain.front(), chain.back()) << "edge " << e;
                // The first vertex is repeated at the end, so four entries are three distinct
                // points, the least that enclose an area.
                EXPECT_GE(chain.size(), 4u);
            }
        }
    }
}

TEST(Tessellation, SettingsScaleWithTheLargestSide)
{
    Box3d box;
    box.lower = Point3d(0, 0, 0);
    box.upper = Point3d(100, 10, 10);
    const auto s = PrePolyBrep::settings(box);
    // The largest side is 100: a twentieth gives 5 and a fifth gives 20, while the angle is fixed
    // here. The box diagonal, about 101, would miss these exact values.
    EXPECT_EQ(s.chordTolerance, 5.0);
    EXPECT_EQ(s.maxTriangleSide, 20.0);
    EXPECT_EQ(s.angleDegrees, 15.0);
    box.upper = Point3d(1000, 100, 100);
    EXPECT_EQ(PrePolyBrep::settings(box).chordTolerance, 50.0);
}

TEST(Tessellation, BodyWithoutExtentGivesTheEmptyMeshAndTwoErrorLines)
{
    // A default-constructed body has no geometry, so create has no extent to derive settings from
    // and returns null, which faceCount and polyBrep must both accept.
    const auto data = std::make_shared<BrepSharedData>();
    LogLines log;
    const auto pre = PrePolyBrep::create(*data);
    EXPECT_EQ(pre, nullptr);
    EXPECT_EQ(PrePolyBrep::faceCount(pre), 0);
    const PolyBrep mesh = polyBrep(pre);
    EXPECT_EQ(mesh, PolyBrep {});
    EXPECT_EQ(log.text.str(), "Tesselation failed (phase 1)\nTesselation failed\n");
}

TEST(Tessellation, WeldingJoinsPointsWithinATenThousandthAndDropsDegenerateTriangles)
{
    PolygonOutputCallback callback;
    kit::FaceTriangles second;
    // Face 2 is added before face 0 on purpose: the later check on triangleFaces shows that
    // triangles are ordered by face and not by arrival.
    second.face = 2;
    second.points = { Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(1e-5, 0, 0) };
    second.normals.assign(4, Vector3d(0, 0, 1));
    second.triangles = { { 0, 1, 2 }, { 0, 3, 2 } };
    callback.addFacePolygons(second);
    EXPECT_EQ(callback.points.size(), 3u);
    EXPECT_EQ(callback.triangles.size(), 1u) << "two corners welded: dropped";

    kit::FaceTriangles first;
    first.face = 0;
    // Three of these four points are new, which takes the count from 3 to 6. The point at 0.5
    // counts although its only triangle is dropped, because points are welded before triangles are
    // judged.
    first.points = { Point3d(5e-5, 0, 0), Point3d(2e-4 + 1, 0, 0), Point3d(0, 0, 1), Point3d(0.5, 0, 0) };
    first.normals.assign(4, Vector3d(0, -1, 0));
    first.triangles = { { 0, 1, 2 }, { 0, 3, 1 } };
    callback.addFacePolygons(first);
    EXPECT_EQ(callback.points.size(), 6u) << "5e-5 welds into the origin, 2e-4 does not";
    EXPECT_EQ(callback.triangles.size(), 2u) << "collinear corners: dropped";
    EXPECT_EQ(callback.triangleFaces, (nkstd::vector<FaceDescriptor> { FaceDescriptor(0), FaceDescriptor(2) }));
    // Face 0 now comes first in the list, yet its corner refers to vertex 0, the origin that face
    // 2 brought in: welding works across faces.
    EXPECT_EQ(callback.triangles[0].polyVertexDescriptorTriangle[0], PolyVertexDescriptor(0));
    // Four equal normals per face collapse into one, leaving one for each of the two faces.
    EXPECT_EQ(callback.normals.size(), 2u);

    kit::FaceTriangles odd;
    odd.face = 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    odd.points = { Point3d(nan, 0, 0), Point3d(inf, 1, 0), Point3d(1e300, 0, 1), Point3d(0, 0, 0) };
    odd.normals.assign(4, Vector3d(nan, 0, 0));
    // Corner 7 lies beyond the four points of this face; the other two triangles each use an
    // infinite or NaN corner.
    odd.triangles = { { 0, 1, 2 }, { 1, 2, 3 }, { 0, 1, 7 } };
    callback.addFacePolygons(odd);
    EXPECT_EQ(callback.triangles.size(), 2u) << "non-finite triangles and corners beyond the face are dropped";
}

TEST(BrepSharedData, ResultsAreComputedOnceAndSharedByCopies)
{
    const auto brep = Brep::create(sharedOf(kit::makeBox(Point3d(1, 2, 3), 2, 2, 2)));
    const auto copy = makeSharedBrep(*brep);
    const auto& values = copy->sharedData()->areaVolumeCentroid.get();
    EXPECT_NEAR(values.area, 24.0, 1e-9);
    EXPECT_NEAR(values.volume, 8.0, 1e-9);
    EXPECT_NEAR(values.centroid.x(), 2.0, 1e-9);
    EXPECT_NEAR(values.centroid.z(), 4.0, 1e-9);
    // Equal addresses prove that the copy reads the same cached object, where equal values could
    // come from a second computation.
    EXPECT_EQ(&brep->sharedData()->areaVolumeCentroid.get(), &values);

    // This must run before the mesh is requested, since tessellating fills the box as a side
    // effect.
    EXPECT_EQ(readyValue(brep->sharedData()->boundingBox), nullptr) << "nothing asked for the box yet";
    const PolyBrep& mesh = brep->sharedData()->polyBrep.get();
    EXPECT_NE(readyValue(brep->sharedData()->boundingBox), nullptr) << "the mesh asked for the box";
    EXPECT_EQ(&copy->sharedData()->polyBrep.get(), &mesh);
    const Box3d tight = brep->sharedData()->tightBoundingBox.get();
    EXPECT_NEAR(tight.lower.x(), 1.0, 1e-9);
    EXPECT_NEAR(tight.upper.z(), 5.0, 1e-9);
    const Box3d loose = brep->sharedData()->boundingBox.get();
    // The plain box may be larger than the tight one but must still contain it.
    EXPECT_LE(loose.lower.x(), tight.lower.x());
}

TEST(BrepSharedData, AGivenMeshReplacesTheTessellation)
{
    auto data = sharedOf(kit::makeBox(Point3d(0, 0, 0), 1, 1, 1));
    PolyBrep first;
    first.polyVertices.push_back({ Point3d(1, 1, 1) });
    PolyBrep second;
    second.polyVertices.push_back({ Point3d(2, 2, 2) });
    data->setPolyBrep(first);
    // The second call replaces the first mesh, so a mesh can be set again as long as nothing has
    // to be computed.
    data->setPolyBrep(second);
    EXPECT_NE(readyValue(data->polyBrep), nullptr) << "a given mesh counts as computed";
    EXPECT_EQ(data->polyBrep.get(), second);
    EXPECT_EQ(readyValue(data->boundingBox), nullptr) << "no tessellation ran";
}

TEST(BrepSharedData, DestroyingUnaskedResultsRunsNothing)
{
    LogLines log;
    {
        // The inner block ends the object's life before the log is read. Tessellating such an
        // empty body would log errors, so an empty log shows that destruction did not trigger it.
        BrepSharedData unused;
    }
    EXPECT_EQ(log.text.str(), "");
}
