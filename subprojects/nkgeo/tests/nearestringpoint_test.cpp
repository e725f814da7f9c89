/*
 * Checks nearestRingPoint, which finds the point of a closed ring nearest to a query point, in two
 * ways. Hand-computed cases fix corners, ties and degenerate rings. Random rings are then compared
 * with a brute-force search: the answer must be at least as near as densely sampled points, and
 * must itself lie on the ring. Both conditions are needed, since the query point itself would pass
 * the first one.
 */
#include <nkgeo/d2/nearestringpoint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using nkgeo::Point2d;

// A vertex with integer coordinates, while query and answer are in double, so feet between
// integers must not be rounded.
struct P {
    int x = 0;
    int y = 0;
};

TEST(NearestRingPoint, Cases)
{
    const std::vector<P> square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // For the foot between integers, the edge (0, 0) to (3, 1) and the point (3, -1) give the
    // fraction (9 - 1) / 10 = 0.8, hence (2.4, 0.8).
    const struct {
        const char* name;
        std::vector<P> ring;
        Point2d p;
        Point2d nearest;
    } cases[] = {
        { "inside, nearest the bottom edge", square, { 4, 1 }, { 4, 0 } },
        { "outside beyond a corner", square, { 13, 14 }, { 10, 10 } },
        { "on the closing edge from the last point to the first", square, { -3, 6 }, { 0, 6 } },
        { "on the ring", square, { 10, 2.5 }, { 10, 2.5 } },
        { "a foot between integers", std::vector<P> { { 0, 0 }, { 3, 1 }, { 0, 5 } }, { 3, -1 }, { 2.4, 0.8 } },
        { "one point", std::vector<P> { { 7, -2 } }, { 0, 0 }, { 7, -2 } },
        { "repeated points", std::vector<P> { { 0, 0 }, { 0, 0 }, { 4, 0 }, { 4, 0 } }, { 2, 5 }, { 2, 0 } },
        { "equally near two edges: the first vertex", square, { 5, 5 }, { 5, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Point2d got = nkgeo::d2::nearestRingPoint(c.ring, c.p);
        EXPECT_NEAR(got.x(), c.nearest.x(), 1e-12);
        EXPECT_NEAR(got.y(), c.nearest.y(), 1e-12);
    }
}

// Irregular and spiky rings, with repeated and collinear points: the answer
// lies on the ring and no vertex or sampled edge point is nearer.
TEST(NearestRingPoint, NoSampledPointOfTheRingIsNearer)
{
    // The fixed seed repeats the same rings on a given standard library, so a reported round can
    // be run again.
    std::mt19937 random(72);
    std::uniform_int_distribution<int> coordinate(-50, 50);
    std::uniform_real_distribution<double> query(-80, 80);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 1 to 12, which includes single points and two-point rings.
        std::vector<P> ring(std::size_t(1 + round % 12));
        for (auto& v : ring) {
            v = { coordinate(random), coordinate(random) };
        }
        if (ring.size() > 3 && round % 5 == 0) {
            ring[2] = ring[1]; // a repeated point
        }
        const Point2d p { query(random), query(random) };
        const Point2d got = nkgeo::d2::nearestRingPoint(ring, p);
        const double d = std::sqrt(nkgeo::squaredDistance(got, p));
        double onRing = 1e300;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point2d a { double(ring[i].x), double(ring[i].y) };
            // The modulo adds the closing edge; with one vertex the edge runs from the point to
            // itself.
            const auto& n = ring[(i + 1) % ring.size()];
            const Point2d b { double(n.x), double(n.y) };
            // Both ends are included, so the vertices are among the samples.
            for (int k = 0; k <= 400; ++k) {
                const Point2d s = a + (b - a) * (k / 400.0);
                EXPECT_GE(std::sqrt(nkgeo::squaredDistance(s, p)), d - 1e-9) << "round " << round;
            }
            // Distance of the answer to this edge, as a cross product over the edge length.
            const double l = std::sqrt(nkgeo::squaredDistance(a, b));
            // Fraction of the edge at which the answer projects; an edge of length zero takes 0
            // instead of dividing by zero. Clamping then keeps the foot between the ends.
            const double along = l > 0 ? ((got - a).x() * (b - a).x() + (got - a).y() * (b - a).y()) / (l * l) : 0;
            const double t = std::clamp(along, 0.0, 1.0);
            onRing = std::min(onRing, std::sqrt(nkgeo::squaredDistance(a + (b - a) * t, got)));
        }
        EXPECT_LT(onRing, 1e-9) << "round " << round;
    }
}

} // namespace
