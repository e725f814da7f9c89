/*
 * Checks the questions asked about polygons and about regions with holes, and the building of such
 * regions from loose segments. Squares and circles from a few helpers go through point and polygon
 * tests, then through a table of pairwise relations and crossing points. Regions made of an outer
 * contour and holes are then tested for orientation, area, scaling and overlap, and a layered
 * drawing for its lookups. The last tests feed segments in any order to buildInnerOuterPolygons
 * and compare either the finished region or the location reported with a failure.
 */
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/polygonrelation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::PolygonRelation;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;
using R = PolygonRelation;

// Starts at the lower left corner and runs counterclockwise for a positive side, so the area is
// positive. The first point matters to the error tests, which expect it as the location of some
// faults.
Path squarePath(double x0, double y0, double side)
{
    const Point2d a(x0, y0), b(x0 + side, y0), c(x0 + side, y0 + side), d(x0, y0 + side);
    return Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) };
}

Polygon square(double x0, double y0, double side)
{
    return Polygon(squarePath(x0, y0, side));
}

// One arc that starts and ends at the rightmost point, (cx + r, cy).
Polygon circle(double cx, double cy, double r)
{
    return Polygon(Path { Segment({ cx + r, cy }, { cx + r, cy }, { cx, cy }, Type::arcCcw) });
}

TEST(PolygonPredicates, PointInside)
{
    const Polygon sq = square(0, 0, 10);
    struct Case {
        Point2d p;
        bool inside;
    };
    // On the boundary the answer depends on the side: a point on the bottom side counts as inside,
    // one on the top side does not. The last point is only 1e-6 below the top, within the
    // tolerance of 1e-4, and is treated like one on it.
    const Case cases[] = {
        { { 5, 5 }, true },
        { { 15, 5 }, false },
        { { -5, 5 }, false },
        { { 5, 0 }, true },
        { { 5, 10 }, false },
        { { 5, 10 - 1e-6 }, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d2::isInside(c.p, sq, 1e-4), c.inside) << c.p.x() << "," << c.p.y();
    }
    // The test points are level with corners, at y = 0 and y = 1, where a horizontal scan meets
    // vertices instead of the middle of a side.
    const Polygon diamond(Path { Segment({ 0, -1 }, { 1, 0 }), Segment({ 1, 0 }, { 0, 1 }),
        Segment({ 0, 1 }, { -1, 0 }), Segment({ -1, 0 }, { 0, -1 }) });
    EXPECT_TRUE(d2::isInside({ -0.5, 0 }, diamond, 1e-4));
    EXPECT_FALSE(d2::isInside({ -0.5, 1 }, diamond, 1e-4));
    const Polygon c = circle(0, 0, 1);
    EXPECT_TRUE(d2::isInside({ 0, 0 }, c, 1e-4));
    EXPECT_TRUE(d2::isInside({ 0.5, 0 }, c, 1e-4));
    EXPECT_FALSE(d2::isInside({ 2, 0 }, c, 1e-4));
    // An empty polygon contains no point.
    EXPECT_FALSE(d2::isInside({ 0, 0 }, Polygon(), 1e-4));
    // The same point that isInside accepts is refused here because it lies on the boundary. With
    // the flag set to true, a point outside the square is accepted.
    EXPECT_FALSE(d2::isInsideOffBoundary({ 5, 0 }, sq, false, 1e-4));
    EXPECT_TRUE(d2::isInsideOffBoundary({ 15, 5 }, sq, true, 1e-4));
}

