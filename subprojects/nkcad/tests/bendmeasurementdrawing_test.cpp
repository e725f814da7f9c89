// The drawing steps of a bend view on hand-made measurement graphs: which
// bends get an angle, which flanges lie on the outline, the end lines, and
// which lengths and references are left out.
#include "support/sheetbodies.h"

#include <nkcad/bendmeasurement/bendangledimensions.h>
#include <nkcad/bendmeasurement/measurementlabels.h>
#include <nkcad/bendmeasurement/measurementviews.h>
#include <nkcad/bendmeasurement/outlineflanges.h>
#include <nkcad/bendmeasurement/outlinerecords.h>
#include <nkcad/nkcadexception.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;

nkcad::FlangeExtent extent(Point3d point, Point3d foot)
{
    nkcad::FlangeExtent e;
    e.point = point;
    e.bendLinePoint = foot;
    e.distance = nkgeo::distance(point, foot);
    e.normal = Vector3d(0, 0, 1);
    return e;
}

// Two flanges in the view plane meeting at the origin: the first along +x,
// the second turned by the angle.
nkcad::MeasurementGraph twoFlanges(double upperAngle, double lowerAngle, bool bendOnUpper)
{
    nkcad::MeasurementGraph graph;
    const double a = upperAngle * std::acos(-1.0) / 180;
    const Vector3d second(std::cos(a), std::sin(a), 0);
    const auto v0 = graph.addVertex(
        { extent(Point3d(10, 0, 0), Point3d(1, 0, 0)), extent(Point3d(10, 0, -1), Point3d(1, 0, -1)) });
    const auto v1 = graph.addVertex({ extent(Point3d() + second * 10.0, Point3d() + second),
        extent(Point3d() + second * 10.0 + Vector3d(0, 0, -1), Point3d() + second + Vector3d(0, 0, -1)) });
    nkcad::BendSideGeometry upper;
    upper.angle = upperAngle;
    upper.nearestPoint = Point3d(0, 0, 0);
    upper.firstLine = { Point3d(1, 0, 0), Point3d(2, 0, 0) };
    upper.secondLine = { Point3d() + second, Point3d() + second * 2.0 };
    upper.bendOnUpper = bendOnUpper;
    upper.arcMidPoint = Point3d(0, 0, 0);
    nkcad::BendSideGeometry lower = upper;
    lower.angle = lowerAngle;
    graph.addEdge(v0, v1, nkcad::BendGeometry { bendOnUpper, {}, upper, lower });
    return graph;
}

nkcad::ViewRenderer topView(const nkgeo::Box2d& box)
{
    return nkcad::ViewRenderer { &box, nkgeo::CoordinateSystem3d(), {} };
}

std::vector<std::string> texts(const nkgeo::d2::Scene& scene)
{
    std::vector<std::string> all;
    for (const auto& t : scene.objects<nkgeo::d2::Text>()) {
        all.push_back(t.geometry.text);
    }
    return all;
}

TEST(BendAngleDimensions, RightStraightAndFoldedBendsAreNotDimensioned)
{
    const nkgeo::Box2d box;
    struct Case {
        double upper;
        double lower;
        bool bendOnUpper;
        std::vector<std::string> labels;
    };
    for (const Case& c : {
             Case { 0, 0, true, {} },
             Case { 90, 90, true, {} },
             Case { 90.00005, 90.00005, true, {} },
             Case { 180, 180, true, {} },
             Case { 90.0002, 90.0002, true, { "90.00\xC2\xB0" } },
             Case { 45, 45, true, { "45.00\xC2\xB0" } },
             Case { 135.456, 135.456, true, { "135.46\xC2\xB0" } },
             // Drawn from the lower side without the flag; the skip test still reads the upper one.
             Case { 60, 61, false, { "61.00\xC2\xB0" } },
             Case { 90, 61, false, {} },
         }) {
        nkgeo::d2::Scene scene;
        nkcad::addBendAngleDimensions(scene, twoFlanges(c.upper, c.lower, c.bendOnUpper), topView(box), 30, 0.05);
        EXPECT_EQ(texts(scene), c.labels) << c.upper;
        EXPECT_EQ(scene.objectCount(), 4 * c.labels.size()) << c.upper;
    }
}

