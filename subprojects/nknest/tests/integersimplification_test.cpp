#include <nkgeo/nest/intpolygonset.h>

#include <gtest/gtest.h>
#include <nknest/integersimplification.h>

#include <cmath>
#include <limits>

using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntEdge;
using nkgeo::d2::IntPoint;
using nkgeo::d2::IntRing;
using namespace nknest::simplification;

namespace {

IntRing reversed(IntRing ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

// The square 0..10 with a notch of doubled area 16 in its top edge.
const IntRing notched { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 6, 10 }, { 6, 6 }, { 4, 6 }, { 4, 10 }, { 0, 10 } };

// A bevelled corner at the bottom right.
const IntRing bevelled { { 0, 0 }, { 20, 0 }, { 24, 2 }, { 26, 6 }, { 26, 20 }, { 0, 20 } };

} // namespace

TEST(IntegerSimplification, PointsOnSegments)
{
    struct Case {
        IntEdge segment;
        IntPoint point;
        bool on;
    };
    const Case cases[] = {
        { { { 0, 0 }, { 10, 0 } }, { 4, 0 }, true },
        { { { 0, 0 }, { 10, 0 } }, { 10, 0 }, true },
        { { { 0, 0 }, { 10, 0 } }, { 11, 0 }, false },
        { { { 0, 0 }, { 10, 0 } }, { -1, 0 }, false },
        { { { 0, 0 }, { 0, -10 } }, { 0, -3 }, true },
        { { { 0, 0 }, { 0, -10 } }, { 0, 3 }, false },
        { { { 0, 0 }, { 6, 3 } }, { 4, 2 }, true },
        { { { 0, 0 }, { 6, 3 } }, { 4, 3 }, false },
        { { { 0, 0 }, { 6, 3 } }, { 8, 4 }, false },
        { { { 2, 2 }, { 2, 2 } }, { 2, 2 }, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOnSegment(c.segment, c.point), c.on) << c.point.x << "," << c.point.y;
    }
    // A chord through a vertex of the ring does not cross the edges that meet
    // there; one through the middle of an edge does.
    const IntRing square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    EXPECT_FALSE(crossesProperly({ { -5, -5 }, { 5, 5 } }, square, 0));
    EXPECT_FALSE(crossesProperly({ { -5, -5 }, { 5, 5 } }, square, 3));
    EXPECT_TRUE(crossesProperly({ { 5, -5 }, { 5, 5 } }, square, 0));
    EXPECT_FALSE(crossesProperly({ { 5, 1 }, { 5, 5 } }, square, 0));
}

TEST(IntegerSimplification, ShortChordsCloseSmallPockets)
{
    const IntRing closed { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 6, 10 }, { 4, 10 }, { 0, 10 } };
    EXPECT_EQ(closePockets(notched, 16, 5.0, false, false), closed);
    EXPECT_EQ(closePockets(notched, 1000, 5.0, false, false), closed);
    // Too large a piece, the wrong side, or a chord of exactly the bound.
    EXPECT_EQ(closePockets(notched, 15, 5.0, false, false), notched);
    EXPECT_EQ(closePockets(notched, 16, 5.0, false, true), notched);
    EXPECT_EQ(closePockets(notched, 16, 4.0, false, false), notched);
    // The flags, not the walking direction, say which side is the region.
    const IntRing clockwise = reversed(notched);
    EXPECT_EQ(closePockets(clockwise, 16, 5.0, true, false), reversed(closed));
    EXPECT_EQ(closePockets(clockwise, 16, 5.0, true, true), clockwise);
    // Taken as counter-clockwise, the reversed notch is a bump of the region.
    EXPECT_EQ(closePockets(clockwise, 16, 5.0, false, false), clockwise);
    EXPECT_EQ(closePockets(clockwise, 16, 5.0, false, true), reversed(closed));
    // Three points have no chord; no ring is ever empty unless it was.
    const IntRing triangle { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    EXPECT_EQ(closePockets(triangle, 100, 100.0, false, false), triangle);
    EXPECT_TRUE(closePockets({}, 100, 100.0, false, false).empty());
    // A notch whose chain runs through the first point cannot be closed.
    IntRing aroundStart(notched.begin() + 4, notched.end());
    aroundStart.insert(aroundStart.end(), notched.begin(), notched.begin() + 4);
    EXPECT_EQ(closePockets(aroundStart, 16, 5.0, false, false), aroundStart);
}