TEST(PolygonPredicates, PolygonsRaysAndInteriorPoints)
{
    const Polygon sq = square(0, 0, 10);
    // With the flag true, a polygon counts as inside itself although the boundaries coincide.
    EXPECT_TRUE(d2::isInside(sq, sq, true, 1e-4));
    EXPECT_TRUE(d2::isInside(square(2, 2, 3), sq, false, 1e-4));
    // The small square reaches to 11 and so sticks out of the one that ends at 10.
    EXPECT_FALSE(d2::isInside(square(8, 8, 3), sq, false, 1e-4));
    // The ray going right from the centre hits the side x = 10; the one from (20, 5) starts beyond
    // the square and moves away.
    EXPECT_FALSE(d2::isRayFree(sq, { 1, 0 }, { 5, 5 }));
    EXPECT_TRUE(d2::isRayFree(sq, { 1, 0 }, { 20, 5 }));
    const Point2d ip = sq.interiorPoint();
    EXPECT_NEAR(ip.x(), 5, 1e-12);
    EXPECT_NEAR(ip.y(), 5, 1e-12);
    // The rectangle is clockwise, so this shows that the point found lies inside for that
    // orientation too.
    const Point2d cw = d2::interiorPoint(d2::createRectangle({ 0, 0 }, { 4, 2 }));
    EXPECT_TRUE(d2::isInside(cw, d2::createRectangle({ 0, 0 }, { 4, 2 }), 1e-4));
    // A degenerate chain: the midpoint of its longest segment.
    const Point2d open = d2::interiorPoint(Polygon(Path { Segment({ 0, 0 }, { 2, 0 }) }));
    EXPECT_EQ(open, Point2d(1, 0));
    EXPECT_TRUE(d2::intersects(square(5, 5, 10), sq, 1e-4));
    EXPECT_FALSE(d2::intersects(square(20, 5, 10), sq, 1e-4));
    // The segment lies wholly within the square and meets no side, yet it counts as touching: the
    // interior belongs to the shape here.
    EXPECT_TRUE(d2::touches(Segment({ 5, 5 }, { 6, 6 }), sq, 1e-4));
    EXPECT_TRUE(d2::isOnBoundary({ 10, 5 }, sq, 1e-4, 1e-4));
    EXPECT_FALSE(d2::isOnBoundary({ 9, 5 }, sq, 1e-4, 1e-4));
}

TEST(PolygonRelation, Table)
{
    const Polygon sq = square(0, 0, 10);
    Path rotatedStart = squarePath(0, 0, 10);
    // Brings the third side to the front, so the same loop now starts at (10, 10).
    std::rotate(rotatedStart.begin(), rotatedStart.begin() + 2, rotatedStart.end());
    struct Case {
        const char* name;
        Polygon a, b;
        std::uint8_t expected;
    };
    // The whole byte is compared, so a bit that is not listed must be clear. Contact at a corner
    // or along a side without common area gives 0. An empty polygon lies inside any operand shown
    // here, including another empty one, but overlaps none.
    const Case cases[] = {
        { "same loop, other start", sq, Polygon(rotatedStart), R::overlapping | R::firstInSecond | R::secondInFirst },
        { "same loop reversed", sq, Polygon(d2::reversed(squarePath(0, 0, 10))),
            R::overlapping | R::firstInSecond | R::secondInFirst },
        { "apart", sq, square(20, 0, 5), 0 },
        { "touching at a corner", sq, square(10, 10, 5), 0 },
        { "touching along a side", sq, square(10, 0, 10), 0 },
        { "strictly inside", square(2, 2, 3), sq, R::overlapping | R::firstInSecond },
        { "containing", sq, square(2, 2, 3), R::overlapping | R::secondInFirst },
        { "crossing", sq, square(5, 5, 10), R::overlapping },
        { "inside touching a side", square(0, 2, 3), sq, R::overlapping | R::firstInSecond },
        { "boxes exactly tol apart", sq, square(10 + 1e-4, 0, 5), 0 },
        { "equal circles", circle(0, 0, 1), circle(0, 0, 1), R::overlapping | R::firstInSecond | R::secondInFirst },
        { "small circle touching inside", circle(0.5, 0, 0.5), circle(0, 0, 1), R::overlapping | R::firstInSecond },
        { "circles apart", circle(0, 0, 1), circle(3, 0, 1), 0 },
        { "empty first", Polygon(), sq, R::firstInSecond },
        { "empty second", sq, Polygon(), R::secondInFirst },
        { "both empty", Polygon(), Polygon(), R::firstInSecond | R::secondInFirst },
    };
    for (const auto& c : cases) {
        // Both results of a case come from one call: containment either way and overlap are
        // separate bits, so a crossing pair has the overlap bit alone.
        EXPECT_EQ(d2::relation(c.a, c.b, 1e-4).bits, c.expected) << c.name;
    }
}

