// Integer polygon values, conversions and queries.
#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/intqueries.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/inttypes.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

// With x0 < x1 and y0 < y1 the ring is counterclockwise from its lower left corner. The start
// matters, since the tests compare rings point by point.
IntRing square(int x0, int y0, int x1, int y1)
{
    return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
}

// Gives each point a default origin. The size is read before the points are moved away, so both
// vectors end up equally long.
PolygonizedRing polygonized(std::vector<Point2d> points)
{
    PolygonizedRing r;
    r.origins.resize(points.size());
    r.points = std::move(points);
    return r;
}

} // namespace

TEST(IntTypes, OrientationAreaAndBoxes)
{
    // Rings without a winding give 0: too few points, or all of them on one line.
    EXPECT_EQ(orientation({ { 0, 0 }, { 1, 0 } }), 0);
    EXPECT_EQ(orientation({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), 0);
    EXPECT_EQ(orientation({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), 1);
    EXPECT_EQ(orientation({ { 0, 1 }, { 1, 0 }, { 0, 0 } }), -1);

    BoostPolygon<int> p;
    p.outer = square(0, 0, 10, 10);
    p.holes.push_back({ { 2, 2 }, { 2, 4 }, { 4, 4 }, { 4, 2 } });
    p.holes.push_back({ { 5, 5 }, { 6, 6 } });
    // Areas are doubled: 200 for the outer square less 8 for the 2 by 2 hole. The hole of two
    // points encloses nothing and changes nothing.
    EXPECT_EQ(area(p), 192);

    // The compact form alternates x and y: { 0, 0, 2, 3 } stands for the corners (0, 0), (2, 0),
    // (2, 3), (0, 3).
    RectilinearPolygon r({ 0, 0, 2, 3 });
    EXPECT_EQ(area(RectilinearPolygon({ 0, 0 })), 0);
    EXPECT_EQ(area(r), 12);
    reverse(r);
    // Read back, this is (2, 0), (0, 0), (0, 3), (2, 3): the same rectangle clockwise, hence the
    // negative area below.
    EXPECT_EQ(r.coordinates, (std::vector<std::int32_t> { 2, 0, 0, 3 }));
    EXPECT_EQ(area(r), -12);
    RectilinearPolygon one(std::vector<std::int32_t> { 7 });
    reverse(one);
    EXPECT_EQ(one.coordinates, std::vector<std::int32_t> { 7 });

    // The box of nothing is inside out, so taking the minimum and maximum with another box yields
    // that other box. The lowest int is written as a difference because 2147483648 does not fit an
    // int literal.
    EXPECT_EQ(boundingBox(IntRing {}), (IntBox { 2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1 }));
    BoostPolygon<int> holesOnly;
    holesOnly.holes.push_back(square(0, 0, 1, 1));
    // Holes without an outer ring are cut from an unbounded region, so the box is the whole plane.
    // With no rings at all it is the empty box.
    EXPECT_EQ(boundingBox(holesOnly), IntBox::wholePlane());
    EXPECT_EQ(boundingBox(BoostPolygon<int> {}), IntBox::empty());
    EXPECT_EQ(boundingBox(RectilinearPolygon({ 1, 2, 5, 7 })), (IntBox { 1, 2, 5, 7 }));

    const IntRing tri { { 0, 0 }, { 4, 0 }, { 0, 3 } };
    // The edge at the last index closes the ring, running from the last point back to the first;
    // the indexed vector below follows the same rule.
    EXPECT_EQ(edge(tri, 2), (IntEdge { { 0, 3 }, { 0, 0 } }));
    const nkstd::IndexedVector<d1::IntervalIndex, Point2d> samples(
        std::vector<Point2d> { { 0.0, 0.0 }, { 1.0, 0.0 }, { 1.0, 1.0 } });
    EXPECT_EQ(edge(samples, d1::IntervalIndex(2)), (std::pair { Point2d(1.0, 1.0), Point2d(0.0, 0.0) }));
}

TEST(IntTypes, CompactForm)
{
    // The compact form has to start with a horizontal edge. This ring starts with a vertical one,
    // so its form begins at the second point, (0, 5), and the way back to points starts there too:
    // the same ring, rotated by one.
    const std::vector<IntPoint> verticalFirst { { 0, 0 }, { 0, 5 }, { 4, 5 }, { 4, 0 } };
    EXPECT_EQ(compactCoordinates(verticalFirst), (std::vector<std::int32_t> { 0, 5, 4, 0 }));
    EXPECT_EQ(toPoints(RectilinearPolygon({ 0, 5, 4, 0 })),
        (std::vector<IntPoint> { { 0, 5 }, { 4, 5 }, { 4, 0 }, { 0, 0 } }));
    // A ring whose first edge is horizontal keeps its starting point.
    EXPECT_EQ(RectilinearPolygon(square(0, 0, 2, 3)).coordinates, (std::vector<std::int32_t> { 0, 0, 2, 3 }));
}

TEST(IntTypes, CompactVertexAccessCollinearityAndScaling)
{
    const RectilinearPolygon box({ 0, 0, 10, 5 });
    // Each corner shares one coordinate with the next: corner 1 takes its x from entry 2 and its y
    // from entry 1, and corner 3 wraps round to entry 0 for its x.
    const std::vector<IntPoint> vertices { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 0, 5 } };
    const std::vector<std::int32_t> ys { 0, 0, 5, 5 };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(vertexAt(box, i), vertices[i]) << i;
        EXPECT_EQ(vertexYAt(box, i), ys[i]) << i;
    }

    struct OnLine {
        IntPoint p1;
        IntPoint q;
        IntPoint p2;
        bool expected;
    };
    // The third row misses the line by one unit: the cross product is 10 * 6 - 10 * 5 = 10, and
    // there is no tolerance. The two rows after it have the tested point equal to an end.
    const OnLine lines[] = {
        { { 0, 0 }, { 5, 5 }, { 10, 10 }, true },
        // Beyond the end: the test is on the line, not on the segment.
        { { 0, 0 }, { 20, 20 }, { 10, 10 }, true },
        { { 0, 0 }, { 5, 6 }, { 10, 10 }, false },
        { { 3, 3 }, { 3, 3 }, { 9, 1 }, true },
        { { 3, 3 }, { 9, 1 }, { 9, 1 }, true },
        // A degenerate line through one point holds every point.
        { { 2, 2 }, { 7, -4 }, { 2, 2 }, true },
    };
    for (const auto& c : lines) {
        EXPECT_EQ(isOnLineOrEnd(c.p1, c.q.x, c.q.y, c.p2), c.expected) << c.q.x << "," << c.q.y;
    }

    struct Scaled {
        IntPoint p;
        double factor;
        IntPoint expected;
    };
    // The last row negates the lowest int, whose result 2147483648 does not fit and is held at the
    // largest int.
    const Scaled scalings[] = {
        { { 3, -7 }, -1.0, { -3, 7 } },
        { { 5, 5 }, 0.5, { 2, 2 } }, // truncated, not rounded
        { { -5, 5 }, 0.5, { -2, 2 } },
        { { std::numeric_limits<std::int32_t>::min(), 1 }, -1.0, { std::numeric_limits<std::int32_t>::max(), -1 } },
    };
    for (const auto& c : scalings) {
        BoostPolygon<int> p;
        // Repeated points and a hole of one point are no valid rings, yet scaling has to map them
        // point by point without dropping any.
        p.outer = { c.p, c.p, c.p };
        p.holes.push_back({ c.p });
        scale(p, c.factor);
        EXPECT_EQ(p.outer, (IntRing { c.expected, c.expected, c.expected })) << c.factor;
        EXPECT_EQ(p.holes.front(), IntRing { c.expected }) << c.factor;
    }
    // A reflection keeps the winding of every ring.
    BoostPolygon<int> framed;
    framed.outer = square(0, 0, 10, 10);
    framed.holes.push_back({ { 2, 2 }, { 2, 4 }, { 4, 4 }, { 4, 2 } });
    BoostPolygon<int> reflected = framed;
    // A factor of -1 negates both x and y, which amounts to a half turn. Negating just one of them
    // would turn counterclockwise rings clockwise.
    scale(reflected, -1.0);
    EXPECT_EQ(orientation(reflected.outer), orientation(framed.outer));
    EXPECT_EQ(orientation(reflected.holes.front()), orientation(framed.holes.front()));
    EXPECT_EQ(area(reflected), area(framed));
}