TEST(IntegerSimplification, ReductionCutsCornersOutwardsOrDeletesThem)
{
    // Without shrinking, the bevel's first edge collapses onto the bottom
    // edge's line, a doubled area of 6; the same cost at (26,3) loses on x.
    const IntRing grown { { 0, 0 }, { 23, 0 }, { 26, 6 }, { 26, 20 }, { 0, 20 } };
    EXPECT_EQ(reduceVertices(bevelled, false, false, 5), grown);
    // No further collapse has edges that face each other.
    EXPECT_EQ(reduceVertices(bevelled, false, false, 4), grown);
    // Shrinking deletes convex points, cheapest first: (24,2) (12), then (26,6) (84).
    const IntRing shrunk { { 0, 0 }, { 20, 0 }, { 26, 20 }, { 0, 20 } };
    EXPECT_EQ(reduceVertices(bevelled, false, true, 4), shrunk);
    // A chamfered square has no reflex point and no admissible collapse.
    const IntRing chamfered { { 0, 0 }, { 10, 0 }, { 10, 6 }, { 6, 10 }, { 0, 10 } };
    EXPECT_EQ(reduceVertices(chamfered, false, false, 3), chamfered);
    // Within the limit after collinear points are gone: unchanged otherwise.
    const IntRing withStraight { { 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    EXPECT_EQ(reduceVertices(withStraight, false, false, 4).size(), 4u);
}

TEST(IntegerSimplification, CandidatesOfTheBevel)
{
    const auto none = std::numeric_limits<std::int64_t>::max();
    // The collapse of (20,0)-(24,2) into (23,0).
    EXPECT_EQ(removalCandidate({ 0, 0 }, { 20, 0 }, { 24, 2 }, { 26, 6 }, bevelled, false, false),
        (RemovalCandidate { 6, { 23, 0 } }));
    // A reflex point is deleted at the area of its triangle.
    const IntRing notchedRing = notched;
    EXPECT_EQ(removalCandidate({ 6, 10 }, { 6, 6 }, { 4, 6 }, { 4, 10 }, notchedRing, false, false),
        (RemovalCandidate { 8, {} }));
    // Neighbouring edges that point away from each other, or shrinking.
    EXPECT_EQ(removalCandidate({ 10, 10 }, { 6, 10 }, { 6, 6 }, { 4, 6 }, notchedRing, false, false).cost, none);
    EXPECT_EQ(removalCandidate({ 0, 0 }, { 20, 0 }, { 24, 2 }, { 26, 6 }, bevelled, false, true).cost, 40);
    // A straight-through point costs nothing.
    EXPECT_EQ(removalCandidate({ 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 10 }, bevelled, false, false),
        (RemovalCandidate { 0, {} }));
}

TEST(IntegerSimplification, PolygonsGrowAndTheirHolesShrinkOrVanish)
{
    BoostPolygon<int> polygon;
    polygon.outer = bevelled;
    // A small clockwise hole is filled by the area test; a large one shrinks.
    polygon.holes.push_back(reversed({ { 2, 2 }, { 4, 2 }, { 4, 4 }, { 2, 4 } }));
    polygon.holes.push_back(reversed({ { 2, 8 }, { 20, 8 }, { 20, 18 }, { 10, 14 }, { 2, 18 } }));
    const auto result = simplifyPolygon(polygon, 8, 1.0, false, 4);
    EXPECT_EQ(result.outer, (IntRing { { 0, 0 }, { 23, 0 }, { 26, 6 }, { 26, 20 }, { 0, 20 } }));
    ASSERT_EQ(result.holes.size(), 1u);
    EXPECT_EQ(result.holes[0].size(), 4u);
    EXPECT_LT(nkgeo::d2::area(polygon.holes[1]), nkgeo::d2::area(result.holes[0]));
    // A counter-clockwise ring is never dropped, whatever its size.
    EXPECT_EQ(simplifyRing({ { 0, 0 }, { 1, 0 }, { 0, 1 } }, 1000, 1.0, false, 16).size(), 3u);
    EXPECT_TRUE(simplifyRing({}, 0, 0.0, false, 16).empty());
    EXPECT_TRUE(simplifyRing(reversed(bevelled), 1016, 1.0, false, 16).empty());
    EXPECT_FALSE(simplifyRing(reversed(bevelled), 1015, 1.0, false, 16).empty());
}

TEST(IntegerSimplification, RingsMoveToOneSideOnly)
{
    // A toothed wheel of 48 points with narrow gaps and a bay: every stage
    // has work to do, and the result must stay on the allowed side.
    IntRing wheel;
    for (int k = 0; k < 48; ++k) {
        const double angle = 6.283185307179586 * k / 48;
        const double radius = k % 2 == 0 ? 1000.0 : (k == 17 ? 400.0 : 930.0);
        wheel.push_back({ static_cast<std::int32_t>(std::lround(radius * std::cos(angle))),
            static_cast<std::int32_t>(std::lround(radius * std::sin(angle))) });
    }
    auto setOf = [](const IntRing& ring) {
        nkgeo::d2::IntPolygonSet set;
        set.insert(ring);
        return set;
    };
    struct Case {
        std::int64_t maxPocket;
        double maxChord;
    };
    for (const Case c : { Case { 0, 0.0 }, Case { 15000, 20000.0 }, Case { 1500000, 1000000.0 } }) {
        for (const bool shrink : { false, true }) {
            const IntRing simple = simplifyRing(wheel, c.maxPocket, c.maxChord, shrink, 16);
            ASSERT_GE(simple.size(), 3u);
            EXPECT_LE(simple.size(), 16u) << c.maxPocket << " " << shrink;
            auto outside = setOf(shrink ? simple : wheel);
            outside.subtract(setOf(shrink ? wheel : simple));
            EXPECT_EQ(outside.area(), 0) << c.maxPocket << " " << shrink;
        }
    }
}

namespace {

// Pocket closing as plainly as it can be written: every chord in a list, the
// list partitioned by the length test, then the tests in the list's order.
IntRing referenceClosePockets(
    const IntRing& ring, std::int64_t maxPocketDoubleArea, double maxChordSquaredLength, bool clockwise, bool shrink)
{
    const std::size_t n = ring.size();
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i != 0 || j != n - 1) {
                pairs.emplace_back(i, j);
            }
        }
    }
    auto passes = [&](const std::pair<std::size_t, std::size_t>& p) {
        const double dx = double(ring[p.second].x) - ring[p.first].x;
        const double dy = double(ring[p.second].y) - ring[p.first].y;
        return maxChordSquaredLength > dx * dx + dy * dy;
    };
    std::size_t f = 0;
    std::size_t b = pairs.size();
    while (true) {
        while (f < b && passes(pairs[f])) {
            ++f;
        }
        if (f == b) {
            break;
        }
        --b;
        while (b > f && !passes(pairs[b])) {
            --b;
        }
        if (f == b) {
            break;
        }
        std::swap(pairs[f], pairs[b]);
        ++f;
    }
    std::vector<bool> removed(n, false);
    for (std::size_t c = 0; c < f; ++c) {
        const auto [i, j] = pairs[c];
        if (removed[i] || removed[j]) {
            continue;
        }
        const double dx = double(ring[j].x) - ring[i].x;
        const double dy = double(ring[j].y) - ring[i].y;
        bool ok = true;
        for (std::size_t k = i + 1; k < j; ++k) {
            const bool right = (ring[k].y - ring[i].y) * dx < (ring[k].x - ring[i].x) * dy;
            ok = ok && (right != clockwise) == shrink;
        }
        for (std::size_t k = 0; k < n && ok; ++k) {
            ok = !((k < i || k > j) && crossesProperly({ ring[i], ring[j] }, ring, k));
        }
        std::int64_t sum = 0;
        for (std::size_t k = i; k <= j; ++k) {
            const IntPoint& p = ring[k];
            const IntPoint& q = ring[k == j ? i : k + 1];
            sum += std::int64_t { p.x } * q.y - std::int64_t { q.x } * p.y;
        }
        if (ok && std::abs(sum) <= maxPocketDoubleArea) {
            for (std::size_t k = i + 1; k < j; ++k) {
                removed[k] = true;
            }
        }
    }
    IntRing result;
    for (std::size_t k = 0; k < n; ++k) {
        if (!removed[k]) {
            result.push_back(ring[k]);
        }
    }
    return result;
}

} // namespace

TEST(IntegerSimplification, PocketClosingTriesTheChordsInThePartitionOrder)
{
    // Jagged star rings: many short chords that compete for the same points,
    // so a different chord order gives a different ring.
    std::uint64_t state = 12345;
    auto next = [&state](int range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(range));
    };
    for (int round = 0; round < 40; ++round) {
        const int n = 6 + next(60);
        IntRing ring;
        for (int k = 0; k < n; ++k) {
            const double angle = 6.283185307179586 * k / n;
            const double radius = 40 + next(30);
            ring.push_back({ static_cast<std::int32_t>(std::lround(radius * std::cos(angle))),
                static_cast<std::int32_t>(std::lround(radius * std::sin(angle))) });
        }
        const double chord = 20.0 + next(2000);
        const std::int64_t pocket = next(3000);
        for (const bool shrink : { false, true }) {
            EXPECT_EQ(closePockets(ring, pocket, chord, false, shrink),
                referenceClosePockets(ring, pocket, chord, false, shrink))
                << round;
            EXPECT_EQ(closePockets(reversed(ring), pocket, chord, true, shrink),
                referenceClosePockets(reversed(ring), pocket, chord, true, shrink))
                << round;
        }
    }
}
