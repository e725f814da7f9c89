/*
 * Builds small solids, loose line sets and imported STEP parts, and compares the outline seen by a
 * camera with areas worked out by hand. Most tests go through projectOutline from an assembly to
 * one polygon; two feed lines straight to closedLoops, which shows how loops are found without any
 * projection. Areas are signed, positive for counter-clockwise loops, so many checks cover the
 * direction of the outline as well as its size. The two fixture tests fail rather than skip when
 * their file can't be read.
 */
#include "d3tod2/outlineloops.h"
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/d3tod2/outline.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <numbers>

using namespace nkgeo;
using namespace nkgeo::d3;
using namespace nkgeo::d3tod2;

namespace {

// Runs counter-clockwise when x0 < x1 and y0 < y1, so the signed area is positive. Each segment
// starts where the one before it ends.
d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    d2::Path p;
    p.push_back(d2::Segment(Point2d(x0, y0), Point2d(x1, y0)));
    p.push_back(d2::Segment(Point2d(x1, y0), Point2d(x1, y1)));
    p.push_back(d2::Segment(Point2d(x1, y1), Point2d(x0, y1)));
    p.push_back(d2::Segment(Point2d(x0, y1), Point2d(x0, y0)));
    return d2::Polygon(p);
}

// Extrudes the region along z. The offset goes into the node's coordinate system and not into the
// geometry, so tests that pass one also check that node placement is applied.
std::shared_ptr<Assembly> prism(const d2::InnerOuterPolygon& region, double height, const Vector3d& offset = {})
{
    auto node = Assembly::create();
    node->setBrep(Brep::fromArea(d2::createArea(region), Vector3d(0, 0, height)));
    node->coordinateSystem.origin = offset;
    return node;
}

// Looks at start points only. That is enough for a closed polygon of straight lines, where each
// end point is the start of the next segment.
Box2d box(const d2::Polygon& p)
{
    Box2d b;
    for (const auto& s : p.segments) {
        b.lower = Point2d(std::min(b.lower.x(), s.from.x()), std::min(b.lower.y(), s.from.y()));
        b.upper = Point2d(std::max(b.upper.x(), s.from.x()), std::max(b.upper.y(), s.from.y()));
    }
    return b;
}

} // namespace

TEST(Outline, CubeAlongAFaceNormalIsASquareAndSheetsLoseTheirHoles)
{
    const Camera3 top { Point3d(5, 5, 100), Point3d(5, 5, 0), Vector3d(0, 1, 0) };
    const auto cube = prism({ rectangle(0, 0, 10, 10), {} }, 10);
    const d2::Polygon square = projectOutline(cube, top);
    EXPECT_EQ(square.segments.size(), 4u);
    EXPECT_NEAR(square.signedArea(), 100.0, 1e-9);
    for (const auto& s : square.segments) {
        EXPECT_TRUE(s.isLine());
    }

    // The plate is 40 x 20 = 800; with its 10 x 10 hole taken out it would measure 700.
    const auto holed = prism({ rectangle(0, 0, 40, 20), { rectangle(5, 5, 15, 15) } }, 1.5);
    EXPECT_NEAR(projectOutline(holed, top).signedArea(), 800.0, 1e-9) << "holes do not appear";

    // Two bodies whose images do not touch: the larger wins.
    auto pair = Assembly::create();
    pair->addSubAssembly(prism({ rectangle(0, 0, 10, 10), {} }, 1));
    pair->addSubAssembly(prism({ rectangle(0, 0, 30, 10), {} }, 1, Vector3d(50, 0, 0)));
    const d2::Polygon larger = projectOutline(pair, top);
    EXPECT_NEAR(larger.signedArea(), 300.0, 1e-9);
    // The shifted body starts at x = 50 in the model and the other at 0. The camera stands at x =
    // 5, so the limit tells them apart even if view coordinates are counted from the camera.
    EXPECT_GT(box(larger).lower.x(), 5.0) << "the shifted body, in view coordinates";

    // Overlapping images join into one outline.
    auto overlapping = Assembly::create();
    overlapping->addSubAssembly(prism({ rectangle(0, 0, 10, 10), {} }, 1));
    overlapping->addSubAssembly(prism({ rectangle(5, 5, 15, 15), {} }, 1, Vector3d(0, 0, 3)));
    // 100 + 100 less the shared 5 x 5 square gives 175. The second body also sits 3 higher, so the
    // two overlap in the image without touching in space.
    EXPECT_NEAR(projectOutline(overlapping, top).signedArea(), 175.0, 1e-9);
}