TEST(IntTypes, ExtremeCoordinatesDoNotOverflow)
{
    // Products of full-range coordinates need 64 bits; the doubled area of the
    // whole-range square is exact.
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min() / 2;
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max() / 2;
    const IntRing big = square(lo, lo, hi, hi);
    // The side is 2^31 - 1, so the doubled area is 2^63 - 2^33 + 2, just below the signed 64-bit
    // limit. A difference of two coordinates still fits an int.
    const double side = double(hi) - double(lo);
    EXPECT_EQ(static_cast<double>(area(big)), 2 * side * side);
    EXPECT_EQ(orientation(big), 1);
}

TEST(IntRings, ToIntRingRoundsTowardsTheRequestedSide)
{
    const std::vector<Point2d> ccw { { 0.0, 0.0 }, { 1.0, 0.0 }, { 1.0, 1.0 }, { 0.0, 1.0 } };
    // 1.0 times 10.5 is 10.5, which goes down to 10 on the inner side and up to 11 on the outer
    // side.
    EXPECT_EQ(toIntRing(polygonized(ccw), 10.5, true).ring, square(0, 0, 10, 10));
    EXPECT_EQ(toIntRing(polygonized(ccw), 10.5, false).ring, square(0, 0, 11, 11));
    // A product that is already an integer stays put; rounding outwards must not push it on to 11.
    EXPECT_EQ(toIntRing(polygonized(ccw), 10, false).ring, square(0, 0, 10, 10));

    // Inside refers to the region, not to the left or right of an edge, so the clockwise ring gets
    // the same bounds as the counterclockwise one.
    const std::vector<Point2d> cw { { 0.0, 0.0 }, { 0.0, 1.0 }, { 1.0, 1.0 }, { 1.0, 0.0 } };
    const IntRing cwInside { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } };
    const IntRing cwOutside { { 0, 0 }, { 0, 11 }, { 11, 11 }, { 11, 0 } };
    EXPECT_EQ(toIntRing(polygonized(cw), 10.5, true).ring, cwInside);
    EXPECT_EQ(toIntRing(polygonized(cw), 10.5, false).ring, cwOutside);

    const ScaledIntRing s = toIntRing(polygonized(ccw), 10.5, false);
    // Points, origins and source indices run in parallel, one entry for each integer point.
    EXPECT_EQ(s.sourceIndices, (std::vector<std::uint64_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(s.origins.size(), 4u);
}

TEST(IntRings, ToIntRingGivesEmptyResultsOnBadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Point2d> points;
        double scale;
        bool inside;
    };
    // In the first row the height is 0.1 * 10 = 1 unit, too narrow for an inner ring. In
    // "collapses to two" the repeated corner merges and leaves two points. In "beyond int" 1e9 *
    // 10 exceeds the 32-bit range.
    const Case cases[] = {
        { "narrow inside", { { 0.0, 0.0 }, { 10.0, 0.0 }, { 10.0, 0.1 }, { 0.0, 0.1 } }, 10, true },
        { "empty", {}, 10, false },
        { "one point", { { 1.0, 1.0 } }, 10, false },
        { "two points", { { 1.0, 1.0 }, { 2.0, 2.0 } }, 10, false },
        { "collapses to two", { { 0.0, 0.0 }, { 0.0, 0.0 }, { 5.0, 5.0 } }, 1, false },
        { "nan", { { 0.0, 0.0 }, { nan, 0.0 }, { 1.0, 1.0 } }, 10, false },
        { "inf", { { 0.0, 0.0 }, { inf, 0.0 }, { 1.0, 1.0 } }, 10, false },
        { "nan scale", { { 0.0, 0.0 }, { 1.0, 0.0 }, { 1.0, 1.0 } }, nan, false },
        { "beyond int", { { 0.0, 0.0 }, { 1e9, 0.0 }, { 1e9, 1e9 } }, 10, false },
    };
    for (const Case& c : cases) {
        const ScaledIntRing r = toIntRing(polygonized(c.points), c.scale, c.inside);
        // Failure is reported by emptiness alone, and all three vectors must be empty together so
        // that no stale origin or index is left behind.
        EXPECT_TRUE(r.ring.empty() && r.origins.empty() && r.sourceIndices.empty()) << c.name;
    }
    // With inside false the width test does not apply.
    EXPECT_EQ(toIntRing(polygonized(cases[0].points), 10, false).ring.size(), 4u);
    // The size limit is a parameter.
    std::vector<Point2d> many;
    // At scale 10 the circle has a radius of 1000 units and neighbouring points lie about 63
    // apart, so none merge and all 100 count against the limit.
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * M_PI * i / 100;
        many.push_back({ 100 * std::cos(a), 100 * std::sin(a) });
    }
    EXPECT_FALSE(toIntRing(polygonized(many), 10, false).ring.empty());
    // One point over the limit of 99 gives an empty result, not a shortened ring.
    EXPECT_TRUE(toIntRing(polygonized(many), 10, false, 99).ring.empty());
}

