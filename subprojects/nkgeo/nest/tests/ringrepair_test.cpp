// Simplicity, cleaning, cutting and loop extraction of self-crossing rings.
#include <nkgeo/nest/ringrepair.h>

#include <gtest/gtest.h>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

// Gives each listed index an origin with the arc flag off, so position k in the list belongs to
// point k of the ring it is paired with.
std::vector<PointOrigin> indices(std::initializer_list<std::uint64_t> list)
{
    std::vector<PointOrigin> o;
    for (std::uint64_t i : list) {
        o.push_back({ i, false });
    }
    return o;
}

// Drops the arc flag, so comparisons through this helper check indices alone; ReverseOrigins tests
// the flags separately.
std::vector<std::uint64_t> segmentIndices(const std::vector<PointOrigin>& origins)
{
    std::vector<std::uint64_t> r;
    for (const PointOrigin& o : origins) {
        r.push_back(o.segmentIndex);
    }
    return r;
}

PolygonizedRing doubleRing(std::vector<Point2d> points)
{
    PolygonizedRing r;
    // Must run before the points are moved away below, because the loop takes its count from them.
    // Point i gets origin i.
    for (std::size_t i = 0; i < points.size(); ++i) {
        r.origins.push_back({ i, false });
    }
    r.points = std::move(points);
    return r;
}

} // namespace

TEST(RingSimplicity, IntegerAndDoubleTwins)
{
    struct Case {
        IntRing ring;
        bool simple;
    };
    // The third ring is crossed by its two diagonals at (5, 5). The fourth folds back on itself
    // yet counts as simple: in a ring of three points every edge is a neighbour of the others.
    const Case cases[] = {
        { {}, true },
        { { { 0, 0 }, { 10, 0 } }, true },
        { { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, true },
        { { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } }, false },
        { { { 0, 0 }, { 10, 0 }, { 5, 0 } }, true },
        // A vertex on a non-adjacent edge.
        { { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 5, 0 }, { 0, 10 } }, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSimple(c.ring), c.simple) << c.ring.size();
        std::vector<Point2d> points;
        for (const IntPoint& p : c.ring) {
            points.push_back({ double(p.x), double(p.y) });
        }
        EXPECT_EQ(isSimple(doubleRing(points)), c.simple) << c.ring.size();
    }
    // The tolerant twin counts a vertex within 1e-4 of another edge.
    EXPECT_FALSE(
        isSimple(doubleRing({ { 0.0, 0.0 }, { 10.0, 0.0 }, { 10.0, 10.0 }, { 5.0, 0.00005 }, { 0.0, 10.0 } })));
    // Here the vertex is 0.001 above the bottom edge, ten times the tolerance, so the ring counts
    // as simple; 0.00005 above was too close.
    EXPECT_TRUE(isSimple(doubleRing({ { 0.0, 0.0 }, { 10.0, 0.0 }, { 10.0, 10.0 }, { 5.0, 0.001 }, { 0.0, 10.0 } })));
}

TEST(IntegerMakeSimple, CleansAndKeepsTheCounterClockwiseLoop)
{
    IntPolygonizedRing repeated { { { 0, 0 }, { 10, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
        indices({ 0, 1, 2, 3, 4 }) };
    IntPolygonizedRing r = makeSimple(repeated);
    EXPECT_EQ(r.ring, (IntRing { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }));
    // Of the two points at (10, 0) the later one's origin survives: index 1 belonged to the
    // zero-length segment between them and goes with it.
    EXPECT_EQ(segmentIndices(r.origins), (std::vector<std::uint64_t> { 0, 2, 3, 4 }));

    // The path runs up from (10, 10) to (10, 20) and straight back. Both the tip and the second
    // (10, 10) must go, leaving the plain square.
    IntPolygonizedRing spike { { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 10, 20 }, { 10, 10 }, { 0, 10 } },
        indices({ 0, 1, 2, 3, 4, 5 }) };
    EXPECT_EQ(makeSimple(spike).ring, (IntRing { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }));

    // The diagonals cross at (5, 5) and give two triangles. (0, 0), (5, 5), (0, 10) turns
    // counter-clockwise and is kept; (5, 5), (10, 10), (10, 0) turns clockwise and is dropped.
    IntPolygonizedRing eight { { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } }, indices({ 0, 1, 2, 3 }) };
    const IntRing loop = makeSimple(eight).ring;
    ASSERT_EQ(loop.size(), 3u);
    EXPECT_GT(area(loop), 0);
    // Checks membership rather than order, so the loop may start at any vertex. With the size
    // fixed at three, these points are the whole loop.
    for (const IntPoint& p : { IntPoint { 0, 10 }, IntPoint { 0, 0 }, IntPoint { 5, 5 } }) {
        EXPECT_NE(std::find(loop.begin(), loop.end(), p), loop.end());
    }

    // Nothing of positive area: the input comes back unchanged.
    // Two clockwise squares touching at a corner, with a repeated point.
    const IntPolygonizedRing clockwise { { { 0, 2 }, { 2, 2 }, { 2, 5 }, { 5, 5 }, { 5, 2 }, { 2, 2 }, { 2, 0 },
                                             { 0, 0 }, { 0, 0 } },
        indices({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }) };
    EXPECT_EQ(makeSimple(clockwise).ring, clockwise.ring);
    // A single point is the exception to returning the input unchanged: it gives an empty ring.
    EXPECT_TRUE(makeSimple(IntPolygonizedRing { { { 3, 3 } }, indices({ 0 }) }).ring.empty());
}

