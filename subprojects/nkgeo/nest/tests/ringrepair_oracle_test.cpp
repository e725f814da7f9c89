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

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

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

namespace {

// The classes of ring the random entry test draws, each in every round.
enum class RingClass { irregular, spiky, selfTouching, withHoles, degenerate, selfCrossing };

const RingClass ringClasses[] = { RingClass::irregular, RingClass::spiky, RingClass::selfTouching, RingClass::withHoles,
    RingClass::degenerate, RingClass::selfCrossing };

const char* nameOf(RingClass c)
{
    switch (c) {
    case RingClass::irregular:
        return "irregular";
    case RingClass::spiky:
        return "spiky";
    case RingClass::selfTouching:
        return "self-touching";
    case RingClass::withHoles:
        return "with holes";
    case RingClass::degenerate:
        return "degenerate";
    case RingClass::selfCrossing:
        return "self-crossing";
    }
    return "";
}

bool segmentsCross(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d)
{
    auto sign = [](std::int64_t v) { return (v > 0) - (v < 0); };
    return sign(cross(a, b, c)) * sign(cross(a, b, d)) < 0 && sign(cross(c, d, a)) * sign(cross(c, d, b)) < 0;
}

// Random points ordered by 2-opt moves until no two edges cross: a simple,
// irregular (mostly non-star) ring, counter-clockwise.
IntRing twoOptRing(std::mt19937& random, int n, int range)
{
    std::uniform_int_distribution<int> coordinate(-range, range);
    IntRing ring;
    while (ring.size() < std::size_t(n)) {
        const IntPoint p { coordinate(random), coordinate(random) };
        if (std::find(ring.begin(), ring.end(), p) == ring.end()) {
            ring.push_back(p);
        }
    }
    for (int pass = 0; pass < 200; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            for (std::size_t j = i + 2; j < ring.size(); ++j) {
                if (i == 0 && j + 1 == ring.size()) {
                    continue;
                }
                if (segmentsCross(ring[i], ring[i + 1], ring[j], ring[(j + 1) % ring.size()])) {
                    std::reverse(ring.begin() + std::ptrdiff_t(i) + 1, ring.begin() + std::ptrdiff_t(j) + 1);
                    changed = true;
                }
            }
        }
        if (!changed) {
            break;
        }
    }
    if (area(ring) < 0) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

// Repeated points and spikes out and back on a simple ring: the same region.
IntRing withSpikes(std::mt19937& random, const IntRing& ring)
{
    std::uniform_int_distribution<int> pick(0, 3);
    IntRing out;
    for (const IntPoint& p : ring) {
        out.push_back(p);
        const int what = pick(random);
        if (what == 0) {
            out.push_back(p);
        } else if (what == 1) {
            out.push_back({ p.x * 2 + 1, p.y * 2 - 1 });
            out.push_back(p);
        }
    }
    return out;
}

struct DrawnRing {
    IntRing outer;
    std::vector<IntRing> holes;
};

DrawnRing drawRing(std::mt19937& random, RingClass c)
{
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    const int range = pick(random) % 2 == 0 ? 6 : 1000;
    DrawnRing d;
    switch (c) {
    case RingClass::irregular:
        d.outer = pick(random) % 2 == 0 ? twoOptRing(random, 4 + pick(random) % 14, range + 4)
                                        : starRing(random, 3 + pick(random) % 20, range + 4);
        break;
    case RingClass::spiky:
        d.outer = withSpikes(random, starRing(random, 3 + pick(random) % 12, 1000));
        break;
    case RingClass::selfTouching: {
        // Two simple rings joined at a shared vertex and traversed as one ring,
        // or one ring whose notch reaches back to one of its own vertices.
        const int s = 2 + pick(random) % 50;
        if (pick(random) % 2 == 0) {
            d.outer = { { 0, 0 }, { s, 0 }, { s, s }, { 2 * s + 1, s }, { 2 * s + 1, 3 * s }, { s, 3 * s }, { s, s },
                { 0, s } };
        } else {
            d.outer = { { 0, 0 }, { 4 * s, 0 }, { 4 * s, 4 * s }, { 2 * s, 4 * s }, { 3 * s, 2 * s }, { 2 * s, s },
                { s, 2 * s }, { 2 * s, 4 * s }, { 0, 4 * s } };
        }
        break;
    }
    case RingClass::withHoles: {
        // A frame around one or two clockwise holes that lie well inside it.
        const int s = 40 + pick(random) % 2000;
        d.outer = { { 0, 0 }, { 4 * s, 0 }, { 4 * s, 3 * s }, { 0, 3 * s } };
        const int holes = 1 + pick(random) % 2;
        for (int h = 0; h < holes; ++h) {
            IntRing hole = starRing(random, 3 + pick(random) % 10, s / 2);
            for (IntPoint& p : hole) {
                p = { p.x + s + 2 * s * h, p.y + 3 * s / 2 };
            }
            std::reverse(hole.begin(), hole.end());
            d.holes.push_back(std::move(hole));
        }
        break;
    }
    case RingClass::degenerate: {
        std::uniform_int_distribution<int> small(-range, range);
        const int kind = pick(random) % 5;
        const int n = kind == 0 ? pick(random) % 3 : 3 + pick(random) % 6;
        const IntPoint base { small(random), small(random) };
        const IntPoint step { small(random) % 3, small(random) % 3 };
        for (int i = 0; i < n; ++i) {
            if (kind == 1) {
                d.outer.push_back(base); // one point repeated
            } else if (kind == 2 || kind == 0) {
                d.outer.push_back({ base.x + i * step.x, base.y + i * step.y }); // collinear
            } else if (kind == 3) {
                // There and back along a line: no area at all.
                const int k = i < n / 2 ? i : n - i;
                d.outer.push_back({ base.x + k * step.x, base.y + k * step.y });
            } else {
                d.outer.push_back({ small(random), small(random) });
            }
        }
        break;
    }
    case RingClass::selfCrossing: {
        std::uniform_int_distribution<int> small(-range, range);
        for (int i = pick(random) % 13; i > 0; --i) {
            d.outer.push_back({ small(random), small(random) });
        }
        break;
    }
    }
    return d;
}

BgPolygon toBg(const BoostPolygon<int>& polygon)
{
    BgPolygon p = toBg(polygon.outer);
    for (const IntRing& hole : polygon.holes) {
        p.inners().emplace_back();
        for (const IntPoint& q : hole) {
            p.inners().back().push_back(BgPoint(q.x, q.y));
        }
    }
    return p;
}

// Simple in the library's sense and valid for the outside oracle.
bool isValidRing(const IntRing& ring)
{
    std::string why;
    return ring.size() >= 3 && area(ring) != 0 && isSimple(ring) && valid(toBg(ring), why);
}

// Counter-clockwise and valid: what the region entries expect.
bool isRegionRing(const IntRing& ring)
{
    return isValidRing(ring) && area(ring) > 0;
}

IntBox boxSum(const IntBox& a, const IntBox& b)
{
    return { a.minX + b.minX, a.minY + b.minY, a.maxX + b.maxX, a.maxY + b.maxY };
}

IntBox boxOf(const std::vector<BoostPolygon<int>>& polygons)
{
    IntBox box;
    for (const auto& p : polygons) {
        const IntBox b = boundingBox(p.outer);
        box = { std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
            std::max(box.maxY, b.maxY) };
    }
    return box;
}

// Every sum of two vertices lies in the closed sum.
void expectCoversVertexSums(const std::vector<BoostPolygon<int>>& sum, const IntRing& a, const IntRing& b)
{
    for (const IntPoint& p : a) {
        for (const IntPoint& q : b) {
            const BgPoint point(double(p.x) + q.x, double(p.y) + q.y);
            bool covered = false;
            for (const auto& piece : sum) {
                BgPolygon bgPiece = toBg(piece);
                bg::correct(bgPiece);
                covered = covered || bg::covered_by(point, bgPiece);
            }
            EXPECT_TRUE(covered) << "vertex sum (" << point.x() << ", " << point.y() << ") of " << bg::wkt(toBg(a))
                                 << " and " << bg::wkt(toBg(b));
        }
    }
}

void checkRingEntries(const IntRing& a, const IntRing& b, std::mt19937& random)
{
    // Orientation and the doubled area against a long double shoelace sum.
    long double shoelace = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const IntPoint& p = a[i];
        const IntPoint& q = a[(i + 1) % a.size()];
        shoelace += (long double)p.x * q.y - (long double)p.y * q.x;
    }
    const std::int64_t doubled = a.size() < 3 ? 0 : std::int64_t(shoelace);
    EXPECT_EQ(area(a), doubled);
    EXPECT_EQ(orientation(a), (doubled > 0) - (doubled < 0));