TEST(PolygonRelation, MeetingPointsAndOrder)
{
    const auto points = d2::intersectionPoints(square(0, 0, 10), square(5, 5, 10), 1e-4);
    ASSERT_EQ(points.size(), 2u);
    // The right side of the first square is reached before its top, and the points come in that
    // order.
    EXPECT_EQ(points[0], Point2d(10, 5));
    EXPECT_EQ(points[1], Point2d(5, 10));
    // A crossing on a vertex of the first polygon is listed once.
    const auto vertex = d2::intersectionPoints(square(0, 0, 10),
        Polygon(Path { Segment({ 5, 5 }, { 15, 15 }), Segment({ 15, 15 }, { 15, 5 }), Segment({ 15, 5 }, { 5, 5 }) }),
        1e-4);
    // The diagonal from (5, 5) to (15, 15) passes through the corner (10, 10), which belongs to
    // two sides and could be found on both.
    EXPECT_EQ(std::count(vertex.begin(), vertex.end(), Point2d(10, 10)), 1);
    const Segment arc({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw);
    // Neither point near an arc end lies exactly on the arc; each is 0.00005 off its end. The one
    // at the start comes before the top of the half circle, the one at the far end after it.
    EXPECT_TRUE(d2::isBeforeOnSegment(arc, { 1, 0.00005 }, { 0, 1 }));
    EXPECT_FALSE(d2::isBeforeOnSegment(arc, { -1, 0.00005 }, { 0, 1 }));
    EXPECT_TRUE(d2::isBeforeOnBoundary(square(0, 0, 10), 1e-4, { 5, 0 }, { 10, 5 }));
    // Points away from the boundary have no order on it, and the answer is false.
    EXPECT_FALSE(d2::isBeforeOnBoundary(square(0, 0, 10), 1e-4, { 20, 20 }, { 30, 30 }));
}

// Takes the polygons as they are and does not orient them, so a region built from two
// counterclockwise squares is not normalized.
InnerOuterPolygon region(Polygon outer, std::vector<Polygon> inner)
{
    InnerOuterPolygon r;
    r.outerPolygon = std::move(outer);
    r.innerPolygons = std::move(inner);
    return r;
}

TEST(InnerOuterPolygon, OrientationAreaAndMaps)
{
    const Polygon hole = square(4, 4, 2);
    // The two loops give all four combinations of directions. The area is 100 - 4 = 96 in each, so
    // it must not depend on the signs of the contours.
    for (const auto& outer : { square(0, 0, 10), Polygon(d2::reversed(squarePath(0, 0, 10))) }) {
        for (const auto& inner : { hole, Polygon(d2::reversed(hole.segments)) }) {
            auto r = region(outer, { inner });
            EXPECT_DOUBLE_EQ(r.area(), 96);
            // Normalized means a counterclockwise outer contour with a clockwise hole.
            EXPECT_EQ(r.isNormalized(), outer.signedArea() > 0 && inner.signedArea() < 0);
            r.normalizeOrientation();
            EXPECT_TRUE(r.isNormalized());
            // The hole is centred on (5, 5) like the outer square, so removing it leaves the
            // centroid in place.
            EXPECT_NEAR(r.centroid().x(), 5, 1e-12);
        }
    }
    const auto normal = d2::normalized(region(square(0, 0, 10), { hole }));
    // Orientation -1 turns the whole region round: the outer contour becomes clockwise and the
    // hole counterclockwise.
    EXPECT_EQ(d2::oriented(normal, -1).outerPolygon.orientation(), -1);
    EXPECT_EQ(d2::oriented(normal, -1).innerPolygons[0].orientation(), 1);
    EXPECT_EQ(d2::oriented(normal, 1).outerPolygon.orientation(), 1);
    // The matrix negates y. Mirroring reverses the contours, and transform does not normalize them
    // again.
    const auto mirrored = d2::transform(normal, nkgeo::CoordinateSystem2d { { 0, 0 }, { 1, 0, 0, -1 } });
    EXPECT_LT(mirrored.outerPolygon.signedArea(), 0);
    // The outer side shrinks from 10 to 1e-5, too short for a segment to survive, so there is no
    // region to return.
    EXPECT_FALSE(d2::scaled(1e-6, region(square(0, 0, 10), { square(4, 4, 1e-1) })).has_value());
    const auto doubled = d2::scaled(2, normal);
    ASSERT_TRUE(doubled.has_value());
    // Lengths double, so the area grows fourfold: 96 * 4 = 384.
    EXPECT_DOUBLE_EQ(doubled->area(), 384);
    EXPECT_DOUBLE_EQ(d2::translate(Vector2d(1, 1), normal).outerPolygon.boundingBox().lower.x(), 1);
}

TEST(InnerOuterPolygon, OverlapAndInside)
{
    const auto withHole = d2::normalized(region(square(0, 0, 10), { square(2, 2, 4) }));
    // The hole covers 2 to 6 in both directions, so the square from 3 to 4 lies entirely in empty
    // space.
    EXPECT_FALSE(d2::overlaps(region(square(3, 3, 1), {}), withHole, 1e-4));
    // The square from 1 to 7 surrounds the hole: it shares material with the region and so
    // overlaps, but it also covers the hole and so is not inside.
    EXPECT_TRUE(d2::overlaps(region(square(1, 1, 6), {}), withHole, 1e-4));
    EXPECT_FALSE(d2::isInside(square(1, 1, 6), withHole, 1e-4));
    EXPECT_TRUE(d2::isInside(square(7, 7, 2), withHole, 1e-4));
}

TEST(Layered, Lookups)
{
    d2::Layered drawing;
    drawing.layers = { { "outline", 1 }, { "marks", 7 }, { "again", 1 } };
    // The first number of each pair is a position in layers, not a layer's own number: paths 0 and
    // 2 belong to "marks", path 1 to "outline".
    drawing.layeredPaths = { { 1, squarePath(0, 0, 1) }, { 0, squarePath(0, 0, 5) }, { 1, squarePath(2, 2, 1) } };
    // The lookup by layer is built from layeredPaths and has to be rebuilt after they are filled
    // in.
    drawing.rebuildDescriptors();
    EXPECT_EQ(drawing.layerToLayeredPathDescriptors, (std::vector<std::vector<std::uint32_t>> { { 1 }, { 0, 2 }, {} }));
    // findLayer searches by the layer's own number. Two layers carry 1, and the first of them is
    // returned.
    EXPECT_EQ(drawing.findLayer(1), 0u);
    EXPECT_FALSE(drawing.findLayer(3).has_value());
    EXPECT_EQ(drawing.paths(1).size(), 2u);
    EXPECT_TRUE(drawing.paths(2).empty());
    // A position past the last layer gives an empty result rather than an error.
    EXPECT_TRUE(drawing.paths(99).empty());
    EXPECT_EQ(drawing.allSegments().size(), 12u);
    auto copy = drawing;
    // Clearing a path in the copy must leave the original with its 4 segments.
    copy.layeredPaths[0].second.clear();
    EXPECT_EQ(drawing.layeredPaths[0].second.size(), 4u);
}

// Keeps the order of the paths and of their segments, on which the expected error locations
// depend.
std::vector<Segment> segmentsOf(const std::vector<Path>& paths)
{
    std::vector<Segment> r;
    for (const auto& p : paths) {
        r.insert(r.end(), p.begin(), p.end());
    }
    return r;
}

TEST(BuildInnerOuterPolygons, Regions)
{
    // Any order and direction.
    auto sq = segmentsOf({ squarePath(0, 0, 10) });
    // Two sides trade places and a third is turned round, so the builder has to join the sides by
    // their end points.
    std::swap(sq[0], sq[2]);
    sq[1] = Segment(sq[1].to, sq[1].from);
    auto built = d2::buildInnerOuterPolygons(sq, 1e-4, nullptr);
    ASSERT_TRUE(built.has_value());
    EXPECT_TRUE(built->innerPolygons.empty());
    EXPECT_DOUBLE_EQ(built->area(), 100);

    // Circle first: still the hole.
    const Segment c({ 6, 5 }, { 6, 5 }, { 5, 5 }, Type::arcCcw);
    // The circle comes first in the input, so the outer contour cannot simply be the first one
    // found.
    std::vector<Segment> withCircle { c };
    const auto sqs = segmentsOf({ squarePath(0, 0, 10) });
    withCircle.insert(withCircle.end(), sqs.begin(), sqs.end());
    built = d2::buildInnerOuterPolygons(withCircle, 1e-4, nullptr);
    ASSERT_TRUE(built.has_value());
    ASSERT_EQ(built->innerPolygons.size(), 1u);
    EXPECT_TRUE(built->innerPolygons[0].isCircle());
    EXPECT_EQ(built->outerPolygon.segments.size(), 4u);

    // Dust disappears; a gap below tol is bridged.
    auto gappy = segmentsOf({ squarePath(0, 0, 10) });
    // A piece 1e-5 long is far below the tolerance of 0.1 and is dropped, where it would otherwise
    // remain as an open end.
    gappy.push_back(Segment({ 3, 3 }, { 3, 3.00001 }));
    // Starts 0.05 away from the corner (10, 0), within the tolerance of 0.1.
    gappy[1] = Segment({ 10.05, 0 }, { 10, 10 });
    built = d2::buildInnerOuterPolygons(gappy, 0.1, nullptr);
    ASSERT_TRUE(built.has_value());
    // The test is much finer than the gap was, so the ends must have been moved together and not
    // merely accepted as close.
    EXPECT_TRUE(d2::isClosed(built->outerPolygon.segments, 1e-12));
}

// A plate of 10 x 10 holes, one of them holding an island.
std::vector<Segment> manyHolesAndAnIsland()
{
    std::vector<Path> paths { squarePath(0, 0, 100) };
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            paths.push_back(squarePath(2 + 10 * i, 2 + 10 * j, 6));
        }
    }
    // The hole with i = j = 5 covers 52 to 58 in both directions, so this square from 54.5 to 55.5
    // lies within it.
    paths.push_back(squarePath(54.5, 54.5, 1));
    return segmentsOf(paths);
}

