// Repairs checked by an independent validity test (Boost.Geometry) on random
// self-crossing rings: figure eights, bow-ties, rings with spikes and repeated
// points; random and extreme input fed to every entry of the library.
#include <nkgeo/nest/convolution.h>
#include <nkgeo/nest/enclosingshapes.h>
#include <nkgeo/nest/intqueries.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/offsetter.h>
#include <nkgeo/nest/rectilinear.h>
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
    // Coordinates of magnitude up to 2^30 (far beyond the nesting range): every product in 64 bits.
    const int big = (1 << 30) - 1;
    const IntRing extreme { { -big, -big }, { big, big }, { big, -big }, { -big, big } };
    const IntRing e = untangle(extreme);
    EXPECT_GT(area(e), 0);
}

TEST(NestFuzz, RandomRingsToEveryEntry)
{
    std::mt19937 random(77);
    std::uniform_int_distribution<int> small(-6, 6);
    std::uniform_int_distribution<int> count(0, 12);
    const IntPolygonOffsetter offsetter;
    for (int round = 0; round < 300; ++round) {
        IntRing a, b;
        for (int i = count(random); i > 0; --i) {
            a.push_back({ small(random), small(random) });
        }
        for (int i = count(random); i > 0; --i) {
            b.push_back({ small(random), small(random) });
        }
        (void)orientation(a);
        (void)boundingBox(a);
        (void)removeCollinearPoints(a);
        (void)interiorPoints(a);
        (void)isEmptyRegion(a);
        (void)convexHullRing(a);
        (void)convolutionCycles(convolution(a, b));
        (void)minkowskiSum(a, b);
        BoostPolygon<int> pa;
        pa.outer = a;
        pa.holes.push_back(b);
        BoostPolygon<int> pb;
        pb.outer = b;
        (void)minkowskiSum(pa, pb);
        (void)offsetter.offset(pa, small(random));
        (void)offsetter.offset(pa, EdgeOffsets { std::vector<int>(a.size(), 2), { std::vector<int>(b.size(), 1) } });
        (void)simpleRing(a);
        (void)rectilinearRing(a, round % 2 == 0);
        (void)toRectilinearPolygon(a, round % 2 == 1);
        (void)loopToCut(a);
        if (a.size() >= 2) {
            (void)meetingPoint(edge(a, 0), edge(a, 1));
        }
        const RectilinearPolygon ra(a), rb(b);
        (void)interiorPoints(ra);
        (void)isEmptyRegion(ra);
        (void)minkowskiSum(ra, rb);
    }
}

TEST(NestFuzz, PartsAtTheScaleBoundAgainstADoubleOracle)
{
    // Two convex parts spanning the whole nesting range, placed at opposite
    // corners: the sum spans twice the range; its area matches the hull of the
    // pairwise vertex sums computed in doubles.
    const int s = 23170;
    const IntRing a { { 0, 0 }, { s, 0 }, { s, s / 3 }, { s / 2, s }, { 0, s } };
    const IntRing b { { -s, -s }, { 0, -s }, { 0, 0 }, { -s, 0 } };
    const auto sum = minkowskiSum(a, b);
    ASSERT_EQ(sum.size(), 1u);
    std::vector<Point2d> sums;
    for (const IntPoint& p : a) {
        for (const IntPoint& q : b) {
            sums.push_back({ double(p.x) + q.x, double(p.y) + q.y });
        }
    }
    const std::vector<Point2d> hull = convexHullRing(sums);
    double doubled = 0;
    for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
        doubled += hull[i].x() * hull[i + 1].y() - hull[i].y() * hull[i + 1].x();
    }
    EXPECT_EQ(double(std::abs(area(sum[0].outer))), std::abs(doubled));
    const BoostPolygon<int> grown = IntPolygonOffsetter {}.offset(BoostPolygon<int> { IntRing(a), {}, {} }, 1000);
    EXPECT_EQ(boundingBox(grown.outer), (IntBox { -1000, -1000, s + 1000, s + 1000 }));
}
