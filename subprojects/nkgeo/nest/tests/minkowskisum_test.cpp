// Convolution, ring extraction and Minkowski sums of integer rings.
#include <nkgeo/nest/convolution.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/pointgraph.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

IntRing square(int x0, int y0, int x1, int y1)
{
    return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
}

std::vector<IntRing> ringsOf(const std::vector<std::pair<IntPoint, IntPoint>>& edges)
{
    nkalgorithm::graph::PointGraph g;
    std::vector<IntPoint> points;
    const auto vertexOf = [&](const IntPoint& p) {
        const auto it = std::find(points.begin(), points.end(), p);
        if (it != points.end()) {
            return std::size_t(it - points.begin());
        }
        points.push_back(p);
        return g.addVertex(p);
    };
    for (const auto& [s, e] : edges) {
        const std::size_t vs = vertexOf(s);
        g.addEdge(vs, vertexOf(e));
    }
    std::vector<IntRing> rings;
    nkalgorithm::graph::extractRingsWithPruning(g, rings);
    return rings;
}

} // namespace

TEST(Convolution, TwoSquaresGiveEightSegmentsAndOneCycle)
{
    const auto segments = convolution(square(0, 0, 4, 4), square(0, 0, 2, 2));
    const std::vector<ConvolutionSegment> expected { { { 0, 0 }, { 4, 0 } }, { { 0, 2 }, { 0, 0 } },
        { { 4, 0 }, { 6, 0 } }, { { 6, 0 }, { 6, 4 } }, { { 6, 4 }, { 6, 6 } }, { { 6, 6 }, { 2, 6 } },
        { { 2, 6 }, { 0, 6 } }, { { 0, 6 }, { 0, 2 } } };
    EXPECT_EQ(segments, expected);
    const auto cycles = convolutionCycles(segments);
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].size(), 4u);
    EXPECT_EQ(area(cycles[0]), 72);
    EXPECT_TRUE(convolutionCycles({}).empty());
    // A right-turn vertex takes no edge of the other ring.
    const IntRing notch { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 5, 5 }, { 0, 10 } };
    for (const ConvolutionSegment& s : convolution(notch, IntRing { { 0, 0 }, { 1, 0 }, { 0, 1 } })) {
        EXPECT_FALSE(s.start == (IntPoint { 5, 5 }) && s.end == (IntPoint { 6, 5 }));
    }
}

TEST(RingExtraction, TouchingSquaresDanglingEdgesAndCollinearPoints)
{
    const std::vector<std::pair<IntPoint, IntPoint>> touching { { { 0, 0 }, { 2, 0 } }, { { 2, 0 }, { 2, 2 } },
        { { 2, 2 }, { 0, 2 } }, { { 0, 2 }, { 0, 0 } }, { { 2, 2 }, { 4, 2 } }, { { 4, 2 }, { 4, 4 } },
        { { 4, 4 }, { 2, 4 } }, { { 2, 4 }, { 2, 2 } } };
    const auto two = ringsOf(touching);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].size(), 4u);
    EXPECT_EQ(two[1].size(), 4u);

    const auto dangling
        = ringsOf({ { { 0, 0 }, { 4, 0 } }, { { 4, 0 }, { 0, 4 } }, { { 0, 4 }, { 0, 0 } }, { { 4, 0 }, { 9, 9 } } });
    ASSERT_EQ(dangling.size(), 1u);
    EXPECT_EQ(dangling[0].size(), 3u);

    EXPECT_TRUE(ringsOf({ { { 0, 0 }, { 4, 0 } }, { { 4, 0 }, { 8, 0 } } }).empty());
    const auto straight
        = ringsOf({ { { 0, 0 }, { 2, 0 } }, { { 2, 0 }, { 4, 0 } }, { { 4, 0 }, { 0, 4 } }, { { 0, 4 }, { 0, 0 } } });
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_EQ(straight[0].size(), 3u);
}

TEST(MinkowskiSum, SquaresPointsAndEmptyRings)
{
    const auto sum = minkowskiSum(square(0, 0, 10, 10), square(0, 0, 4, 4));
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_TRUE(sum[0].holes.empty());
    EXPECT_EQ(std::abs(area(sum[0].outer)), 2 * 14 * 14);
    EXPECT_EQ(boundingBox(sum[0].outer), (IntBox { 0, 0, 14, 14 }));
    EXPECT_EQ(sum[0].outer.size(), 4u); // collinear points removed

    const IntRing tri { { 0, 0 }, { 5, 0 }, { 0, 5 } };
    const auto moved = minkowskiSum(IntRing { { 3, -2 } }, tri);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].outer, (IntRing { { 3, -2 }, { 8, -2 }, { 3, 3 } }));
    EXPECT_EQ(minkowskiSum(tri, IntRing {})[0].outer, tri);
    EXPECT_TRUE(minkowskiSum(tri, tri, 2).empty());

    // A hole of the sum survives where b does not fit: a U shape and a small square.
    const IntRing frame { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 }, { 0, 20 }, { 20, 20 }, { 20, 10 }, { 0, 10 } };
    const auto u = minkowskiSum(frame, square(0, 0, 2, 2));
    ASSERT_EQ(u.size(), 1u);

    // Polygons with holes: a sum without polygons gives an empty polygon, not a crash.
    EXPECT_TRUE(minkowskiSum(BoostPolygon<int> {}, BoostPolygon<int> {}).outer.empty());
    BoostPolygon<int> withHole;
    withHole.outer = square(0, 0, 100, 100);
    withHole.holes.push_back({ { 10, 10 }, { 10, 90 }, { 90, 90 }, { 90, 10 } });
    BoostPolygon<int> small;
    small.outer = square(0, 0, 5, 5);
    const BoostPolygon<int> s = minkowskiSum(withHole, small);
    EXPECT_EQ(std::abs(area(s.outer)), 2 * 105 * 105);
}

