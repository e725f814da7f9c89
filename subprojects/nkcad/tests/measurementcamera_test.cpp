// The camera of a bend drawing, on block graphs made by hand over simple
// bodies: which flange and which of its rim faces it looks at, by the weights
// of their edges across the bend edge and by their planarity.
#include <nkcad/bendmeasurement/measurementcamera.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using nkcad::FaceUseList;
using nkcad::MeasurementBlockGraph;
using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::BodyBuilder;
using nkgeo::d3::Brep;
using nkgeo::d3::BuilderFrame;
using nkgeo::d3::FaceDescriptor;
using nkgeo::d3::FaceUseDescriptor;

// The front use of the planar face across the axis whose middle lies at
// `where` along it; for axis -1 the first curved face.
FaceUseDescriptor face(const Brep& brep, int axis, double where = 0.0)
{
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        const FaceDescriptor d(f);
        const bool planar = nkgeo::d3::isPlanar(brep, d);
        const bool across = planar && std::abs(nkgeo::d3::faceNormal(brep, d, 0.5, 0.5)[axis < 0 ? 0 : axis]) > 0.5
            && std::abs(nkgeo::d3::facePoint(brep, d, 0.5, 0.5)[axis < 0 ? 0 : axis] - where) < 1e-9;
        if (axis < 0 ? !planar : across) {
            return Brep::faceUses(d).first;
        }
    }
    ADD_FAILURE() << "no face across axis " << axis << " at " << where;
    return FaceUseDescriptor(0);
}

// A straight edge along the axis, or a curved one for axis -1.
nkgeo::d3::EdgeDescriptor edgeAlong(const Brep& brep, int axis)
{
    for (nkgeo::d3::EdgeDescriptor e = 0; e < brep.edgeCount(); ++e) {
        const bool linear = nkgeo::d3::isLinear(brep, e);
        if (axis < 0
                ? !linear
                : linear && std::abs((nkgeo::d3::edgePoint(brep, e, 1) - nkgeo::d3::edgePoint(brep, e, 0))[axis]) > 1) {
            return e;
        }
    }
    ADD_FAILURE() << "no edge along axis " << axis;
    return 0;
}

struct Flange {
    FaceUseList upper;
    FaceUseList candidates;
};

// A chain of the flanges, each joined to the next by a boundary whose first
// upper source edge use is one of the reference edge's.
std::optional<nkgeo::d3::Camera3> cameraOf(const std::shared_ptr<const Brep>& brep, const std::vector<Flange>& flanges,
    nkgeo::d3::EdgeDescriptor reference, bool joined = true)
{
    MeasurementBlockGraph graph;
    graph.brep = brep;
    std::vector<nkgraph::Vertex> vertices;
    for (const Flange& f : flanges) {
        vertices.push_back(graph.graph.addVertex(nkcad::MeasurementNodeBlock { f.upper, {}, f.candidates }));
    }
    for (std::size_t i = 0; joined && i + 1 < vertices.size(); ++i) {
        nkcad::MeasurementEdgeBlock boundary;
        boundary.upperSourceEdgeUses.push_back(nkgeo::d3::EdgeUseDescriptor(brep->edgeUses(reference).front()));
        graph.graph.addEdge(vertices[i], vertices[i + 1], boundary);
    }
    const auto view = graph.graph.filteredView(
        MeasurementBlockGraph::Graph::EdgeFilter(), MeasurementBlockGraph::Graph::VertexFilter());
    return nkcad::measurementCamera(*brep, *view);
}

std::string describe(const std::optional<nkgeo::d3::Camera3>& camera)
{
    if (!camera) {
        return "none";
    }
    auto text = [](const auto& v) {
        return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
    };
    return "center " + text(camera->center) + " up " + text(camera->up);
}

std::string expected(const Brep& brep, FaceUseDescriptor centre, FaceUseDescriptor up)
{
    return describe(nkgeo::d3::Camera3 {
        {}, nkgeo::d3::facePoint(brep, Brep::faceOf(centre), 0.5, 0.5), nkgeo::d3::faceNormal(brep, up, 0.5, 0.5) });
}

} // namespace

// On a box 100 long (x), 40 wide (y) and 10 thick (z), looking along an x
// edge: the faces across y weigh by their 10 mm edges, the faces across z and
// x by their 40 mm edges, whatever the lengths along the bend edge.
TEST(MeasurementCamera, TheFlangeAndRimFaceWithTheEdgesLongestAcrossTheBendEdgeAreChosen)
{
    const std::shared_ptr<const Brep> box
        = BodyBuilder::toBrep(*std::make_unique<BodyBuilder>(BodyBuilder::box(100, 40, 10, BuilderFrame {})));
    ASSERT_TRUE(box);
    const auto x = face(*box, 0, 100), y = face(*box, 1, 40), z = face(*box, 2, 10);
    const auto bottom = face(*box, 2, 0), back = face(*box, 1, 0);
    const Flange junction;
    const auto along = edgeAlong(*box, 0);
    struct Case {
        const char* what;
        std::vector<Flange> flanges;
        std::string camera;
    };
    const Case cases[] = {
        { "within a flange, the heavier face", { { { bottom }, { y, z } }, junction }, expected(*box, z, bottom) },
        { "within a flange, the heavier face listed first", { { { bottom }, { z, y } }, junction },
            expected(*box, z, bottom) },
        { "the flange with the heavier face", { { { back }, { y } }, { { bottom }, { z } } },
            expected(*box, z, bottom) },
        { "equal weights: the first flange", { { { back }, { x } }, { { bottom }, { z } } }, expected(*box, x, back) },
        { "a junction first", { junction, { { bottom }, { y } } }, expected(*box, y, bottom) },
        { "only junctions", { junction, junction }, "none" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(cameraOf(box, c.flanges, along)), c.camera);
    }
    // Without a boundary there is no bend edge to look along.
    EXPECT_EQ(describe(cameraOf(box, { { { bottom }, { z } }, { { back }, { y } } }, along, false)), "none");
    // The eye stands off the centre by the bend edge's tangent as it is.
    const auto camera = cameraOf(box, { { { bottom }, { z } }, { { back }, { y } } }, along);
    ASSERT_TRUE(camera);
    const Vector3d tangent = nkgeo::d3::edgeTangent(*box, along, 0.5);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(camera->eye[k] - camera->center[k], tangent[k], 1e-9) << k;
    }
}

// On a cylinder the curved side outweighs a cap by far (its seam is straight,
// the caps' rims are circles), yet a planar face is chosen first: within a
// flange and between flanges.
TEST(MeasurementCamera, APlanarFaceIsChosenOverAHeavierCurvedOne)
{
    const std::shared_ptr<const Brep> cylinder
        = BodyBuilder::toBrep(*std::make_unique<BodyBuilder>(BodyBuilder::cylinder(30, 5, BuilderFrame {})));
    ASSERT_TRUE(cylinder);
    const auto side = face(*cylinder, -1), cap = face(*cylinder, 2, 30), other = face(*cylinder, 2, 0);
    const Flange junction;
    const auto rim = edgeAlong(*cylinder, -1);
    struct Case {
        const char* what;
        std::vector<Flange> flanges;
        std::string camera;
    };
    const Case cases[] = {
        { "within a flange", { { { other }, { side, cap } }, junction }, expected(*cylinder, cap, other) },
        { "between flanges", { { { other }, { side } }, { { cap }, { cap } } }, expected(*cylinder, cap, cap) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(cameraOf(cylinder, c.flanges, rim)), c.camera);
    }
}