    const IntBox box = boundingBox(a);
    if (a.empty()) {
        EXPECT_EQ(box, IntBox::empty());
    } else {
        IntBox tight { a[0].x, a[0].y, a[0].x, a[0].y };
        for (const IntPoint& p : a) {
            tight = { std::min(tight.minX, p.x), std::min(tight.minY, p.y), std::max(tight.maxX, p.x),
                std::max(tight.maxY, p.y) };
        }
        EXPECT_EQ(box, tight);
    }

    // Repeated, straight-through and spike points carry no area.
    const IntRing clean = removeCollinearPoints(a);
    EXPECT_EQ(area(clean), area(a));
    for (const IntPoint& p : clean) {
        EXPECT_NE(std::find(a.begin(), a.end(), p), a.end());
    }

    const bool region = isRegionRing(a);
    const BgPolygon bgA = toBg(a);
    const std::vector<IntPoint> inside = interiorPoints(a);
    const bool emptyRegion = isEmptyRegion(a);
    if (region) {
        for (std::size_t i = 0; i < inside.size(); ++i) {
            EXPECT_TRUE(bg::within(BgPoint(inside[i].x, inside[i].y), bgA))
                << inside[i].x << "," << inside[i].y << " in " << bg::wkt(bgA);
            if (i > 0) {
                const IntPoint& p = inside[i - 1];
                const IntPoint& q = inside[i];
                EXPECT_TRUE(p.x < q.x || (p.x == q.x && p.y < q.y));
            }
        }
    }
    if (a.size() >= 3 && clean.size() < 3) {
        EXPECT_TRUE(emptyRegion);
    }

