// The layered flat representation builder on hand-made flat faces: the turn
// it chooses, the contour filter, the stored inverse turn and the engravings.
#include "bendgraph_helpers.h"

#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/segmentedit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kelo::cam::createTwoDimRepresentation;
using kelo::cam::defaultRotationAngle;
using nkcad::bendgraph::BendGraph;
using nkcad::bendgraph::VertexData;
using nkgeo::Point2d;
using nkgeo::d2::Segment;
constexpr double pi = std::numbers::pi;

// Corners come in ring order without repeating the first. The modulo closes the ring: for four
// corners, i = 3 gives the segment from corner 3 back to corner 0.
nkgeo::d2::Polygon polygon(const std::vector<Point2d>& corners)
{
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        segments.emplace_back(corners[i], corners[(i + 1) % corners.size()]);
    }
    return nkgeo::d2::Polygon(nkgeo::d2::Path(segments));
}

// A w x h rectangle with its w side turned by `angle` about the origin.
nkgeo::d2::InnerOuterPolygon turnedRectangle(double w, double h, double angle, Point2d at = { 0, 0 })
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The turn is applied before the offset, so `at` is where the rectangle's own corner (0, 0)
    // ends up. With w = 100 and angle = pi / 6, the corner (100, 0) lands at about (86.6, 50) from
    // `at`.
    const auto p = [&](double x, double y) { return Point2d { at[0] + x * c - y * s, at[1] + x * s + y * c }; };
    return { polygon({ p(0, 0), p(w, 0), p(w, h), p(0, h) }), {} };
}

// One vertex and no edge gives the builder a part without bends, so whatever it returns depends on
// the area, the features and the turn alone.
BendGraph oneFace(nkgeo::d2::Area area, nkstd::vector<nkcad::ProjectedFeature> features = {})
{
    BendGraph graph;
    graph.addVertex(VertexData(std::move(area), std::move(features)));
    return graph;
}

nkgeo::Box2d contourBox(const kelo::cam::TwoDimRepresentation& rep)
{
    nkgeo::Box2d box;
    for (const auto& c : rep.innerOuterPolygons) {
        nkgeo::extend(box, c.outerPolygon.boundingBox());
    }
    return box;
}

// Gives the turn that was applied to the contours, not the turn of the frame itself. A frame
// turned by t has the second axis (-sin t, cos t), so the result is -t. As the builder stores the
// inverse turn, the two signs cancel and callers compare with the applied angle directly.
double angleOf(const nkgeo::CoordinateSystem2d& frame)
{
    const auto& m = frame.rotationMatrix.entries;
    // atan2(second axis x, first axis x)
    return std::atan2(m[2], m[0]);
}