TEST(Untangle, TableOfRings)
{
    struct Case {
        const char* name;
        IntRing in;
        IntRing out;
    };
    // Results are compared point by point, so each row also fixes the starting vertex. "corner
    // loop" loses the clockwise triangle beyond (10, 10). "touching squares" keeps the square of
    // area 9 over that of area 4. In "equal squares" both have area 4 and the one from (2, 2) to
    // (4, 4) wins.
    const Case cases[] = {
        { "spike", { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 15, 5 }, { 10, 5 }, { 10, 10 }, { 0, 10 } },
            { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 10, 10 }, { 0, 10 } } },
        { "figure eight", { { 0, 0 }, { 6, 6 }, { 6, 2 }, { 0, 8 } }, { { 0, 0 }, { 4, 4 }, { 0, 8 } } },
        { "corner loop", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 12, 12 }, { 12, 8 }, { 10, 10 }, { 0, 10 } },
            { { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } } },
        { "touching squares", { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 5, 2 }, { 5, 5 }, { 2, 5 }, { 2, 2 }, { 0, 2 } },
            { { 2, 2 }, { 5, 2 }, { 5, 5 }, { 2, 5 } } },
        { "equal squares", { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 4, 2 }, { 4, 4 }, { 2, 4 }, { 2, 2 }, { 0, 2 } },
            { { 2, 2 }, { 4, 2 }, { 4, 4 }, { 2, 4 } } },
        { "clockwise squares",
            { { 0, 2 }, { 2, 2 }, { 2, 5 }, { 5, 5 }, { 5, 2 }, { 2, 2 }, { 2, 0 }, { 0, 0 }, { 0, 0 } },
            { { 0, 2 }, { 2, 2 }, { 2, 5 }, { 5, 5 }, { 5, 2 }, { 2, 2 }, { 2, 0 }, { 0, 0 }, { 0, 0 } } },
        { "empty", {}, {} },
        { "one point", { { 1, 1 } }, {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(untangle(c.in), c.out) << c.name;
    }
    // Above the size limit the ring is left alone.
    EXPECT_EQ(untangle(cases[1].in, 3), cases[1].in);
}

TEST(SplitIntoLoops, LoopsCarryTheirOrigins)
{
    // Segment 0 lies on y = x and segment 2 on x + y = 8, so they cross at (4, 4).
    const IntPolygonizedRing eight { { { 0, 0 }, { 6, 6 }, { 6, 2 }, { 0, 8 } }, indices({ 0, 1, 2, 3 }) };
    const auto loops = splitIntoLoops(eight);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].ring, (IntRing { { 6, 2 }, { 4, 4 }, { 6, 6 } }));
    // The crossing takes the origin of the segment on which the loop leaves it: 0 here, towards
    // (6, 6), but 2 in the other loop, towards (0, 8). This loop is clockwise, so splitting does
    // not filter by orientation.
    EXPECT_EQ(segmentIndices(loops[0].origins), (std::vector<std::uint64_t> { 2, 0, 1 }));
    EXPECT_EQ(loops[1].ring, (IntRing { { 0, 0 }, { 4, 4 }, { 0, 8 } }));
    EXPECT_EQ(segmentIndices(loops[1].origins), (std::vector<std::uint64_t> { 0, 2, 3 }));

    const IntPolygonizedRing square { { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }, indices({ 0, 1, 2, 3 }) };
    const auto one = splitIntoLoops(square);
    ASSERT_EQ(one.size(), 1u);
    // A simple ring comes back as one loop, but starting at its second point. The origins must
    // rotate with the points, or each edge would name the wrong segment.
    EXPECT_EQ(one[0].ring, (IntRing { { 4, 0 }, { 4, 4 }, { 0, 4 }, { 0, 0 } }));
    EXPECT_EQ(segmentIndices(one[0].origins), (std::vector<std::uint64_t> { 1, 2, 3, 0 }));

    EXPECT_TRUE(splitIntoLoops({ { { 1, 1 } }, indices({ 0 }) }).empty());
    // Two points enclose no area and still form a loop, whereas a single point gives none.
    EXPECT_EQ(splitIntoLoops({ { { 1, 1 }, { 5, 1 } }, indices({ 0, 1 }) }).size(), 1u);
}