TEST(IntRings, RemoveCollinearPoints)
{
    struct Case {
        IntRing in;
        IntRing out;
    };
    // Beyond the plain midpoint: in row 2 the ring runs up to (10, 10) and back, and the spike
    // goes. In row 3 the first point itself is superfluous, seen across the seam. Three points in
    // line come back unchanged, whereas four in line shrink to a single point. In the last row a
    // repeated point goes.
    const Case cases[] = {
        { { { 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, square(0, 0, 10, 10) },
        { { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 10, 5 }, { 0, 5 } }, square(0, 0, 10, 5) },
        { { { 5, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } }, { { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } } },
        { { { 0, 0 }, { 1, 0 }, { 2, 0 } }, { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
        { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }, { { 0, 0 } } },
        { { { 0, 0 }, { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }, square(0, 0, 4, 4) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removeCollinearPoints(c.in), c.out);
    }
    BoostPolygon<int> p;
    p.outer = cases[0].in;
    // This hole lies on one line. Cleaning may leave it without area, but the list of holes keeps
    // its length.
    p.holes = { cases[4].in };
    const BoostPolygon<int> cleaned = removeCollinearPoints(p);
    EXPECT_EQ(cleaned.outer, cases[0].out);
    ASSERT_EQ(cleaned.holes.size(), 1u);
}

TEST(IntRings, TransformsMapEveryRing)
{
    // The last four numbers hold the images of (1, 0) and (0, 1), here (0, 1) and (-1, 0), so a
    // point (x, y) goes to (-y, x).
    const IntTransformation quarter { 0, 0, 0, 1, -1, 0 };
    EXPECT_EQ(transform(IntRing { { 1, 0 }, { 0, 1 } }, quarter), (IntRing { { 0, 1 }, { -1, 0 } }));
    const RectilinearPolygon r({ 0, 0, 2, 3 });
    // A quarter turn swaps horizontal and vertical edges, so the alternation of x and y has to be
    // set up anew. The area stays positive because a rotation keeps the winding.
    const RectilinearPolygon turned = transform(r, quarter);
    EXPECT_EQ(area(turned), 12);
    EXPECT_EQ(boundingBox(turned), (IntBox { -3, 0, 0, 2 }));
    // Results beyond the 32-bit range are clamped, not wrapped.
    const IntTransformation grow { 0, 0, 3, 0, 0, 3 };
    // Three times 2000000000 is 6000000000, past either end of the 32-bit range, so x stops at the
    // largest int and y at the lowest.
    const IntRing far = transform(IntRing { { 2000000000, -2000000000 } }, grow);
    EXPECT_EQ(far[0], (IntPoint { 2147483647, -2147483647 - 1 }));
}

TEST(IntQueries, MeetingAndInteriorPoints)
{
    // The four pairs cover a shared end, a proper crossing, and an end touching the middle of the
    // other edge, given in both argument orders.
    EXPECT_EQ(meetingPoint({ { 0, 0 }, { 4, 0 } }, { { 4, 0 }, { 4, 4 } }), (IntPoint { 4, 0 }));
    EXPECT_EQ(meetingPoint({ { 0, 0 }, { 4, 4 } }, { { 0, 4 }, { 4, 0 } }), (IntPoint { 2, 2 }));
    EXPECT_EQ(meetingPoint({ { 0, 0 }, { 4, 0 } }, { { 2, 0 }, { 2, 3 } }), (IntPoint { 2, 0 }));
    EXPECT_EQ(meetingPoint({ { 2, 0 }, { 2, 3 } }, { { 0, 0 }, { 4, 0 } }), (IntPoint { 2, 0 }));

    EXPECT_EQ(interiorPoint(square(0, 0, 10, 10), 0), (IntPoint { 5, 5 }));
    // The notch at (3, 5) makes the ring concave. On the line y = 5 the inside runs from x = 3 to
    // x = 10; its middle is 6.5, and the result is 6.
    EXPECT_EQ(interiorPoint(IntRing { { 0, 0 }, { 10, 5 }, { 0, 10 }, { 3, 5 } }, 0), (IntPoint { 6, 5 }));
    EXPECT_EQ(interiorPoint(RectilinearPolygon({ 0, 0, 10, 10 }), 0), (IntPoint { 5, 5 }));
    // An empty ring yields (0, 0), which a real ring could yield as well, so a caller has to test
    // for emptiness separately.
    EXPECT_EQ(interiorPoint(IntRing {}, 0), (IntPoint { 0, 0 }));
    EXPECT_EQ(interiorPoints(square(0, 0, 10, 10)), (std::vector<IntPoint> { { 5, 5 } }));

    // Every interior point of an L-shaped ring lies strictly inside it.
    const IntRing ell { { 0, 0 }, { 10, 0 }, { 10, 3 }, { 3, 3 }, { 3, 10 }, { 0, 10 } };
    for (const IntPoint& p : interiorPoints(ell)) {
        // The L is covered by two overlapping boxes. Strict comparisons rule out points on the
        // boundary, while points in the shared corner may satisfy both.
        const bool inLower = p.x > 0 && p.x < 10 && p.y > 0 && p.y < 3;
        const bool inLeft = p.x > 0 && p.x < 3 && p.y > 0 && p.y < 10;
        EXPECT_TRUE(inLower || inLeft) << p.x << "," << p.y;
    }
    for (const IntPoint& p : interiorPoints(RectilinearPolygon(ell))) {
        const bool inLower = p.x > 0 && p.x < 10 && p.y > 0 && p.y < 3;
        const bool inLeft = p.x > 0 && p.x < 3 && p.y > 0 && p.y < 10;
        EXPECT_TRUE(inLower || inLeft) << p.x << "," << p.y;
    }
}

TEST(IntQueries, EmptyRegions)
{
    EXPECT_TRUE(isEmptyRegion(IntRing {}));
    // Fewer than three points, or points all on one line, enclose nothing.
    EXPECT_TRUE(isEmptyRegion(IntRing { { 0, 0 }, { 3, 3 } }));
    EXPECT_TRUE(isEmptyRegion(IntRing { { 0, 0 }, { 1, 1 }, { 2, 2 } }));
    EXPECT_FALSE(isEmptyRegion(IntRing { { 0, 0 }, { 10, 0 }, { 0, 10 } }));
    // The winding plays no part: a clockwise triangle is a region too.
    EXPECT_FALSE(isEmptyRegion(IntRing { { 0, 10 }, { 10, 0 }, { 0, 0 } }));
    // This sliver has no integer point strictly inside, but its doubled area is 7, so it is not
    // empty. Emptiness is about area, not about finding an interior point.
    EXPECT_FALSE(isEmptyRegion(IntRing { { 0, 0 }, { 7, 0 }, { 7, 1 } }));
    EXPECT_FALSE(isEmptyRegion(RectilinearPolygon({ 0, 0, 2, 3 })));
    // Three numbers do not make a rectangle, which needs two x and two y values; the next one is
    // complete but has no width.
    EXPECT_TRUE(isEmptyRegion(RectilinearPolygon({ 0, 0, 2 })));
    EXPECT_TRUE(isEmptyRegion(RectilinearPolygon({ 0, 0, 0, 3 })));
}

TEST(IntPolygonSets, ExtractionAndOperations)
{
    BoostPolygon<int> framed;
    framed.outer = square(0, 0, 10, 10);
    framed.holes.push_back({ { 3, 3 }, { 3, 6 }, { 6, 6 }, { 6, 3 } });
    IntPolygonSet set;
    set.insert(framed);
    const auto withHoles = set.polygonsWithHoles();
    ASSERT_EQ(withHoles.size(), 1u);
    EXPECT_EQ(withHoles[0].holes.size(), 1u);
    // Absolute values keep the check independent of the winding in which the set returns its
    // rings.
    EXPECT_EQ(std::abs(area(withHoles[0].outer)) - std::abs(area(withHoles[0].holes[0])), 200 - 18);
    // Without holes in the result type, the hole has to be joined to the outline within one ring,
    // whose area is still 200 - 18 = 182.
    const auto fractured = set.polygons();
    ASSERT_EQ(fractured.size(), 1u);
    EXPECT_EQ(std::abs(area(fractured[0])), 182);
    EXPECT_EQ(set.area(), 182);

    IntPolygonSet two;
    two.insert(square(0, 0, 4, 4));
    two.insert(square(2, 2, 6, 6));
    // The squares overlap in 2 by 2, so they merge into one ring of 16 + 16 - 4 = 28 units, and
    // the overlap counts once.
    EXPECT_EQ(two.polygons().size(), 1u);
    EXPECT_EQ(two.area(), 2 * 28);

    EXPECT_TRUE(IntPolygonSet {}.polygons().empty());
    EXPECT_TRUE(IntPolygonSet {}.polygonsWithHoles().empty());
    EXPECT_TRUE(RectilinearPolygonSet {}.polygonsWithHoles().empty());

    PolygonSet base;
    base.insert(square(0, 0, 10, 10));
    // Rings, polygons with holes and sets mix as operands, on either side. The overlap is 5 by 5,
    // doubled 50.
    EXPECT_EQ(intersection(square(5, 5, 15, 15), base).area(), 50);
    EXPECT_EQ(difference(base, square(5, 0, 10, 10)).area(), 100);
    // Taking the framed square from the full one leaves just the 3 by 3 hole, doubled 18.
    EXPECT_EQ(difference(base, framed).area(), 18);
    // The two squares share the edge x = 10, which adds no area: 200 + 200.
    EXPECT_EQ(unite(square(10, 0, 20, 10), base).area(), 400);
    // A clockwise ring enters by its own winding and still adds its region.
    EXPECT_EQ(unite(IntRing { { 20, 0 }, { 20, 10 }, { 30, 10 }, { 30, 0 } }, base).area(), 400);

    // The overlap is the square from 2 to 4, doubled 8. The cut below reaches to 3 and takes one
    // unit square from it, which leaves 3, doubled 6.
    const Polygon90Set common = intersection(RectilinearPolygon({ 0, 0, 4, 4 }), RectilinearPolygon({ 2, 2, 6, 6 }));
    EXPECT_EQ(common.area(), 8);
    RectilinearPolygonWithHoles cut;
    cut.outer = RectilinearPolygon({ 0, 0, 3, 3 });
    EXPECT_EQ(difference(common, cut).area(), 6);

    IntPolygonSet moved = std::move(base);
    EXPECT_EQ(moved.area(), 200);
    EXPECT_TRUE(base.polygons().empty()); // NOLINT(bugprone-use-after-move): a moved-from set stays usable
}

TEST(IntPolygonSets, RingsBeyondTheWorkingRangeAreClippedIntoIt)
{
    // Boost.Polygon subtracts coordinates in int: whatever road a ring takes
    // into a set, the set holds its region within +-(2^30 - 1) (areas doubled,
    // as the sets give them).
    constexpr std::int32_t far = std::numeric_limits<std::int32_t>::max() - 10;
    // With coordinates held to 2^30 - 1 either way, the largest difference is 2^31 - 2, which
    // still fits a 32-bit int.
    constexpr std::int32_t limit = (1 << 30) - 1;
    // A 64-bit copy, so that the products below are not computed in int.
    constexpr std::int64_t l = limit;
    const IntBox clippedBox { -limit, -limit, limit, limit };
    const IntRing huge = square(-far, -far, far, far);
    // The clipped square has the side 2 * l. Its doubled area 8 * l * l is 2^63 - 2^34 + 8, which
    // just fits 64 bits.
    const std::int64_t hugeArea = 2 * (2 * l) * (2 * l);
    // Folds the boxes of all rings into one. This depends on a default box behaving as the empty
    // one, so that the first ring replaces its bounds.
    const auto boxOf = [](const std::vector<IntRing>& rings) {
        IntBox box;
        for (const IntRing& r : rings) {
            const IntBox b = boundingBox(r);
            box = { std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
                std::max(box.maxY, b.maxY) };
        }
        return box;
    };

    IntPolygonSet ring;
    ring.insert(huge);
    EXPECT_EQ(boxOf(ring.polygons()), clippedBox);
    EXPECT_EQ(ring.area(), hugeArea);

    IntPolygonSet sequence;
    // A second way into the set, which has to apply the same clip as the insertion of a whole
    // ring.
    sequence.insertVertexSequence(huge, true, false);
    EXPECT_EQ(boxOf(sequence.polygons()), clippedBox);
    EXPECT_EQ(sequence.area(), hugeArea);

    // A hole beyond the range has nothing to take away; one across its border
    // takes its part within.
    BoostPolygon<int> framed;
    framed.outer = huge;
    // These holes are counterclockwise like the outer ring and still take area away. The first
    // removes 20 * 20 = 400, the second lies wholly past the limit, and the third reaches 5 units
    // into the range over a height of 10, so it removes 50.
    framed.holes.push_back(square(-10, -10, 10, 10));
    framed.holes.push_back(square(far - 20, 0, far - 10, 10));
    framed.holes.push_back(IntRing { { limit - 5, 0 }, { far, 0 }, { far, 10 }, { limit - 5, 10 } });
    IntPolygonSet withHoles;
    withHoles.insert(framed);
    EXPECT_EQ(withHoles.area(), hugeArea - 2 * 400 - 2 * 50);

    // A clip, not a clamp of each point: the triangle keeps its slanted side
    // and loses only its tips (a clamp would halve it).
    IntPolygonSet triangle;
    triangle.insert(IntRing { { 0, 0 }, { far, 0 }, { 0, far } });
    // What remains is the square with side l less the corner beyond the slanted side. That corner
    // has legs of 2 * l - far = 9, so 81 is taken off the doubled area.
    EXPECT_EQ(triangle.area(), 2 * l * l - (2 * l - far) * (2 * l - far));

    RectilinearPolygonSet box;
    // The rectilinear set has its own way in, and is held to the same bounds and area as the
    // general one.
    box.insert(RectilinearPolygon({ -far, -far, far, far }));
    ASSERT_EQ(box.polygonsWithHoles().size(), 1u);
    EXPECT_EQ(boundingBox(box.polygonsWithHoles()[0].outer), clippedBox);
    EXPECT_EQ(box.area(), hugeArea);
    // Both arms of a U reach out and end at the border; the notch between them stays open.
    RectilinearPolygonSet u;
    u.insert(RectilinearPolygon({ -100, 0, 100, far, 50, 10, -50, far }));
    // The base is 200 wide and 10 high. Each arm is 50 wide and runs from 10 up to the limit,
    // hence 2 * 50 * (l - 10).
    EXPECT_EQ(u.area(), 2 * (200 * 10 + 2 * 50 * (l - 10)));
    EXPECT_EQ(u.polygonsWithHoles().size(), 1u);
    // The emptiness test has to cope with the same coordinates beyond the range without losing the
    // region.
    EXPECT_FALSE(isEmptyRegion(RectilinearPolygon({ -100, 0, 100, far, 50, 10, -50, far })));
}

TEST(PolygonFromPoints, ClosesAndScalesTheRing)
{
    const Polygon p = polygonFromPoints({ { 0.0, 0.0 }, { 10.0, 0.0 }, { 10.0, 5.0 } }, 2.0);
    ASSERT_EQ(p.segments.size(), 3u);
    // Scaled by 2, the legs measure 20 and 10 and the closing side is the root of 20 * 20 + 10 *
    // 10. That side is added, as the input does not repeat its first point.
    EXPECT_DOUBLE_EQ(p.segments[0].length + p.segments[1].length + p.segments[2].length, 30.0 + std::sqrt(500.0));
    EXPECT_NEAR(std::abs(p.area()), 100.0, 1e-9);
    // An input that does repeat its first point must not gain a fourth segment of zero length.
    const Polygon closed = polygonFromPoints({ { 0.0, 0.0 }, { 10.0, 0.0 }, { 10.0, 5.0 }, { 0.0, 0.0 } }, 1.0);
    EXPECT_EQ(closed.segments.size(), 3u);
    EXPECT_NEAR(std::abs(closed.area()), 25.0, 1e-9);
    // Zero points or one point make no ring, but must pass without an exception.
    EXPECT_NO_THROW(polygonFromPoints({}, 1.0));
    EXPECT_NO_THROW(polygonFromPoints({ { 1.0, 1.0 } }, 1.0));
}

TEST(RectilinearPolygonSet, RingsRunningBackAlongThemselvesKeepTheirRegion)
{
    // Equal neighbouring coordinates: a repeated corner or an edge walked back
    // along; the set holds the region the ring encloses, and nothing more
    // (areas doubled, as the set gives them).
    const struct {
        // The first row runs (-6, 5), (4, 5), (4, -4), (-2, -4), (-2, 5) and back along the top,
        // so just the 6 by 9 block from x = -2 to 4 has area: 54.
        std::vector<std::int32_t> compact;
        std::int64_t area;
    } cases[] = {
        { { -6, 5, 4, -4, -2, 5 }, 2 * 54 },
        { { -6, 0, 4, -5, 3, 0 }, 2 * 5 },
        { { 0, 0, 4, 0, 0, 4 }, 0 },
        { { 0, 0, 0, 0 }, 0 },
        { { 0, 0, 4, 4, 4, 4 }, 2 * 16 },
    };
    for (const auto& c : cases) {
        RectilinearPolygonSet set;
        set.insert(RectilinearPolygon(c.compact));
        EXPECT_EQ(set.area(), c.area) << testing::PrintToString(c.compact);
        // Emptiness has to agree with the area even where the coordinates alone look like a ring.
        EXPECT_EQ(isEmptyRegion(RectilinearPolygon(c.compact)), c.area == 0);
        RectilinearPolygonWithHoles framed;
        // The frame is 20 by 20 and holds each of the rings. Used as a hole, a ring takes away
        // exactly its own region, and a ring without area takes nothing.
        framed.outer = RectilinearPolygon({ -10, -10, 10, 10 });
        framed.holes.push_back(RectilinearPolygon(c.compact));
        RectilinearPolygonSet asHole;
        asHole.insert(framed);
        EXPECT_EQ(asHole.area(), 2 * 400 - c.area);
    }
}

TEST(RectilinearPolygonSet, SubtractingInGroupsGivesTheSetOfSubtractingOneByOne)
{
    // The nesting takes a variant's no-fit regions away in groups, as many at
    // once as were placed since the variant was last asked for: the set it is
    // left with, down to every ring's coordinates and their order, must not
    // depend on how the regions were grouped. Staircases, frames with a hole
    // and rectangles that touch, overlap and repeat.
    std::mt19937 random(11);
    // The seed is fixed, but the standard leaves the algorithm of uniform_int_distribution open,
    // so another standard library may draw other pieces.
    auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto piece = [&]() {
        // The ranges go past the 160 by 80 sheet, so some pieces hang over its border and some
        // miss it altogether.
        const int x = draw(-20, 180);
        const int y = draw(-20, 100);
        const int w = draw(1, 40);
        const int h = draw(1, 30);
        RectilinearPolygonWithHoles p;
        switch (draw(0, 2)) {
        case 0:
            p.outer = RectilinearPolygon({ x, y, x + w, y + h });
            break;
        // With w or h equal to 1 the integer half is 0 and neighbouring coordinates coincide, so
        // rings that run back along themselves occur here too.
        case 1:
            // An L: the compact form runs x, y, x, y, ... around its corners.
            p.outer = RectilinearPolygon({ x, y, x + w, y + h / 2, x + w / 2, y + h });
            break;
        default:
            // The frame is 4 larger than its hole each way, which leaves a wall 2 thick on all
            // sides and an island inside when it is subtracted.
            p.outer = RectilinearPolygon({ x, y, x + w + 4, y + h + 4 });
            p.holes.push_back(RectilinearPolygon({ x + 2, y + 2, x + w + 2, y + h + 2 }));
            break;
        }
        return p;
    };
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<RectilinearPolygonWithHoles> pieces;
        const int count = draw(1, 24);
        for (int i = 0; i < count; ++i) {
            // About one piece in ten repeats an earlier one. The test for an empty list comes
            // before the index is drawn, since with i = 0 the range 0 to -1 would be invalid.
            pieces.push_back(
                draw(0, 9) == 0 && !pieces.empty() ? pieces[static_cast<std::size_t>(draw(0, i - 1))] : piece());
        }
        RectilinearPolygonSet oneByOne;
        RectilinearPolygonSet grouped;
        oneByOne.insert(RectilinearPolygon({ 0, 0, 160, 80 }));
        grouped.insert(RectilinearPolygon({ 0, 0, 160, 80 }));
        RectilinearPolygonSet group;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            RectilinearPolygonSet single;
            single.insert(pieces[i]);
            oneByOne.subtract(single);
            group.insert(pieces[i]);
            // A group ends after one piece in four on average. The last piece always ends it,
            // otherwise the pieces still waiting would be missing from the grouped set.
            if (i + 1 == pieces.size() || draw(0, 3) == 0) {
                grouped.subtract(group);
                // Without this the next group would take the earlier pieces away again and no
                // longer stand for its own pieces alone.
                group.clear();
                // Read between groups, as the nesting reads a free set each time it asks.
                EXPECT_EQ(grouped.area(), oneByOne.area()) << i;
            }
        }
        const auto expected = oneByOne.polygonsWithHoles();
        const auto actual = grouped.polygonsWithHoles();
        // The sizes are asserted, not just expected, because the loops below index both lists by
        // the expected length.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            // Coordinates are compared as sequences, so the same region with another starting
            // corner or ring order would fail.
            EXPECT_EQ(actual[k].outer.coordinates, expected[k].outer.coordinates) << k;
            ASSERT_EQ(actual[k].holes.size(), expected[k].holes.size()) << k;
            for (std::size_t h = 0; h < expected[k].holes.size(); ++h) {
                EXPECT_EQ(actual[k].holes[h].coordinates, expected[k].holes[h].coordinates) << k << " " << h;
            }
        }
    }
}