    // The hull: clockwise, convex, holding every point, made of the ring's points.
    const IntRing hull = convexHullRing(a);
    if (region) {
        ASSERT_GE(hull.size(), 3u);
        EXPECT_LT(area(hull), 0);
        for (std::size_t i = 0; i < hull.size(); ++i) {
            EXPECT_LE(cross(hull[i], hull[(i + 1) % hull.size()], hull[(i + 2) % hull.size()]), 0);
            EXPECT_NE(std::find(a.begin(), a.end(), hull[i]), a.end());
        }
        BgPolygon bgHull = toBg(hull);
        bg::correct(bgHull);
        for (const IntPoint& p : a) {
            EXPECT_TRUE(bg::covered_by(BgPoint(p.x, p.y), bgHull));
        }
        EXPECT_GE(-area(hull), area(a));
    }

    // The simple ring: the ring itself when simple, else simple in the ring's
    // own winding, unless no loop of it has any area.
    const IntRing simple = simpleRing(a);
    if (isSimple(a)) {
        EXPECT_EQ(simple, a);
    } else if (simple != a) {
        EXPECT_TRUE(isSimple(simple));
        std::string why;
        BgPolygon bgSimple = toBg(simple);
        bg::correct(bgSimple);
        EXPECT_TRUE(simple.size() < 3 || valid(bgSimple, why)) << why;
        if (orientation(a) != 0 && area(simple) != 0) {
            EXPECT_EQ(orientation(simple), orientation(a));
        }
        // Spikes and repeated points only: the region is kept exactly.
        if (isValidRing(clean) && removeCollinearPoints(clean) == clean) {
            EXPECT_EQ(std::abs(area(simple)), std::abs(area(clean)));
        }
    }

