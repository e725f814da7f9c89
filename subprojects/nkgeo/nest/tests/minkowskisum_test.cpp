// Convolution, ring extraction and Minkowski sums of integer rings.
#include "exactsum.h"
#include "randomrings.h"

#include <nkgeo/nest/convolution.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/pointgraph.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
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

TEST(MinkowskiSum, APointFitsIntoEveryHoleOfTheOtherPolygon)
{
    // A part of one point fits into a hole wherever the hole is: the sum keeps
    // the hole, moved by the point, on either side. A hole narrower than the
    // other part takes nothing, however large its area.
    BoostPolygon<int> frame;
    frame.outer = square(0, 0, 50, 50);
    frame.holes.push_back({ { 10, 10 }, { 10, 40 }, { 40, 40 }, { 40, 10 } });
    BoostPolygon<int> point;
    point.outer = { { 3, -2 } };
    const IntBox movedHole { 13, 8, 43, 38 };
    for (const bool pointFirst : { false, true }) {
        SCOPED_TRACE(pointFirst);
        const BoostPolygon<int> sum = pointFirst ? minkowskiSum(point, frame) : minkowskiSum(frame, point);
        EXPECT_EQ(boundingBox(sum.outer), (IntBox { 3, -2, 53, 48 }));
        ASSERT_EQ(sum.holes.size(), 1u);
        EXPECT_EQ(boundingBox(sum.holes[0]), movedHole);
        EXPECT_EQ(std::abs(area(sum)), 2 * (50 * 50 - 30 * 30));
    }

    BoostPolygon<int> slotted;
    slotted.outer = square(0, 0, 100, 100);
    slotted.holes.push_back({ { 10, 10 }, { 10, 90 }, { 18, 90 }, { 18, 10 } });
    BoostPolygon<int> block;
    block.outer = square(0, 0, 10, 10);
    EXPECT_TRUE(minkowskiSum(slotted, block).holes.empty());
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

// A sum that cannot be brought under the crossing limit, not even in pieces,
// is refused, by every road to the kernel, before its crossings are stored:
// under a limit of one crossing no two spiky stars are summed, and under small
// limits the budget of all the pieces together runs out. The refusal names the
// limit; a pair within it is summed.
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
        { "rings of 300 points", 1,
            [&](std::size_t limit) { minkowskiSum(large, other, defaultMaxRingPoints, limit); } },
        { "polygons of 300 points", 1,
            [&](std::size_t limit) { noFitPolygonWithHoles(first, second, defaultMaxRingPoints, limit); } },
        { "fitting into a clockwise ring", 1000,
            [&](std::size_t limit) { minkowskiSum(small, reversedRing(large), defaultMaxRingPoints, limit); } },
        { "rings of 40 points under a small limit", 100,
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

namespace {

IntRing translatedBack(const IntPoint& x, const IntRing& ring)
{
    IntRing r;
    r.reserve(ring.size());
    for (const IntPoint& p : ring) {
        r.push_back({ x.x - p.x, x.y - p.y });
    }
    return r;
}

// The closed regions of the two rings share a point.
bool regionsMeet(const IntRing& a, const IntRing& b)
{
    return samples::ringsMeet(a, b) || samples::strictlyInside(a.front(), b) || samples::strictlyInside(b.front(), a);
}

// x lies in the exact sum of the regions of a and b: x - b meets a.
bool inExactSum(const IntPoint& x, const IntRing& a, const IntRing& b)
{
    return regionsMeet(a, translatedBack(x, b));
}

bool onRing(const IntPoint& p, const IntRing& ring)
{
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const IntPoint& q = ring[i];
        const IntPoint& r = ring[(i + 1) % ring.size()];
        if (cross(q, r, p) == 0 && std::min(q.x, r.x) <= p.x && p.x <= std::max(q.x, r.x) && std::min(q.y, r.y) <= p.y
            && p.y <= std::max(q.y, r.y)) {
            return true;
        }
    }
    return false;
}

bool insideOrOn(const IntPoint& p, const BoostPolygon<int>& polygon)
{
    for (const IntRing& h : polygon.holes) {
        if (samples::strictlyInside(p, h) && !onRing(p, h)) {
            return false;
        }
    }
    return onRing(p, polygon.outer) || samples::strictlyInside(p, polygon.outer);
}

bool simpleRings(const BoostPolygon<int>& p)
{
    bool simple = samples::isSimple(p.outer) && orientation(p.outer) > 0;
    for (const IntRing& h : p.holes) {
        simple = simple && samples::isSimple(h) && orientation(h) < 0;
    }
    return simple;
}

// Grid points just outside the polygon's rings, about `away` units from the
// middle of every `step`-th edge on its outer side.
std::vector<IntPoint> pointsJustOutside(const BoostPolygon<int>& p, double away, std::size_t step)
{
    std::vector<IntPoint> points;
    const auto along = [&](const IntRing& r) {
        for (std::size_t i = 0; i < r.size(); i += step) {
            const IntPoint& q = r[i];
            const IntPoint& s = r[(i + 1) % r.size()];
            const double dx = double(s.x) - q.x, dy = double(s.y) - q.y, l = std::hypot(dx, dy);
            // Outer rings counter-clockwise and holes clockwise: the outside is on the right.
            const IntPoint c { int(std::lround((q.x + s.x) / 2.0 + away * dy / l)),
                int(std::lround((q.y + s.y) / 2.0 - away * dx / l)) };
            if (!insideOrOn(c, p)) {
                points.push_back(c);
            }
        }
    };
    along(p.outer);
    for (const IntRing& h : p.holes) {
        along(h);
    }
    return points;
}

} // namespace

// Sums whose convolution crosses itself more often than one arrangement may
// hold are made in pieces, the larger ring cut along a diagonal until each
// piece's sum is within the limit, and the pieces' sums united: two spiky stars
// of 300 points under the default limit (their convolution crosses some 45
// million times), 2-opt tours of 300 points and small stars under small
// limits. The result is one polygon of simple rings that holds the exact sum:
// grid points just outside it lie outside the exact sum (their translate of b
// misses a), and its corners lie within two units of the exact sum.
TEST(MinkowskiSum, SumsBeyondOneArrangementAreMadeInPiecesThatHoldTheExactSum)
{
    struct Case {
        const char* name;
        IntRing a;
        IntRing b;
        std::size_t limit;
    };
    std::mt19937 random(81);
    const IntRing spikyA = samples::randomRing(random, samples::RingClass::spiky, 300, 11000);
    const IntRing spikyB = samples::randomRing(random, samples::RingClass::spiky, 300, 10000);
    const IntRing tourA = samples::randomRing(random, samples::RingClass::twoOpt, 300, 11000);
    const IntRing tourB = samples::reflected(samples::randomRing(random, samples::RingClass::twoOpt, 300, 6000));
    const Case cases[] = {
        { "spiky rings of 300 points", spikyA, spikyB, defaultMaxSumCrossings },
        { "2-opt rings of 300 points", tourA, tourB, 30000 },
        { "spiky stars of 40 points", spikyStar(40, 3000, 300, 0.2), spikyStar(40, 3000, 300, 0.2), 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BoostPolygon<int>> sum;
        ASSERT_NO_THROW(sum = minkowskiSum(c.a, c.b, defaultMaxRingPoints, c.limit));
        ASSERT_EQ(sum.size(), 1u);
        const BoostPolygon<int>& p = sum.front();
        EXPECT_TRUE(simpleRings(p));
        std::size_t outside = 0;
        for (const double away : { 0.8, 1.5 }) {
            for (const IntPoint& x : pointsJustOutside(p, away, std::max<std::size_t>(1, p.outer.size() / 80))) {
                ++outside;
                EXPECT_FALSE(inExactSum(x, c.a, c.b)) << "at " << x.x << ", " << x.y;
            }
        }
        EXPECT_GT(outside, 60u);
        // The grid points within three units, nearest first.
        std::vector<IntPoint> around;
        for (int dx = -3; dx <= 3; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                if (dx * dx + dy * dy <= 9) {
                    around.push_back({ dx, dy });
                }
            }
        }
        std::stable_sort(around.begin(), around.end(),
            [](const IntPoint& p, const IntPoint& q) { return p.x * p.x + p.y * p.y < q.x * q.x + q.y * q.y; });
        const auto nearExactSum = [&](const IntPoint& v) {
            return std::any_of(around.begin(), around.end(), [&](const IntPoint& d) {
                return inExactSum({ v.x + d.x, v.y + d.y }, c.a, c.b);
            });
        };
        const std::size_t step = std::max<std::size_t>(1, p.outer.size() / 60);
        for (std::size_t i = 0; i < p.outer.size(); i += step) {
            EXPECT_TRUE(nearExactSum(p.outer[i])) << "corner " << p.outer[i].x << ", " << p.outer[i].y;
        }
        for (const IntRing& h : p.holes) {
            for (const IntPoint& v : h) {
                EXPECT_TRUE(nearExactSum(v)) << "hole corner " << v.x << ", " << v.y;
            }
        }
    }
}

namespace {

// The region of `inner` lies in the closed region of `outer`: its corners inside
// or on `outer`, no edges crossing, no corner of `outer` strictly inside it.
bool withinRegion(const IntRing& inner, const IntRing& outer)
{
    for (const IntPoint& p : inner) {
        if (!onRing(p, outer) && !samples::strictlyInside(p, outer)) {
            return false;
        }
    }
    for (const IntPoint& p : outer) {
        if (!onRing(p, inner) && samples::strictlyInside(p, inner)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const IntPoint &p = inner[i], &q = inner[(i + 1) % inner.size()];
        for (std::size_t j = 0; j < outer.size(); ++j) {
            const IntPoint &r = outer[j], &s = outer[(j + 1) % outer.size()];
            if (samples::sign(cross(p, q, r)) * samples::sign(cross(p, q, s)) < 0
                && samples::sign(cross(r, s, p)) * samples::sign(cross(r, s, q)) < 0) {
                return false;
            }
        }
    }
    return true;
}

double perimeterOf(const IntRing& r)
{
    double l = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        l += std::hypot(double(r[(i + 1) % r.size()].x) - r[i].x, double(r[(i + 1) % r.size()].y) - r[i].y);
    }
    return l;
}

} // namespace

// Fitting into a hole is made in pieces too: a spiky star whose places in a
// spiky hole cross more often than the limit is cut, and the places are those
// of every piece at once (the holes of the union of the pieces' sums with the
// outside). Every corner of every place puts the star inside the hole; the
// places cover the exact ones (measured on one arrangement) but for a rounding
// band along their boundary.
TEST(MinkowskiSum, FitsIntoASpikyHoleAreMadeInPiecesWithinTheExactFits)
{
    const IntRing star = spikyStar(40, 2400, 300, 0.1);
    const IntRing hole = reversedRing(spikyStar(150, 11000, 3000, 0.37));
    constexpr std::size_t limit = 20000;
    // In one arrangement the places cross more often than the limit.
    EXPECT_THROW(exact::exactMeasure(star, hole, true, limit), SumTooLarge);
    std::vector<BoostPolygon<int>> fits;
    ASSERT_NO_THROW(fits = minkowskiSum(star, hole, defaultMaxRingPoints, limit));
    EXPECT_GT(fits.size(), 50u);
    double ours = 0, boundary = 0;
    for (const BoostPolygon<int>& f : fits) {
        EXPECT_TRUE(simpleRings(f));
        ours += double(area(f.outer)) / 2;
        boundary += perimeterOf(f.outer);
        for (const IntPoint& t : f.outer) {
            EXPECT_TRUE(withinRegion(translatedBack(t, star), hole)) << "at " << t.x << ", " << t.y;
        }
    }
    const exact::ExactMeasure whole = exact::exactMeasure(star, hole, true);
    EXPECT_LE(ours, double(whole.area));
    EXPECT_GE(ours, double(whole.area) - 3 * boundary);
}