TEST(PolygonSets, AClearedSetIsANewOne)
{
    // A set cleared after Booleans takes the next ones as a new set does:
    // for general edges that includes what the set had learnt of their angles.
    RectilinearPolygonSet hole;
    hole.insert(RectilinearPolygon({ 2, 2, 4, 4 }));
    RectilinearPolygonSet staircase;
    staircase.insert(RectilinearPolygon({ 0, 0, 10, 10 }));
    staircase.subtract(hole);
    staircase.clear();
    EXPECT_TRUE(staircase.empty());
    staircase.insert(RectilinearPolygon({ 0, 0, 4, 3 }));
    // 4 by 3, doubled. Had the hole from 2 to 4 survived the clearing, it would cut 2 units from
    // this rectangle.
    EXPECT_EQ(staircase.area(), 24);

    PolygonSet slant;
    // A side with the slope 17 to 30 is neither axis-parallel nor at 45 degrees, so the set meets
    // general angles before it is cleared.
    slant.insert(IntRing { { 0, 0 }, { 30, 0 }, { 0, 17 } });
    PolygonSet slanted;
    slanted.insert(square(-5, -5, 40, 40));
    slanted.subtract(slant);
    slanted.clear();
    EXPECT_TRUE(slanted.empty());
    PolygonSet fresh;
    PolygonSet cut;
    cut.insert(square(5, 0, 10, 10));
    // The used set and the new one go through the same steps, with axis-parallel edges alone, so a
    // difference could stem just from what came before the clearing.
    for (PolygonSet* set : { &slanted, &fresh }) {
        set->insert(square(0, 0, 10, 10));
        set->subtract(cut);
    }
    // Compares the rings themselves, with their order and starting points; the area after it, 10 *
    // 10 less 5 * 10 and doubled, confirms the region.
    EXPECT_EQ(slanted.polygons(), fresh.polygons());
    EXPECT_EQ(slanted.area(), 100);
}