    const auto loop = loopToCut(a);
    if (loop.first == a.size()) {
        EXPECT_EQ(loop.second, a.size());
    } else {
        // Either order: the part to keep runs from the second to the first.
        ASSERT_NE(loop.first, loop.second);
        ASSERT_LT(std::max(loop.first, loop.second), a.size());
        EXPECT_EQ(a[loop.first], a[loop.second]);
    }
    if (a.size() >= 2) {
        const IntPoint meeting = meetingPoint(edge(a, 0), edge(a, 1));
        if (a.size() >= 3 && cross(a[0], a[1], a[2]) != 0) {
            EXPECT_EQ(meeting, a[1]);
        }
    }

    for (const bool inside : { true, false }) {
        const IntRing stairs = rectilinearRing(a, inside);
        if (region) {
            if (stairs.empty()) {
                EXPECT_TRUE(inside);
                continue;
            }
            for (std::size_t i = 0; i < stairs.size(); ++i) {
                const IntPoint& p = stairs[i];
                const IntPoint& q = stairs[(i + 1) % stairs.size()];
                EXPECT_TRUE(p.x == q.x || p.y == q.y);
            }
            // Around the region the staircase may hold a hole of its own,
            // joined to its outline at a vertex: points are tested, not rings.
            BgPolygon bgStairs = toBg(stairs);
            bg::correct(bgStairs);
            const IntRing& inner = inside ? stairs : a;
            const BgPolygon& outer = inside ? bgA : bgStairs;
            for (const IntPoint& p : inner) {
                EXPECT_TRUE(bg::covered_by(BgPoint(p.x, p.y), outer))
                    << inside << " " << bg::wkt(bgA) << " " << bg::wkt(bgStairs);
            }
            EXPECT_TRUE(inside ? std::abs(area(stairs)) <= area(a) : std::abs(area(stairs)) >= area(a)) << inside;
            const RectilinearPolygon compact = toRectilinearPolygon(a, inside);
            EXPECT_GE(area(compact), 0);
        }
    }

    const auto sum = minkowskiSum(a, b);
    std::uniform_int_distribution<int> distance(-3, 40);
    const int d = distance(random);
    const BoostPolygon<int> grown = IntPolygonOffsetter {}.offset(BoostPolygon<int> { IntRing(a), {}, {} }, d);
    if (region && isRegionRing(b)) {
        ASSERT_FALSE(sum.empty());
        EXPECT_EQ(boxOf(sum), boxSum(boundingBox(a), boundingBox(b)));
        for (const auto& piece : sum) {
            EXPECT_GT(area(piece.outer), 0);
            for (const IntRing& hole : piece.holes) {
                EXPECT_LT(area(hole), 0);
            }
            std::string why;
            EXPECT_TRUE(bg::is_valid(toBg(piece), why)) << why;
        }
        expectCoversVertexSums(sum, a, b);

        // Grown by a square: the ring inside, the box grown on every side.
        if (d > 0) {
            EXPECT_EQ(boundingBox(grown.outer), (IntBox { box.minX - d, box.minY - d, box.maxX + d, box.maxY + d }));
            BgPolygon bgGrown = toBg(grown);
            bg::correct(bgGrown);
            EXPECT_TRUE(bg::covered_by(bgA, bgGrown));
        } else {
            EXPECT_EQ(area(grown.outer), area(a));
        }
    }
}

