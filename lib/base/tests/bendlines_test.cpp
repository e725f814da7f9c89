// Bend lines: the line of one bend box, the lines of a graph in the turned
// flat part, and the clipping of a line to the material.
#include "bendgraph_helpers.h"

#include <kelo/base/cam/bendlines.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/areapolygons.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kelo::cam::bendLine;
using kelo::cam::clipBendLine;
using nkgeo::Point2d;
using nkgeo::d2::Segment;
constexpr double pi = std::numbers::pi;

std::vector<nkgeo::d2::InnerOuterPolygon> contours(const nkgeo::d2::Area& area)
{
    return nkgeo::d2::innerOuterPolygons(area, 1e-4, 1e-4, 1e-4);
}

void expectLine(const Segment& s, Point2d from, Point2d to)
{
    EXPECT_NEAR(s.from[0], from[0], 1e-6);
    EXPECT_NEAR(s.from[1], from[1], 1e-6);
    EXPECT_NEAR(s.to[0], to[0], 1e-6);
    EXPECT_NEAR(s.to[1], to[1], 1e-6);
    EXPECT_TRUE(s.isLine());
}

TEST(BendLine, RunsThroughTheMiddleOfTheZoneAndEndsAtItsOutline)
{
    const auto zone = contours(bendtest::rect(0, 0, 10, 80));
    const auto line = bendLine(nkgeo::Box2d { { 0, 0 }, { 10, 80 } }, zone, {});
    ASSERT_TRUE(line);
    expectLine(*line, Point2d(5, 0), Point2d(5, 80));

    // Without a zone the line reaches one unit beyond the box; the placement maps it.
    nkgeo::CoordinateSystem2d quarter;
    quarter.origin = { 100, 0 };
    quarter.rotationMatrix.entries = { 0, 1, -1, 0 };
    const auto free = bendLine(nkgeo::Box2d { { -1, 0 }, { 1, 50 } }, {}, quarter);
    ASSERT_TRUE(free);
    EXPECT_NEAR(free->length, 52, 1e-9);
    expectLine(*free, Point2d(101, 0), Point2d(49, 0));
}

TEST(BendLine, FlatOrEmptyBoxesGiveNoLineAndAWarning)
{
    for (const auto& box :
        { nkgeo::Box2d { { 0, 0 }, { 10, 0.5 } }, nkgeo::Box2d {}, nkgeo::Box2d { { 0, 0 }, { std::nan(""), 10 } } }) {
        kelo::testing::LogCapture log;
        EXPECT_FALSE(bendLine(box, {}, {}));
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string> { "Could not create bend line." });
    }
}

TEST(ClipBendLine, KeepsThePiecesOnTheMaterial)
{
    // A 100 x 40 plate with a 10 x 10 hole at x 45..55.
    auto plate = bendtest::rect(0, 0, 100, 40);
    plate.booleanOperation(bendtest::rect(45, 15, 55, 25), 2, 1);
    const auto material = contours(plate);

    struct Case {
        const char* name;
        Segment line;
        std::vector<std::pair<Point2d, Point2d>> expected;
    };
    const std::vector<Case> cases = {
        { "crosses the hole", Segment(Point2d(-1, 20), Point2d(101, 20)),
            { { Point2d(0, 20), Point2d(45, 20) }, { Point2d(55, 20), Point2d(100, 20) } } },
        { "ends on the outline", Segment(Point2d(0, 5), Point2d(100, 5)), { { Point2d(0, 5), Point2d(100, 5) } } },
        { "ends at the hole's corner", Segment(Point2d(-5, 15), Point2d(45, 15)),
            { { Point2d(0, 15), Point2d(45, 15) } } },
        { "beside the plate", Segment(Point2d(-10, -5), Point2d(110, -5)), { { Point2d(-10, -5), Point2d(110, -5) } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = clipBendLine(c.line, material);
        ASSERT_EQ(path.size(), c.expected.size());
        for (std::size_t i = 0; i < path.size(); ++i) {
            expectLine(path[i], c.expected[i].first, c.expected[i].second);
        }
    }
}

TEST(CreateBendLines, ZoneAndSharpBendsInTheTurnedFlatPart)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    nkgeo::CoordinateSystem2d turn;
    turn.rotationMatrix.entries = { 0, 1, -1, 0 }; // +90 degrees

    // Outer radius 3, thickness 1: the zone is pi/2 * 2 = pi wide.
    const auto withZone = bendtest::lGraph(50, 30, 40, pi / 2, 3, pi, part);
    const auto lines = kelo::cam::createBendLines(withZone, turn);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0]);
    expectLine(*lines[0], Point2d(0, 50 + pi / 2), Point2d(-40, 50 + pi / 2));

    // A sharp bend (inner radius 0) has no zone: the line runs where the two
    // flanges meet, one unit beyond them at both ends.
    const auto sharp = bendtest::lGraph(50, 30, 40, pi / 2, 1, 0, part);
    const auto sharpLines = kelo::cam::createBendLines(sharp, {});
    ASSERT_TRUE(sharpLines[0]);
    EXPECT_NEAR(sharpLines[0]->length, 42, 1e-6);
    EXPECT_NEAR(sharpLines[0]->from[0], 50, 1e-6);
    EXPECT_NEAR(sharpLines[0]->to[0], 50, 1e-6);
}

} // namespace

namespace {

// Two bends between the same two flanges (a bend line split by a notch) each
// get their own line.
TEST(CreateBendLines, TwoBendsBetweenTheSameFlanges)
{
    const auto part = bendtest::platePart(1.0);
    ASSERT_TRUE(part);
    auto graph = bendtest::lGraph(50, 30, 40, pi / 2, 3, pi, part);
    auto& first = graph[*graph.edge(0, 1)];
    nkcad::bendgraph::standardData(first).area = bendtest::rect(0, 0, pi, 15);
    nkcad::bendgraph::Bend second = first;
    nkcad::bendgraph::standardData(second).area = bendtest::rect(0, 25, pi, 40);
    graph.addParallelEdge(0, 1, std::move(second));
    const auto lines = kelo::cam::createBendLines(graph, {});
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(lines[0] && lines[1]);
    expectLine(*lines[0], Point2d(50 + pi / 2, 0), Point2d(50 + pi / 2, 15));
    expectLine(*lines[1], Point2d(50 + pi / 2, 25), Point2d(50 + pi / 2, 40));
}

} // namespace