TEST(Outline, NothingThatClosesARegionGivesTheEmptyPolygon)
{
    const Camera3 top { Point3d(0, 0, 100), Point3d(0, 0, 0), Vector3d(0, 1, 0) };
    EXPECT_TRUE(projectOutline(Assembly::create(), top).segments.empty());
    EXPECT_TRUE(projectOutline(nullptr, top).segments.empty());
    // A flat face seen exactly edge-on.
    auto face = Assembly::create();
    // A zero extrusion vector leaves the flat square in the plane z = 0.
    face->setBrep(Brep::fromArea(d2::createArea(Box2d { Point2d(0, 0), Point2d(10, 10) }), Vector3d(0, 0, 0)));
    // The view runs along y, inside the plane of the face, so the square shrinks to a line with no
    // area.
    const Camera3 side { Point3d(5, -100, 0), Point3d(5, 0, 0), Vector3d(0, 0, 1) };
    EXPECT_TRUE(projectOutline(face, side).segments.empty());
}

TEST(Outline, CylinderEndsAreMeshPolylines)
{
    const Camera3 top { Point3d(0, 0, 100), Point3d(0, 0, 0), Vector3d(0, 1, 0) };
    auto tube = Assembly::create();
    tube->setBrep(Brep::fromArea(d2::createArea(10.0, Point2d(0, 0)), Vector3d(0, 0, 20)));
    const d2::Polygon circle = projectOutline(tube, top);
    ASSERT_GT(circle.segments.size(), 8u);
    for (const auto& s : circle.segments) {
        EXPECT_TRUE(s.isLine());
    }
    // The tolerance is about 15.7. A regular polygon inscribed in the circle passes with 12 sides
    // (area 300) but not with 11 (about 297.4), so this asks for a finer mesh than the segment
    // count above does.
    EXPECT_NEAR(circle.signedArea(), std::numbers::pi * 100.0, 0.05 * std::numbers::pi * 100.0);
}

TEST(Outline, LoopsOfCrossingAndNearlyMeetingLines)
{
    // Two crossing squares drawn as loose lines whose ends miss by less than the snap distance.
    d2::Path lines;
    for (const auto& s : rectangle(0, 0, 4, 4).segments) {
        lines.push_back(s);
    }
    for (const auto& s : rectangle(2, 2, 6, 6).segments) {
        // Only the start is moved, so each line misses the end of its neighbour by about 0.00036.
        lines.push_back(d2::Segment(s.from + Vector2d(0.0002, -0.0003), s.to));
    }
    const auto loops = d3tod2::detail::closedLoops(lines);
    double outer = 0.0;
    int counterClockwise = 0;
    for (const auto& loop : loops) {
        // Loops of the other orientation are passed over; only the counter-clockwise ones count as
        // outer boundaries here.
        if (loop.orientation() == 1) {
            ++counterClockwise;
            outer = std::max(outer, loop.signedArea());
        }
    }
    // The squares overlap in the 2 x 2 region between (2, 2) and (4, 4). That region must not come
    // back as a counter-clockwise loop of its own.
    EXPECT_EQ(counterClockwise, 1);
    // 16 + 16 - 4 = 28, with a tolerance that leaves room for the shifted starts.
    EXPECT_NEAR(outer, 28.0, 1e-2);
    EXPECT_TRUE(d3tod2::detail::closedLoops({}).empty());
}

TEST(Outline, FixtureTubeOutlineAlongItsAxis)
{
    const std::string text = fixtures::read("generated/tube_rect_60x40.step", fixtures::sourceRoot());
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/tube_rect_60x40.step");
    }
    // The default logger is kept and put back after the import, so only messages logged in between
    // are dropped.
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::null_sink_mt>()));
    auto root = readStep(text);
    ASSERT_TRUE(root);
    finalize(*root, nullptr);
    spdlog::set_default_logger(previous);
    const Box3d b = worldBoundingBox(*root);
    const Vector3d e = b.upper - b.lower;
    // Look along the longest extent: the outline is the outer 60 x 40 rectangle with rounded corners.
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
        if (e[i] > e[axis]) {
            axis = i;
        }
    }
    const Point3d c = Point3d::fromVector(0.5 * (b.lower.toVector() + b.upper.toVector()));
    Vector3d along {};
    along[axis] = 1000.0;
    Vector3d up {};
    // Taking the next axis in cyclic order keeps up perpendicular to the view: for axis 2 the
    // index is (2 + 1) % 3 = 0, which is x.
    up[(axis + 1) % 3] = 1.0;
    const d2::Polygon outline = projectOutline(root, { c + along, c, up });
    // Each rounded corner of radius r loses a square of side r less a quarter disc, so four of
    // them lose (4 - pi) r². With r = 4.5 that is about 17.4, leaving some 2382.6 of the 2400.
    const double cornerLoss = (4.0 - std::numbers::pi) * 4.5 * 4.5;
    EXPECT_NEAR(std::abs(outline.signedArea()), 60.0 * 40.0 - cornerLoss, 2.0);
}