TEST(BendAngleDimensions, ALegAlongTheViewingDirectionGetsNoDimension)
{
    auto graph = twoFlanges(45, 45, true);
    auto& bend = graph[*graph.edges().begin()];
    // Both points of the first leg lie on the vertex seen from above.
    bend.upper.firstLine = { Point3d(0, 0, 1), Point3d(0, 0, 2) };
    const nkgeo::Box2d box;
    nkgeo::d2::Scene scene;
    nkcad::addBendAngleDimensions(scene, graph, topView(box), 30, 0.05);
    EXPECT_TRUE(scene.empty());
}

TEST(BendAngleDimensions, LabelsAvoidWhatIsDrawnAlready)
{
    const nkgeo::Box2d box;
    const auto graph = twoFlanges(45, 45, true);
    nkgeo::d2::Scene empty;
    nkcad::addBendAngleDimensions(empty, graph, topView(box), 30, 0.05);
    ASSERT_EQ(empty.objects<nkgeo::d2::Text>().size(), 1u);
    const auto first = empty.objects<nkgeo::d2::Text>().front().geometry;

    // The same label a second time must not be drawn on top of the first.
    nkgeo::d2::Scene twice = empty;
    nkcad::addBendAngleDimensions(twice, graph, topView(box), 30, 0.05);
    ASSERT_EQ(twice.objects<nkgeo::d2::Text>().size(), 2u);
    const auto second = twice.objects<nkgeo::d2::Text>().back().geometry;
    EXPECT_GT(nkgeo::distance(first.position, second.position), 1.0);
}

TEST(OutlineFlanges, ACameraAlongAFlangeIsAnError)
{
    const nkgeo::Box2d box;
    auto graph = twoFlanges(45, 45, true);
    graph[0].upper.point = Point3d(1, 0, 5);
    try {
        nkcad::outlineFlanges(graph, topView(box));
        FAIL() << "no error";
    } catch (const nkcad::Exception& e) {
        EXPECT_EQ(e.what(),
            std::string("The renderer's camera orientation vector and the vector formed by the two measurement points "
                        "in 3d are collinear. The camera should be oriented orthogonally to said vector"));
    }
    EXPECT_TRUE(nkcad::outlineFlanges(nkcad::MeasurementGraph(), topView(box)).empty());
}

TEST(OutlineFlanges, FlangesOnTheHullOncePerSide)
{
    const nkgeo::Box2d box;
    // Seen from above both sides of a flange project onto one line, so both lie on the hull.
    const auto list = nkcad::outlineFlanges(twoFlanges(45, 45, true), topView(box));
    EXPECT_EQ(list, (std::vector<std::uint64_t> { 0, 0, 1, 1 }));
}

TEST(OutlineFlanges, EndLinesOnlyForFlangesWithOneBend)
{
    const nkgeo::Box2d box;
    auto graph = twoFlanges(45, 45, true);
    nkgeo::d2::Scene scene;
    nkcad::addFlangeEndLines(scene, graph, topView(box));
    EXPECT_EQ(scene.objects<nkgeo::d2::Segment>().size(), 4u);

    // A middle flange between two bends gets none.
    const auto middle = graph.addVertex(graph[1]);
    graph.addEdge(1, middle, graph[*graph.edges().begin()]);
    nkgeo::d2::Scene chain;
    nkcad::addFlangeEndLines(chain, graph, topView(box));
    EXPECT_EQ(chain.objects<nkgeo::d2::Segment>().size(), 4u);
    EXPECT_EQ(chain.objects<nkgeo::d2::Segment>().front().style, nkgeo::d2::scene::Style());
}