TEST(BuildInnerOuterPolygons, PlatesOfManyHolesInEveryOrder)
{
    // Holes in rows and columns, given row by row, column by column and
    // mixed, the outline anywhere among them: the same region each time.
    std::vector<Path> holes;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            holes.push_back(squarePath(1 + 5 * i, 1 + 5 * j, 2));
        }
    }
    const Path outline = squarePath(0, 0, 200);
    for (int order = 0; order < 3; ++order) {
        std::vector<Path> paths = holes;
        if (order == 1) {
            std::reverse(paths.begin(), paths.end());
        } else if (order == 2) {
            // Swaps 0 with 1599, 7 with 1592 and so on. No partner is itself a multiple of 7, so a
            // later swap never undoes an earlier one.
            for (std::size_t k = 0; k + 7 < paths.size(); k += 7) {
                std::swap(paths[k], paths[paths.size() - 1 - k]);
            }
        }
        // Places the outline at position 0, 500 or 1000 among the 1600 holes.
        paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(order * 500), outline);
        const auto built = d2::buildInnerOuterPolygons(segmentsOf(paths), 1e-4, nullptr);
        ASSERT_TRUE(built.has_value()) << order;
        EXPECT_EQ(built->innerPolygons.size(), holes.size()) << order;
        EXPECT_DOUBLE_EQ(built->outerPolygon.boundingBox().upper.x(), 200) << order;
        // 40000 for the plate less 1600 holes of area 4 leaves 33600.
        EXPECT_NEAR(built->area(), 200.0 * 200 - 1600 * 4, 1e-6) << order;
    }
}