// Lines that hang off the boundary (the image of a face seen edge-on, or of an
// edge standing out) cover no area: the outline runs around the covered region
// only, without going out along them and back.
TEST(Outline, LinesHangingOffTheBoundaryAreNoPartOfTheOutline)
{
    struct Case {
        const char* name;
        std::vector<d2::Segment> extra;
    };
    const auto line
        = [](double x1, double y1, double x2, double y2) { return d2::Segment(Point2d(x1, y1), Point2d(x2, y2)); };
    // The extra lines are placed against the square from (0, 0) to (2, 2). Some overlap a side,
    // some start at a corner or in the middle of a side, and some cross the boundary.
    const std::vector<Case> cases {
        { "over part of a side and on past the corner", { line(1, 0, 3, 0) } },
        { "along a whole side and past both corners", { line(-1, 0, 3, 0) } },
        { "off a corner", { line(2, 0, 3, -1) } },
        { "off a corner along the diagonal", { line(2, 2, 3, 3) } },
        { "off the middle of a side", { line(1, 0, 1, -1) } },
        { "past a corner, then branching", { line(1, 0, 3, 0), line(3, 0, 3, 1), line(3, 0, 4, -1) } },
        { "across a corner", { line(1, -1, 3, 1) } },
        { "through the square and out on both sides", { line(-1, 1, 3, 1) } },
    };
    for (const Case& c : cases) {
        d2::Path lines;
        for (const auto& s : rectangle(0, 0, 2, 2).segments) {
            lines.push_back(s);
        }
        lines.insert(lines.end(), c.extra.begin(), c.extra.end());
        // Each line goes in once in each direction, so the square alone supplies eight segments,
        // yet the outline has to come back with four.
        d2::Path bothWays;
        for (const auto& s : lines) {
            bothWays.push_back(s);
            bothWays.push_back(d2::Segment(s.to, s.from));
        }
        const auto loops = d3tod2::detail::closedLoops(bothWays);
        const d2::Polygon* outline = d3tod2::detail::largestCounterClockwiseLoop(loops);
        ASSERT_NE(outline, nullptr) << c.name;
        EXPECT_NEAR(outline->signedArea(), 4.0, 1e-9) << c.name;
        // A line that meets a side halfway, as at (1, 0), must not leave that side split in two:
        // that would give five segments with the same area.
        EXPECT_EQ(outline->segments.size(), 4u) << c.name;
        for (const auto& s : outline->segments) {
            // A detour out along a line and back encloses nothing, so the area check alone would
            // let it through; a corner outside the square gives it away.
            EXPECT_TRUE(s.from.x() > -1e-9 && s.from.x() < 2 + 1e-9 && s.from.y() > -1e-9 && s.from.y() < 2 + 1e-9)
                << c.name << ": corner (" << s.from.x() << ", " << s.from.y() << ") outside the square";
        }
    }
}

// A sheet-metal bracket seen along x: its image is one region, so the outline
// encloses the same area whichever way the camera's up points. (The union of
// the projected mesh triangles measures 13833.16 mm²; a walk that closes a
// loop wherever it meets its own track again cuts a 675 mm² flange off along
// a line inside the image in one of these views.)
TEST(Outline, FixtureBracketOutlineDoesNotDependOnTheUpDirection)
{
    const std::string text = fixtures::read("step/sm_support_bracket_t1p2.step", fixtures::sourceRoot());
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/sm_support_bracket_t1p2.step");
    }
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::null_sink_mt>()));
    auto root = readStep(text);
    ASSERT_TRUE(root);
    finalize(*root, nullptr);
    spdlog::set_default_logger(previous);
    const Box3d b = worldBoundingBox(*root);
    const Point3d c = Point3d::fromVector(0.5 * (b.lower.toVector() + b.upper.toVector()));
    // All four directions are perpendicular to the view along x, so they only turn the image by
    // quarter turns.
    for (const Vector3d& up : { Vector3d(0, 1, 0), Vector3d(0, 0, 1), Vector3d(0, -1, 0), Vector3d(0, 0, -1) }) {
        const d2::Polygon outline = projectOutline(root, { c + Vector3d(1000, 0, 0), c, up });
        // The area is compared with its sign, so the outline must also be counter-clockwise in
        // each view.
        EXPECT_NEAR(outline.signedArea(), 13833.16, 0.05)
            << "up (" << up.x() << ", " << up.y() << ", " << up.z() << ")";
    }
}
