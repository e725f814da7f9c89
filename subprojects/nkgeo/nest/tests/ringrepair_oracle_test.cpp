// Repairs checked by an independent validity test (Boost.Geometry) on random
// self-crossing rings: figure eights, bow-ties, rings with spikes and repeated points.
#include <nkgeo/nest/ringrepair.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

BgPolygon toBg(const std::vector<Point2d>& points)
{
    BgPolygon p;
    for (const Point2d& q : points) {
        p.outer().push_back(BgPoint(q.x(), q.y()));
    }
    return p;
}

BgPolygon toBg(const IntRing& ring)
{
    BgPolygon p;
    for (const IntPoint& q : ring) {
        p.outer().push_back(BgPoint(q.x, q.y));
    }
    return p;
}

bool valid(const BgPolygon& p, std::string& why)
{
    return bg::is_valid(p, why) && bg::is_simple(p);
}

// A star-shaped counter-clockwise ring: simple by construction.
IntRing starRing(std::mt19937& random, int n, int radius)
{
    std::uniform_real_distribution<double> r(0.3 * radius, radius);
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double length = r(random);
        ring.push_back({ int(std::lround(length * std::cos(a))), int(std::lround(length * std::sin(a))) });
    }
    return ring;
}

} // namespace

TEST(RingRepairOracle, RandomSelfCrossingRingsBecomeValid)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> coordinate(-1000, 1000);
    std::uniform_int_distribution<int> count(4, 40);
    int repaired = 0;
    for (int round = 0; round < 300; ++round) {
        IntRing ring;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            ring.push_back({ coordinate(random), coordinate(random) });
        }
        // Callers pass counter-clockwise rings.
        if (area(ring) < 0) {
            std::reverse(ring.begin(), ring.end());
        }
        std::string why;
        BgPolygon corrected = toBg(ring);
        bg::correct(corrected);
        EXPECT_EQ(isSimple(ring), bg::is_valid(corrected)) << round;
        if (isSimple(ring)) {
            continue;
        }
        const IntRing u = untangle(ring);
        ASSERT_NE(u, ring) << round; // a self-crossing ring always has a counter-clockwise loop
        EXPECT_TRUE(valid(toBg(u), why)) << round << " " << why;
        EXPECT_GT(area(u), 0);
        EXPECT_TRUE(isSimple(u));

        IntPolygonizedRing withOrigins { ring, {} };
        for (int i = 0; i < n; ++i) {
            withOrigins.origins.push_back({ std::uint64_t(i), false });
        }
        const IntPolygonizedRing m = makeSimple(withOrigins);
        EXPECT_EQ(m.ring.size(), m.origins.size());
        EXPECT_TRUE(valid(toBg(m.ring), why)) << round << " " << why;
        EXPECT_GT(area(m.ring), 0);

        PolygonizedRing doubles;
        for (const IntPoint& p : ring) {
            doubles.points.push_back({ p.x + 0.25, p.y - 0.5 });
        }
        doubles.origins = withOrigins.origins;
        const PolygonizedRing d = makeSimple(doubles);
        EXPECT_EQ(d.points.size(), d.origins.size());
        EXPECT_TRUE(valid(toBg(d.points), why)) << round << " " << why;
        EXPECT_TRUE(isSimple(d));
        ++repaired;
    }
    EXPECT_GT(repaired, 200);
}

TEST(RingRepairOracle, SpikesAndRepeatedPointsKeepTheArea)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> pick(0, 1000);
    for (int round = 0; round < 200; ++round) {
        const IntRing star = starRing(random, 3 + pick(random) % 58, 20000);
        ASSERT_TRUE(isSimple(star));
        IntRing noisy;
        for (const IntPoint& p : star) {
            noisy.push_back(p);
            const int what = pick(random) % 5;
            if (what == 0) {
                noisy.push_back(p); // repeated point
            } else if (what == 1) {
                // An outward spike: there and straight back.
                noisy.push_back({ p.x * 2, p.y * 2 });
                noisy.push_back(p);
            }
        }
        std::string why;
        for (const IntRing& out : { untangle(noisy), makeSimple(IntPolygonizedRing { noisy, {} }).ring }) {
            EXPECT_EQ(area(out), area(star)) << round;
            EXPECT_TRUE(valid(toBg(out), why)) << round << " " << why;
            EXPECT_NEAR(bg::area(toBg(out)), area(star) / 2.0, 1e-6);
        }
    }
}

TEST(RingRepairOracle, FigureEightsAndBowTies)
{
    // A bow-tie of two triangles of different size: the larger one is kept.
    const IntRing bowTie { { 0, 0 }, { 10, 10 }, { 10, 0 }, { -20, 20 } };
    const IntRing u = untangle(bowTie);
    std::string why;
    EXPECT_TRUE(valid(toBg(u), why)) << why;
    // The edges cross at (4, 4); the left triangle is the counter-clockwise one.
    EXPECT_EQ(u, (IntRing { { 0, 0 }, { 4, 4 }, { -20, 20 } }));
    // A ring that winds twice around: the outer boundary is the result.
    IntRing twice;
    for (int i = 0; i < 14; ++i) {
        const double a = 4 * M_PI * i / 14 + 0.1;
        twice.push_back({ int(std::lround(1000 * std::cos(a))), int(std::lround(1000 * std::sin(a))) });
    }
    const IntRing outer = untangle(twice);
    EXPECT_TRUE(valid(toBg(outer), why)) << why;
    EXPECT_GT(area(outer), 0);
}

TEST(RingRepairFuzz, RandomInputNeverCrashesOrHangs)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> small(-4, 4);
    std::uniform_int_distribution<int> count(0, 25);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 400; ++round) {
        IntRing ring;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            // A small grid makes collinear overlaps, repeated points and touching likely.
            ring.push_back({ small(random), small(random) });
        }
        (void)isSimple(ring);
        (void)untangle(ring);
        (void)makeSimple(IntPolygonizedRing { ring, {} });
        (void)splitIntoLoops(IntPolygonizedRing { ring, {} });
        PolygonizedRing doubles;
        for (const IntPoint& p : ring) {
            doubles.points.push_back({ double(p.x), double(p.y) });
        }
        if (round % 10 == 0 && !doubles.points.empty()) {
            doubles.points[0] = Point2d(nan, 0.0);
        }
        (void)isSimple(doubles);
        (void)cleanRing(doubles);
        (void)makeSimple(doubles);
    }
    // Extreme coordinates: products need 64 bits.
    const int big = std::numeric_limits<std::int32_t>::max();
    const IntRing extreme { { -big, -big }, { big, big }, { big, -big }, { -big, big } };
    const IntRing e = untangle(extreme);
    EXPECT_GT(area(e), 0);
}