TEST(TwoDimRepresentationBuilder, DefaultTurnLaysTheLongSideAlongX)
{
    struct Case {
        const char* what;
        nkgeo::d2::Area area;
        double expected;
    };
    // The expected value is the turn to apply, hence the minus sign for edges that already stand
    // at +30 degrees. For edges along y a quarter turn either way would lay them flat; the table
    // pins the positive one.
    Case cases[] = {
        { "long edges at 30 degrees", nkgeo::d2::createArea(turnedRectangle(100, 20, pi / 6)), -pi / 6 },
        { "long edges along y", nkgeo::d2::createArea(turnedRectangle(20, 100, 0)), pi / 2 },
        { "long edges along x", nkgeo::d2::createArea(turnedRectangle(100, 20, 0)), 0 },
        { "a disc has no straight edge", nkgeo::d2::createArea(30.0, Point2d { 5, 5 }), 0 },
        { "edges shorter than 4", nkgeo::d2::createArea(turnedRectangle(3.9, 3, 0.3)), 0 },
        // 30.2 and 30 degrees differ by less than half a degree: one proposal.
        { "nearly parallel edges",
            nkgeo::d2::createArea(std::vector { turnedRectangle(100, 20, pi / 6),
                turnedRectangle(50, 10, pi / 6 + 0.2 * pi / 180, Point2d { 200, 0 }) }),
            -pi / 6 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // VertexData takes the area over, so it gets a copy and the case table stays intact.
        const VertexData face(nkgeo::d2::Area(c.area), {});
        EXPECT_NEAR(defaultRotationAngle(face), c.expected, 1e-9);
    }

    // With an empty turn the builder falls back on the default one, so the whole path from face to
    // contour is checked here and not just the angle.
    const auto rep
        = createTwoDimRepresentation(oneFace(nkgeo::d2::createArea(turnedRectangle(100, 20, pi / 6))), {}, false);
    ASSERT_EQ(rep.innerOuterPolygons.size(), 1u);
    const auto box = contourBox(rep);
    // Without the turn the box would be about 96.6 wide (100 cos 30 + 20 sin 30) and 67.3 high, so
    // these two sizes show that the contour itself was turned.
    EXPECT_NEAR(box.upper[0] - box.lower[0], 100, 1e-6);
    EXPECT_NEAR(box.upper[1] - box.lower[1], 20, 1e-6);
    EXPECT_NEAR(angleOf(rep.transformation), -pi / 6, 1e-12);
    EXPECT_TRUE(rep.innerOuterPolygons.front().isNormalized());

    const auto disc = createTwoDimRepresentation(oneFace(nkgeo::d2::createArea(10.0, Point2d { 0, 0 })), {}, false);
    // A default turn of 0 must leave the frame exactly equal to the identity, with no rounding
    // left over; hence the comparison without a tolerance.
    EXPECT_EQ(disc.transformation, nkgeo::CoordinateSystem2d {});
}

TEST(TwoDimRepresentationBuilder, GivenTurnIsStoredAsItsInverse)
{
    // All four angles lie within the range of atan2, so angleOf gives them back without a full
    // turn added or removed.
    for (const double angle : { 0.7, -2.5, pi, -0.1 }) {
        SCOPED_TRACE(angle);
        const auto rep
            = createTwoDimRepresentation(oneFace(nkgeo::d2::createArea(turnedRectangle(40, 10, 0))), angle, false);
        EXPECT_NEAR(angleOf(rep.transformation), angle, 1e-12);
        // The stored transformation maps the turned contour back onto the face.
        nkgeo::Box2d back;
        // The contour was turned by `angle` and the stored frame must undo that. If it held the
        // turn itself, 0.7 would become 1.4 and the box would no longer be 40 wide.
        for (const auto& p : rep.innerOuterPolygons.front().outerPolygon.polyline()) {
            nkgeo::extend(back, nkgeo::apply(rep.transformation, p));
        }
        EXPECT_NEAR(back.lower[0], 0, 1e-6);
        EXPECT_NEAR(back.upper[0], 40, 1e-6);
        EXPECT_NEAR(back.upper[1], 10, 1e-6);
    }
}

TEST(TwoDimRepresentationBuilder, SmallPiecesAreDroppedFromTheCuttingContours)
{
    // Main piece 100 x 100; a piece of 2 % is a sliver, one of 3 % stays.
    const auto rep = createTwoDimRepresentation(oneFace(nkgeo::d2::createArea(std::vector {
                                                    turnedRectangle(100, 100, 0),
                                                    turnedRectangle(20, 10, 0, Point2d { 200, 0 }),
                                                    turnedRectangle(30, 10, 0, Point2d { 0, 200 }),
                                                })),
        0.0, false);
    ASSERT_EQ(rep.innerOuterPolygons.size(), 2u);
    double total = 0;
    for (const auto& c : rep.innerOuterPolygons) {
        total += c.area();
        EXPECT_TRUE(c.isNormalized());
    }
    // The total tells which piece went: 10000 + 300 = 10300 keeps the 30 x 10 one, while 10200
    // would mean that the 20 x 10 one had stayed in its place.
    EXPECT_NEAR(total, 10300, 1e-3);
}

TEST(TwoDimRepresentationBuilder, OneFaceHasNoBendDataAndEngravesItsFeatures)
{
    // Two segments here and one in `mark` make three engravings, in the order of the features, so
    // objects[2] below is the segment of `mark`.
    nkcad::ProjectedFeature slot { 7,
        { Segment(Point2d { 10, 5 }, Point2d { 30, 5 }), Segment(Point2d { 30, 5 }, Point2d { 30, 8 }) } };
    nkcad::ProjectedFeature mark { 2, { Segment(Point2d { 50, 5 }, Point2d { 60, 5 }) } };
    const auto rep = createTwoDimRepresentation(
        oneFace(nkgeo::d2::createArea(turnedRectangle(100, 20, 0)), { slot, mark }), pi / 2, false);
    EXPECT_TRUE(rep.bendLines.empty());
    EXPECT_TRUE(rep.bendZones.empty());
    EXPECT_TRUE(rep.overlappingAreas.empty());
    EXPECT_TRUE(rep.nestingResult.nestings.empty());
    EXPECT_FALSE(rep.legacyGeometryDropped);

    const auto& objects = rep.engravings.objects<Segment>();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(rep.engravings.objectCount(), 3u);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Ids run on across the features as 0, 1, 2. They neither restart for the second feature
        // nor take over the numbers 7 and 2 given above.
        EXPECT_EQ(objects[i].id, static_cast<std::int32_t>(i));
        EXPECT_EQ(objects[i].style.strokeColor, nkgeo::d2::scene::Color::yellow);
        EXPECT_EQ(objects[i].style.fontFamily, "sans-serif");
        EXPECT_EQ(objects[i].objectData, nkgeo::d2::scene::ObjectData {});
    }
    // Turned by a quarter: (10, 5) -> (-5, 10).
    EXPECT_NEAR(objects[0].geometry.from[0], -5, 1e-12);
    EXPECT_NEAR(objects[0].geometry.from[1], 10, 1e-12);
    // The same quarter turn sends (x, y) to (-y, x), so the end of `mark` at (60, 5) becomes (-5,
    // 60).
    EXPECT_NEAR(objects[2].geometry.to[1], 60, 1e-12);
    EXPECT_TRUE(rep.engravings.sceneData == nkgeo::d2::scene::SceneData {});
}