void checkPolygonEntries(const DrawnRing& drawn)
{
    BoostPolygon<int> polygon;
    polygon.outer = drawn.outer;
    polygon.holes = drawn.holes;
    const BoostPolygon<int> clean = removeCollinearPoints(polygon);
    EXPECT_EQ(area(clean.outer), area(polygon.outer));
    ASSERT_EQ(clean.holes.size(), polygon.holes.size());
    for (std::size_t h = 0; h < polygon.holes.size(); ++h) {
        EXPECT_EQ(area(clean.holes[h]), area(polygon.holes[h]));
    }
    if (drawn.holes.empty()) {
        return;
    }
    std::string why;
    ASSERT_TRUE(bg::is_valid(toBg(polygon), why)) << why;
    // The sum with a square holds the polygon's outline; the sum with a small
    // square keeps every hole too big to be filled, shrunk.
    const BoostPolygon<int> square { IntRing { { -2, -2 }, { 2, -2 }, { 2, 2 }, { -2, 2 } }, {}, {} };
    const BoostPolygon<int> sum = minkowskiSum(polygon, square);
    EXPECT_EQ(boundingBox(sum.outer), boxSum(boundingBox(polygon.outer), boundingBox(square.outer)));
    expectCoversVertexSums({ sum }, polygon.outer, square.outer);
    const BoostPolygon<int> grown = IntPolygonOffsetter {}.offset(polygon, 3);
    EXPECT_TRUE(bg::is_valid(toBg(grown), why)) << why;
    EXPECT_GT(area(grown.outer), 0);
    for (const IntRing& hole : grown.holes) {
        EXPECT_LT(area(hole), 0);
        EXPECT_TRUE(isSimple(hole));
    }
    BgPolygon bgGrown = toBg(grown);
    bg::correct(bgGrown);
    BgPolygon bgOuter = toBg(polygon.outer);
    bg::correct(bgOuter);
    // The grown outline covers the polygon's outline.
    BgPolygon bgGrownOuter = toBg(grown.outer);
    bg::correct(bgGrownOuter);
    EXPECT_TRUE(bg::covered_by(bgOuter, bgGrownOuter));
}

} // namespace

TEST(NestFuzz, RandomRingsToEveryEntry)
{
    std::mt19937 random(77);
    std::uniform_int_distribution<int> small(-6, 6);
    std::uniform_int_distribution<int> count(0, 12);
    std::uniform_int_distribution<int> pickClass(0, 5);
    const IntPolygonOffsetter offsetter;
    for (int round = 0; round < 300; ++round) {
        for (const RingClass c : ringClasses) {
            const RingClass other = ringClasses[pickClass(random)];
            const DrawnRing drawn = drawRing(random, c);
            const DrawnRing second = drawRing(random, other);
            const IntRing& a = drawn.outer;
            const IntRing& b = second.outer;
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << nameOf(c) << " with " << nameOf(other));
            checkRingEntries(a, b, random);
            checkPolygonEntries(drawn);

            // Whatever the rings, no entry may crash or hang.
            (void)convolutionCycles(convolution(a, b));
            BoostPolygon<int> pa;
            pa.outer = a;
            pa.holes.push_back(b);
            BoostPolygon<int> pb;
            pb.outer = b;
            (void)minkowskiSum(pa, pb);
            (void)offsetter.offset(pa, small(random));
            (void)offsetter.offset(
                pa, EdgeOffsets { std::vector<int>(a.size(), 2), { std::vector<int>(b.size(), 1) } });
            (void)rectilinearRing(a, round % 2 == 0);
            (void)toRectilinearPolygon(a, round % 2 == 1);
            const RectilinearPolygon ra(a), rb(b);
            (void)interiorPoints(ra);
            (void)isEmptyRegion(ra);
            (void)minkowskiSum(ra, rb);
        }
        // Small random point lists, as they come: collinear overlaps,
        // repeated points and touching are likely.
        IntRing a, b;
        for (int i = count(random); i > 0; --i) {
            a.push_back({ small(random), small(random) });
        }
        for (int i = count(random); i > 0; --i) {
            b.push_back({ small(random), small(random) });
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", small grid");
        checkRingEntries(a, b, random);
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