TEST(BuildInnerOuterPolygons, ErrorLocations)
{
    // Also the value that location holds before each call; a case that expects it is one where no
    // place is named.
    const Point2d unset(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double tol;
        Point2d location;
    };
    auto open = segmentsOf({ squarePath(0, 0, 10) });
    // Without its last side the square has loose ends at (0, 10) and (0, 0).
    open.pop_back();
    auto three = segmentsOf({ squarePath(0, 0, 10) });
    // A third segment meets the two that already share (0, 0), so the way on from there is
    // ambiguous.
    three.push_back(Segment({ 0, 0 }, { -5, -5 }));
    // The two diagonals cross at (5, 5), where no segment ends, so joining the ends alone would
    // not reveal the fault.
    auto bowTie = std::vector<Segment> { Segment({ 0, 0 }, { 10, 10 }), Segment({ 10, 10 }, { 10, 0 }),
        Segment({ 10, 0 }, { 0, 10 }), Segment({ 0, 10 }, { 0, 0 }) };
    const Case cases[] = {
        { "open polyline", open, 1e-4, { 0, 0 } },
        { "three at one point", three, 1e-4, { 0, 0 } },
        { "two squares apart", segmentsOf({ squarePath(0, 0, 10), squarePath(20, 0, 5) }), 1e-4, { 20, 0 } },
        { "island in a hole", segmentsOf({ squarePath(0, 0, 10), squarePath(2, 2, 6), squarePath(4, 4, 2) }), 1e-4,
            { 4, 4 } },
        { "bow tie", bowTie, 1e-4, { 5, 5 } },
        { "crossing contours", segmentsOf({ squarePath(0, 0, 10), squarePath(5, 5, 10) }), 1e-4, { 10, 5 } },
        { "hole sticking out", segmentsOf({ squarePath(0, 0, 10), squarePath(5, 5, 10) }), 1e-4, { 10, 5 } },
        // Two pairs of holes cross; the pair first in input order is named,
        // though the other lies further left.
        { "two crossing pairs",
            segmentsOf({ squarePath(0, 0, 100), squarePath(60, 40, 10), squarePath(10, 40, 10), squarePath(65, 45, 10),
                squarePath(15, 45, 10) }),
            1e-4, { 70, 45 } },
        { "island in one hole of many", manyHolesAndAnIsland(), 1e-4, { 54.5, 54.5 } },
        { "tol 0", segmentsOf({ squarePath(0, 0, 10) }), 0.0, unset },
        { "nothing", {}, 1e-4, unset },
        { "only dust", { Segment({ 0, 0 }, { 0, 1e-5 }) }, 1e-4, unset },
        { "not a number", { Segment({ std::nan(""), 0 }, { 1, 0 }) }, 1e-4, unset },
    };
    for (const auto& c : cases) {
        Point2d location = unset;
        EXPECT_FALSE(d2::buildInnerOuterPolygons(c.segments, c.tol, &location).has_value()) << c.name;
        // A NaN is unequal even to itself, so that case needs its own check. The test for an empty
        // list comes first because front() may not be called on one.
        if (std::isnan(c.segments.empty() ? 0.0 : c.segments.front().from.x())) {
            EXPECT_TRUE(std::isnan(location.x())) << c.name;
        } else {
            EXPECT_EQ(location, c.location) << c.name;
        }
    }
    // A flat contour that crosses nothing: area 5e-5.
    Point2d location = unset;
    // Twice the area is 100 * 1e-6 = 1e-4. The contour closes and does not cross itself, yet it is
    // refused for being flat, with its first point as the location.
    const std::vector<Segment> flat { Segment({ 0, 0 }, { 100, 0 }), Segment({ 100, 0 }, { 200, 1e-6 }),
        Segment({ 200, 1e-6 }, { 0, 0 }) };
    EXPECT_FALSE(d2::buildInnerOuterPolygons(flat, 1e-4, &location).has_value());
    EXPECT_EQ(location, Point2d(0, 0));
}

} // namespace