TEST(MeasurementViews, ScaleOfADrawing)
{
    nkgeo::d2::Scene scene;
    EXPECT_EQ(nkcad::drawingScale(scene), 1.0);
    scene.add(nkgeo::d2::Segment(nkgeo::Point2d(0, 0), nkgeo::Point2d(800, 400)), {}, {});
    EXPECT_DOUBLE_EQ(nkcad::drawingScale(scene), 0.5);
    nkgeo::d2::Scene point;
    point.add(nkgeo::d2::Segment(nkgeo::Point2d(3, 3), nkgeo::Point2d(3, 3)), {}, {});
    EXPECT_EQ(nkcad::drawingScale(point), 1.0);
}

// Both flanges with normals in the drawing plane, so that their lengths can be drawn.
nkcad::MeasurementGraph drawableFlanges()
{
    auto graph = twoFlanges(45, 45, true);
    for (const auto v : graph.vertices()) {
        graph[v].upper.normal = Vector3d(0, 1, 0);
        graph[v].lower.normal = Vector3d(0, 1, 0);
    }
    return graph;
}

TEST(MeasurementLabels, AFlangeWithoutABendGetsNoLength)
{
    const nkgeo::Box2d box;
    // The body is only asked about arc edges, and these bends have none.
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(10, 10, 1));
    auto graph = drawableFlanges();
    nkgeo::d2::Scene two;
    nkcad::addFlangeDimensions(two, graph, topView(box), 30, 0.05);
    EXPECT_EQ(texts(two), (std::vector<std::string> { "10.00", "7.07" }));

    // A flange apart from the others: nothing to measure its length from.
    auto lone = graph[0];
    lone.upper = extent(Point3d(30, 30, 0), Point3d(25, 30, 0));
    lone.lower = extent(Point3d(30, 30, -1), Point3d(25, 30, -1));
    graph.addVertex(lone);
    nkgeo::d2::Scene three;
    nkcad::addFlangeDimensions(three, graph, topView(box), 30, 0.05);
    EXPECT_EQ(texts(three), texts(two));
    EXPECT_NO_THROW(nkcad::outlineRecords(*brep, graph, topView(box)));

    nkcad::MeasurementGraph alone;
    alone.addVertex(lone);
    nkgeo::d2::Scene none;
    nkcad::addFlangeDimensions(none, alone, topView(box), 30, 0.05);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(nkcad::outlineRecords(*brep, alone, topView(box)).empty());
    nkcad::addReferenceDimensions(none, *brep, alone, topView(box), 30, 0.05);
    EXPECT_TRUE(none.empty());
}

TEST(MeasurementLabels, AReferenceWithoutPartnerPointsIsNotDrawn)
{
    const nkgeo::Box2d box;
    const auto brep = sheetbodies::brepOf(sheetbodies::plate(10, 10, 1));
    // Two flanges seen from above: the reference around them is drawn with
    // its extension lines.
    nkgeo::d2::Scene drawn;
    nkcad::addReferenceDimensions(drawn, *brep, drawableFlanges(), topView(box), 30, 0.05);
    EXPECT_EQ(texts(drawn), (std::vector<std::string> { "(7.07)" }));

    // Every point of both flanges on one line along the second flange's
    // normal: the reference rectangle is that line, and no point of either
    // flange lies across from its ends.
    auto graph = twoFlanges(45, 45, true);
    graph[1].upper = extent(Point3d(-10, 0, 0), Point3d(-1, 0, 0));
    graph[1].lower = extent(Point3d(-10, 0, -1), Point3d(-1, 0, -1));
    graph[1].upper.normal = Vector3d(1, 0, 0);
    const auto records = nkcad::outlineRecords(*brep, graph, topView(box));
    ASSERT_EQ(records.size(), 1u);
    nkgeo::d2::Scene scene;
    nkcad::addReferenceDimensions(scene, *brep, graph, topView(box), 30, 0.05);
    EXPECT_TRUE(scene.empty()) << scene.objectCount();
}

} // namespace