TEST(TwoDimRepresentationBuilder, GraphWithoutFacesGivesTheDefaultRepresentation)
{
    EXPECT_EQ(createTwoDimRepresentation(BendGraph {}, {}, false), kelo::cam::TwoDimRepresentation {});
}

} // namespace

namespace {

TEST(TwoDimRepresentationBuilder, EveryBendGetsItsZoneAndItsClippedLine)
{
    const auto part = bendtest::platePart(2.0);
    ASSERT_TRUE(part);
    // A zone 10 wide (inner radius 3): the line runs through its middle.
    const auto zoned = createTwoDimRepresentation(bendtest::lGraph(50, 30, 40, pi / 2, 5, 10, part), 0.0, false);
    // Both outer lists have one entry per bend and are read by the same index; the inner lists
    // hold the pieces belonging to that bend.
    ASSERT_EQ(zoned.bendZones.size(), 1u);
    ASSERT_EQ(zoned.bendLines.size(), 1u);
    ASSERT_EQ(zoned.bendZones[0].size(), 1u);
    const auto zoneBox = zoned.bendZones[0][0].outerPolygon.boundingBox();
    EXPECT_NEAR(zoneBox.lower[0], 50, 1e-6);
    EXPECT_NEAR(zoneBox.upper[0], 60, 1e-6);
    ASSERT_EQ(zoned.bendLines[0].size(), 1u);
    EXPECT_NEAR(zoned.bendLines[0][0].from[0], 55, 1e-6);
    // The length is compared without its sign because the direction of the line is not part of
    // what is promised.
    EXPECT_NEAR(std::abs(zoned.bendLines[0][0].to[1] - zoned.bendLines[0][0].from[1]), 40, 1e-6);
    ASSERT_EQ(zoned.innerOuterPolygons.size(), 1u);
    // The flanges and the zone between them merge into one contour: 50 + 10 + 30 = 90 long and 40
    // wide.
    EXPECT_NEAR(zoned.innerOuterPolygons[0].area(), 90 * 40, 1e-3);
    EXPECT_TRUE(zoned.overlappingAreas.empty());

    // A sharp bend (outer radius = thickness) has no zone: its line is
    // clipped against the cutting contour, so it ends on the material.
    const auto sharp = createTwoDimRepresentation(bendtest::lGraph(50, 30, 40, pi / 2, 2, 0, part), 0.0, false);
    ASSERT_EQ(sharp.bendLines.size(), 1u);
    // A bend without a zone still gets its entry, an empty one, so that zones and lines keep
    // matching by index.
    ASSERT_EQ(sharp.bendZones.size(), 1u);
    EXPECT_TRUE(sharp.bendZones[0].empty());
    ASSERT_FALSE(sharp.bendLines[0].empty());
    // Clipping may split a line, so each piece is checked. With no zone between the flanges, the
    // bend lies at x = 50, where flange 0 ends.
    for (const auto& piece : sharp.bendLines[0]) {
        EXPECT_NEAR(piece.from[0], 50, 1e-6);
        EXPECT_GE(std::min(piece.from[1], piece.to[1]), -1e-6);
        EXPECT_LE(std::max(piece.from[1], piece.to[1]), 40 + 1e-6);
    }
}

TEST(TwoDimRepresentationBuilder, OverlapsOfUnfoldedFlangesUnlessSkipped)
{
    const auto part = bendtest::platePart(2.0);
    ASSERT_TRUE(part);
    // Flange 1 placed back over flange 0: laid flat it covers [20, 50] of it.
    auto graph = bendtest::lGraph(50, 30, 40, pi / 2, 5, 10, part);
    // The edge is dereferenced unchecked, which relies on lGraph having joined vertices 0 and 1.
    auto& bend = graph[*graph.edge(0, 1)];
    bend.vertexBendData[1] = { 1, nkcad::bendgraph::makeFrame2d(30, 0, 1, 0, 0, 1) };
    const auto rep = createTwoDimRepresentation(graph, 0.0, false);
    ASSERT_EQ(rep.overlappingAreas.size(), 1u);
    // Flange 1 lies over flange 0 with its full 30 x 40, so the overlap equals its whole area.
    EXPECT_NEAR(rep.overlappingAreas[0].area(), 30 * 40, 1e-3);
    // The graph is the same one that just gave an overlap, so the empty list comes from the last
    // argument alone.
    EXPECT_TRUE(createTwoDimRepresentation(graph, 0.0, true).overlappingAreas.empty());
}

} // namespace