TEST(MinkowskiSum, RectilinearTwin)
{
    const RectilinearPolygon a({ 0, 0, 10, 10 });
    const RectilinearPolygon b({ 0, 0, 4, 4 });
    const auto sum = minkowskiSum(a, b);
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_EQ(std::abs(area(sum[0].outer)), 2 * 14 * 14);
    EXPECT_EQ(boundingBox(sum[0].outer), (IntBox { 0, 0, 14, 14 }));
    EXPECT_EQ(minkowskiSum(RectilinearPolygon {}, b)[0].outer, b);
    // An L shape and a square: the union of the placed squares, no holes.
    const RectilinearPolygon ell(IntRing { { 0, 0 }, { 10, 0 }, { 10, 3 }, { 3, 3 }, { 3, 10 }, { 0, 10 } });
    const auto l = minkowskiSum(ell, b);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_TRUE(l[0].holes.empty());
    EXPECT_EQ(std::abs(area(l[0].outer)), 2 * (14 * 7 + 7 * 7));
    // A frame with a hole large enough for the square keeps a hole in the sum.
    const RectilinearPolygon frame(
        IntRing { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 }, { 0, 20 }, { 20, 20 }, { 20, 10 }, { 0, 10 } });
    EXPECT_FALSE(minkowskiSum(frame, RectilinearPolygon({ 0, 0, 2, 2 })).empty());
    RectilinearPolygonWithHoles withHoles;
    withHoles.outer = a;
    RectilinearPolygonWithHoles other;
    other.outer = b;
    EXPECT_EQ(std::abs(area(minkowskiSum(withHoles, other).outer)), 2 * 14 * 14);
    EXPECT_TRUE(minkowskiSum(RectilinearPolygonWithHoles {}, RectilinearPolygonWithHoles {}).outer.coordinates.empty());
}

TEST(MinkowskiSum, HolesLargeEnoughAreCarvedOut)
{
    // A 50 x 50 frame with a 30 x 30 window, and a 10 x 10 square reflected
    // through the origin: the square overlaps the frame at every translation
    // of (-10..50)^2 except those that put it into the window, (10..30)^2.
    BoostPolygon<int> frame;
    frame.outer = square(0, 0, 50, 50);
    frame.holes.push_back({ { 10, 10 }, { 10, 40 }, { 40, 40 }, { 40, 10 } });
    BoostPolygon<int> reflected;
    reflected.outer = square(-10, -10, 0, 0);
    const BoostPolygon<int> nfp = minkowskiSum(frame, reflected);
    EXPECT_EQ(boundingBox(nfp.outer), (IntBox { -10, -10, 50, 50 }));
    ASSERT_EQ(nfp.holes.size(), 1u);
    EXPECT_EQ(boundingBox(nfp.holes[0]), (IntBox { 10, 10, 30, 30 }));
    EXPECT_EQ(std::abs(area(nfp)), 2 * (60 * 60 - 20 * 20));
    // The same hole on the moving side: the reflected frame around a square.
    BoostPolygon<int> reflectedFrame;
    reflectedFrame.outer = square(-50, -50, 0, 0);
    reflectedFrame.holes.push_back({ { -40, -40 }, { -40, -10 }, { -10, -10 }, { -10, -40 } });
    BoostPolygon<int> block;
    block.outer = square(0, 0, 10, 10);
    const BoostPolygon<int> other = minkowskiSum(block, reflectedFrame);
    EXPECT_EQ(std::abs(area(other)), 2 * (60 * 60 - 20 * 20));

    // Carving with no holes gives the sum back.
    const BoostPolygon<int> plain = carveHoles(nfp, {}, reflected);
    EXPECT_EQ(std::abs(area(plain)), std::abs(area(nfp)));
    // Carving everything away gives the empty polygon.
    BoostPolygon<int> small;
    small.outer = square(12, 12, 14, 14);
    EXPECT_TRUE(carveHoles(small, frame.holes, reflected).outer.empty());
}