TEST(CleanRingAndNodedEdges, DoubleTwin)
{
    // The last point repeats the first, so the duplicate is found across the ring's closing edge
    // too.
    EXPECT_EQ(cleanRing(doubleRing({ { 0.0, 0.0 }, { 4.0, 0.0 }, { 4.0, 4.0 }, { 0.0, 0.0 } })).points.size(), 3u);
    const PolygonizedRing spiked
        = cleanRing(doubleRing({ { 0.0, 0.0 }, { 4.0, 0.0 }, { 6.0, 0.0 }, { 4.0, 0.0 }, { 4.0, 4.0 } }));
    EXPECT_EQ(spiked.points, (std::vector<Point2d> { { 0.0, 0.0 }, { 4.0, 0.0 }, { 4.0, 4.0 } }));
    // As in the integer version, the later (4, 0) survives with origin 3; origins 1 and 2 vanish
    // with the spike.
    EXPECT_EQ(segmentIndices(spiked.origins), (std::vector<std::uint64_t> { 0, 3, 4 }));
    // Three points on one line fold to nothing, so the result is empty rather than a ring without
    // area.
    EXPECT_TRUE(cleanRing(doubleRing({ { 0.0, 0.0 }, { 1.0, 1.0 }, { 3.0, 3.0 } })).points.empty());
    EXPECT_TRUE(cleanRing(doubleRing({ { 1.0, 1.0 } })).points.empty());

    const auto noded = nodedEdges(doubleRing({ { 0.0, 0.0 }, { 10.0, 10.0 }, { 10.0, 0.0 }, { 0.0, 10.0 } }));
    // Four edges, two of which cross: each of those two is split in half, giving 4 + 2 = 6.
    ASSERT_EQ(noded.size(), 6u);
    int atCrossing = 0;
    for (const EdgeWithOrigin& e : noded) {
        // Counts edge ends at the crossing. The four half edges touch it once each and the two
        // uncrossed edges never, hence 4.
        atCrossing += (e.start == Point2d(5.0, 5.0)) + (e.end == Point2d(5.0, 5.0));
    }
    EXPECT_EQ(atCrossing, 4);

    const PolygonizedRing repaired
        = makeSimple(doubleRing({ { 0.0, 0.0 }, { 10.0, 10.0 }, { 10.0, 0.0 }, { 0.0, 10.0 } }));
    ASSERT_EQ(repaired.points.size(), 3u);
    EXPECT_EQ(repaired.origins.size(), 3u);
    EXPECT_TRUE(isSimple(repaired));
}

TEST(ReverseOrigins, MirrorsReversesAndRotates)
{
    // Indices are mirrored about the highest, 3, so 0 becomes 3 and 1 becomes 2. Reversing the
    // list then gives 0, 1, 1, 1, 2, 3, 3, and moving the first entry to the end gives the
    // expected order. The rotation is needed because, in a reversed ring, the segment leaving a
    // point is the one that used to arrive there.
    std::vector<PointOrigin> o { { 0, false }, { 0, true }, { 1, false }, { 2, false }, { 2, true }, { 2, false },
        { 3, true } };
    reverseOrigins(o);
    EXPECT_EQ(segmentIndices(o), (std::vector<std::uint64_t> { 1, 1, 1, 2, 3, 3, 0 }));
    EXPECT_EQ(o[0].fromArc, false);
    EXPECT_EQ(o[1].fromArc, true);
    EXPECT_EQ(o[6].fromArc, true);
    std::vector<PointOrigin> single { { 7, true } };
    reverseOrigins(single);
    // The highest index is 7 itself, so it mirrors to 0, while the arc flag stays with its entry.
    EXPECT_EQ(single[0], (PointOrigin { 0, true }));
    std::vector<PointOrigin> none;
    reverseOrigins(none);
    EXPECT_TRUE(none.empty());
}