TEST(MinkowskiSum, NeighbourhoodProbes)
{
    const IntRing reference = square(0, 0, 10, 10);
    const IntRing sameRegionOtherStart { { 10, 10 }, { 0, 10 }, { 0, 0 }, { 10, 0 } };
    const std::vector<IntRing> rings { reference, sameRegionOtherStart, square(20, 0, 30, 10) };
    struct Case {
        std::int32_t x;
        std::int32_t y;
        bool free;
    };
    const Case cases[] = {
        { 5, 5, true }, // inside the reference only
        { 20, 5, false }, // on the outline
        { 19, 5, false }, // its right neighbour touches
        { 31, 5, false }, // its left neighbour touches
        { 25, 11, false }, // its lower neighbour touches
        { 19, 11, true }, // only diagonally next to the ring
        { 50, 50, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNeighbourhoodFree(reference, rings, c.x, c.y), c.free) << c.x << "," << c.y;
    }
    EXPECT_TRUE(isNeighbourhoodFree(reference, {}, 20, 5));
}

TEST(MinkowskiSum, RectilinearHolesAreCarvedAndProbed)
{
    RectilinearPolygonWithHoles frame;
    frame.outer = RectilinearPolygon(square(0, 0, 50, 50));
    frame.holes.push_back(RectilinearPolygon(IntRing { { 10, 40 }, { 40, 40 }, { 40, 10 }, { 10, 10 } }));
    RectilinearPolygonWithHoles reflected;
    reflected.outer = RectilinearPolygon(square(-10, -10, 0, 0));
    const RectilinearPolygonWithHoles nfp = minkowskiSum(frame, reflected);
    EXPECT_EQ(boundingBox(nfp.outer), (IntBox { -10, -10, 50, 50 }));
    ASSERT_EQ(nfp.holes.size(), 1u);
    EXPECT_EQ(boundingBox(nfp.holes[0]), (IntBox { 10, 10, 30, 30 }));
    EXPECT_EQ(std::abs(area(nfp)), 2 * (60 * 60 - 20 * 20));
    RectilinearPolygonWithHoles small;
    small.outer = RectilinearPolygon(square(12, 12, 14, 14));
    EXPECT_TRUE(carveHoles(small, frame.holes, reflected).outer.coordinates.empty());

    const RectilinearPolygon reference(square(0, 0, 10, 10));
    const std::vector<RectilinearPolygon> rings { reference, RectilinearPolygon(square(20, 0, 30, 10)) };
    EXPECT_TRUE(isNeighbourhoodFree(reference, rings, 5, 5));
    EXPECT_FALSE(isNeighbourhoodFree(reference, rings, 19, 5));
    EXPECT_TRUE(isNeighbourhoodFree(reference, rings, 19, 11));
}

namespace {

// A star of `points` points alternating between two radii, counter-clockwise:
// its sum with another such star crosses itself about the fourth power of the points' count.
IntRing spikyStar(int points, double tip, double core, double phase)
{
    IntRing ring;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * (i + phase) / points;
        const double r = i % 2 == 0 ? tip : core;
        ring.push_back({ int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a))) });
    }
    return ring;
}

IntRing reversedRing(IntRing ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

} // namespace

// A sum whose convolution crosses itself too often is refused, by every road to
// the kernel, before its crossings are stored: two spiky stars of 300 points
// would need tens of gigabytes. The refusal names the limit; a pair within it is summed.
TEST(MinkowskiSum, SumsCrossingTooOftenAreRefusedWithTheLimit)
{
    const IntRing large = spikyStar(300, 11000, 900, 0.1);
    const IntRing other = spikyStar(300, 10500, 700, 0.37);
    const IntRing small = spikyStar(40, 3000, 300, 0.2);
    BoostPolygon<int> first, second;
    first.outer = large;
    second.outer = other;
    struct Case {
        const char* name;
        std::size_t limit;
        std::function<void(std::size_t)> sum;
    };
    const Case cases[] = {
        { "rings of 300 points", defaultMaxSumCrossings,
            [&](std::size_t limit) { minkowskiSum(large, other, defaultMaxRingPoints, limit); } },
        { "polygons of 300 points", defaultMaxSumCrossings,
            [&](std::size_t limit) { noFitPolygonWithHoles(first, second, defaultMaxRingPoints, limit); } },
        { "fitting into a clockwise ring", 1000,
            [&](std::size_t limit) { minkowskiSum(small, reversedRing(large), defaultMaxRingPoints, limit); } },
        { "rings of 40 points under a small limit", 1000,
            [&](std::size_t limit) { minkowskiSum(small, small, defaultMaxRingPoints, limit); } },
    };
    for (const Case& c : cases) {
        try {
            c.sum(c.limit);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const SumTooLarge& e) {
            EXPECT_EQ(e.limit(), c.limit) << c.name;
            EXPECT_NE(e.what().find("more than " + std::to_string(c.limit) + " times"), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
    // Within the default limit the small pair has its sum.
    const std::vector<BoostPolygon<int>> sum = minkowskiSum(small, small);
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_GT(area(sum.front().outer), 0);
}
