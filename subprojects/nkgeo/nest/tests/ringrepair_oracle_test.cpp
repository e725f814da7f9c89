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
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

// BgPolygon is declared counter-clockwise and open (the two false arguments), so the points go in
// as they are, without repeating the first one at the end. A clockwise ring converted here stays
// clockwise and fails is_valid until bg::correct turns it round.
BgPolygon toBg(const std::vector<Point2d>& points)
{
    BgPolygon p;
    for (const Point2d& q : points) {
        p.outer().push_back(BgPoint(q.x(), q.y()));
    }
    return p;
}

// Integer twin of the overload above. An int converts to double exactly, so Boost judges the very
// coordinates the library produced, with no rounding in between.
BgPolygon toBg(const IntRing& ring)
{
    BgPolygon p;
    for (const IntPoint& q : ring) {
        p.outer().push_back(BgPoint(q.x, q.y));
    }
    return p;
}

// is_valid looks for crossings, spikes and wrong winding; is_simple adds the refusal of
// consecutive repeated points, which is_valid lets pass. The text in why comes from is_valid
// alone, so when just the second test fails it does not name the cause.
bool valid(const BgPolygon& p, std::string& why)
{
    return bg::is_valid(p, why) && bg::is_simple(p);
}

// A star-shaped counter-clockwise ring: simple by construction.
IntRing starRing(std::mt19937& random, int n, int radius)
{
    // The lower bound of 0.3 keeps the points away from the centre, where rounding to the grid
    // would make neighbours coincide. With a small radius and many points neighbours can still
    // round to one grid point, so callers that need a simple ring test for it.
    std::uniform_real_distribution<double> r(0.3 * radius, radius);
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        // Angles grow with i, which gives the counter-clockwise order. Callers pass n of at least
        // 3, so two neighbours are at most 120 degrees apart and the centre (0, 0) stays inside
        // the outline.
        const double a = 2 * M_PI * i / n;
        const double length = r(random);
        ring.push_back({ int(std::lround(length * std::cos(a))), int(std::lround(length * std::sin(a))) });
    }
    return ring;
}

} // namespace

TEST(RingRepairOracle, RandomSelfCrossingRingsBecomeValid)
{
    // The seed fixes the generator's output, but the standard leaves the mapping of
    // uniform_int_distribution to the implementation. Another standard library can therefore draw
    // other rings, and the checks below must hold for whatever is drawn.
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
            // Reversing changes the sign of the area but not the crossings. The ring now has a net
            // area of zero or more, though some of its loops may still run clockwise.
            std::reverse(ring.begin(), ring.end());
        }
        std::string why;
        BgPolygon corrected = toBg(ring);
        // Corrects the orientation so that the comparison below is decided by crossings and
        // touching, not by winding. The copy is corrected, while ring itself goes to the library
        // unchanged.
        bg::correct(corrected);
        EXPECT_EQ(isSimple(ring), bg::is_valid(corrected)) << round;
        // Rings that happen to be simple, which is common with four or five points, end here after
        // the comparison of the two verdicts and are not counted as repaired.
        if (isSimple(ring)) {
            continue;
        }
        const IntRing u = untangle(ring);
        ASSERT_NE(u, ring) << round; // a self-crossing ring always has a counter-clockwise loop
        EXPECT_TRUE(valid(toBg(u), why)) << round << " " << why;
        EXPECT_GT(area(u), 0);
        EXPECT_TRUE(isSimple(u));

        // One origin for each point, numbered by its index. The repair drops points and adds
        // crossing points, so the checks below ask that the origins still match the points one to
        // one.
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
            // A shift by 0.25 and -0.5 is exact in binary: (3, 7) becomes (3.25, 6.5). The ring
            // keeps its shape and its crossings, but no coordinate is a whole number any more, so
            // the double version cannot lean on integer input.
            doubles.points.push_back({ p.x + 0.25, p.y - 0.5 });
        }
        doubles.origins = withOrigins.origins;
        const PolygonizedRing d = makeSimple(doubles);
        EXPECT_EQ(d.points.size(), d.origins.size());
        EXPECT_TRUE(valid(toBg(d.points), why)) << round << " " << why;
        EXPECT_TRUE(isSimple(d));
        ++repaired;
    }
    // Without a lower bound the test would also pass if nearly all of the 300 rings were simple
    // and the repair was hardly run.
    EXPECT_GT(repaired, 200);
}

TEST(RingRepairOracle, SpikesAndRepeatedPointsKeepTheArea)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> pick(0, 1000);
    for (int round = 0; round < 200; ++round) {
        // Gives 3 to 60 points at a distance of 6000 to 20000 from the centre. Even with 60 points
        // neighbours are about 600 units apart, so rounding cannot merge them and the ring is
        // simple, as the next line demands.
        const IntRing star = starRing(random, 3 + pick(random) % 58, 20000);
        ASSERT_TRUE(isSimple(star));
        IntRing noisy;
        for (const IntPoint& p : star) {
            noisy.push_back(p);
            const int what = pick(random) % 5;
            // Of the five outcomes, 0 repeats the point, 1 adds a spike and 2 to 4 leave the point
            // as it is, so roughly two points in five carry noise.
            if (what == 0) {
                noisy.push_back(p); // repeated point
            } else if (what == 1) {
                // An outward spike: there and straight back.
                noisy.push_back({ p.x * 2, p.y * 2 });
                noisy.push_back(p);
            }
        }
        std::string why;
        // Runs both repairs through the same checks. makeSimple gets an empty list of origins
        // here, so it must also work on a ring that brings none.
        for (const IntRing& out : { untangle(noisy), makeSimple(IntPolygonizedRing { noisy, {} }).ring }) {
            // The comparison is exact: a spike runs along the ray from the centre through its
            // vertex, which lies outside the star beyond that vertex, so removing it changes
            // neither the area nor any other edge.
            EXPECT_EQ(area(out), area(star)) << round;
            EXPECT_TRUE(valid(toBg(out), why)) << round << " " << why;
            // The library's area is twice the real one, which keeps it an integer; Boost returns
            // the real one, hence the division by 2.0.
            EXPECT_NEAR(bg::area(toBg(out)), area(star) / 2.0, 1e-6);
        }
    }
}

TEST(RingRepairOracle, FigureEightsAndBowTies)
{
    // A bow-tie of two triangles of different size: the larger one is kept.
    const IntRing bowTie { { 0, 0 }, { 10, 10 }, { 10, 0 }, { -20, 20 } };
    // The ring falls into the left triangle (0, 0), (4, 4), (-20, 20) with a doubled area of +160
    // and the right one (4, 4), (10, 10), (10, 0) with -60. The left one is both the larger and
    // the one that winds counter-clockwise.
    const IntRing u = untangle(bowTie);
    std::string why;
    EXPECT_TRUE(valid(toBg(u), why)) << why;
    // The edges cross at (4, 4); the left triangle is the counter-clockwise one.
    EXPECT_EQ(u, (IntRing { { 0, 0 }, { 4, 4 }, { -20, 20 } }));
    // A ring that winds twice around: the outer boundary is the result.
    IntRing twice;
    // The step of 4π/14 is a seventh of a turn, so points i and i + 7 have the same angle and the
    // second lap runs over the first. The repair meets edges that coincide along their whole
    // length, not edges that cross at a point.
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
    // The range starts at 0, so empty rings and rings of one or two points come up as well. Inside
    // the loop nothing is compared: a round passes if the calls return.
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
        // In every tenth round the first point gets a NaN, which makes each comparison with it
        // false. Code that sorts or loops on such coordinates must still come to an end. The
        // integer calls above have no such case, so the NaN goes into the double ring alone.
        if (round % 10 == 0 && !doubles.points.empty()) {
            doubles.points[0] = Point2d(nan, 0.0);
        }
        (void)isSimple(doubles);
        (void)cleanRing(doubles);
        (void)makeSimple(doubles);
    }
    // Coordinates of magnitude up to 2^30 (far beyond the nesting range): every product in 64 bits.
    const int big = (1 << 30) - 1;
    // Coordinate differences reach 2^31 - 2, still an int, and two products of such differences
    // add up to just under 2^63. The diagonals cross at the origin, and the two triangles have
    // equal areas of opposite winding, so the ring's own area is 0.
    const IntRing extreme { { -big, -big }, { big, big }, { big, -big }, { -big, big } };
    const IntRing e = untangle(extreme);
    // The ring's net area of 0 gives no hint of a winding, yet the left triangle is
    // counter-clockwise and has to come back with a positive area.
    EXPECT_GT(area(e), 0);
}

namespace {

// The classes of ring the random entry test draws, each in every round.
enum class RingClass { irregular, spiky, selfTouching, withHoles, degenerate, selfCrossing };

// fuzzEveryEntry walks this table and also picks from it by index with a distribution from 0 to 5.
// A new class needs an entry here, a larger upper bound there, and a case in both nameOf and
// drawRing.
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

// True for a proper crossing: c and d lie strictly on opposite sides of ab, and a and b strictly
// on opposite sides of cd. For (0, 0)-(4, 4) and (0, 4)-(4, 0) both products are -1. An end that
// lies on the other segment gives 0, so touching and collinear overlap do not count.
bool segmentsCross(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d)
{
    // Reduces each cross product to -1, 0 or 1 before multiplying, since the product of two full
    // values could leave 64 bits.
    auto sign = [](std::int64_t v) { return (v > 0) - (v < 0); };
    return sign(cross(a, b, c)) * sign(cross(a, b, d)) < 0 && sign(cross(c, d, a)) * sign(cross(c, d, b)) < 0;
}

// Random points ordered by 2-opt moves until no two edges cross: a simple,
// irregular (mostly non-star) ring, counter-clockwise.
IntRing twoOptRing(std::mt19937& random, int n, int range)
{
    std::uniform_int_distribution<int> coordinate(-range, range);
    IntRing ring;
    // Draws until there are n distinct points, so the grid must hold at least n of them or the
    // loop never ends. The smallest range passed in is 10, which offers 21 * 21 = 441 points for
    // at most 17.
    while (ring.size() < std::size_t(n)) {
        const IntPoint p { coordinate(random), coordinate(random) };
        if (std::find(ring.begin(), ring.end(), p) == ring.end()) {
            ring.push_back(p);
        }
    }
    // Undoing one crossing can create another with an edge already visited, so the passes repeat
    // until one changes nothing. Each reversal shortens the outline, so no arrangement comes back,
    // and the cap of 200 bounds the time. Points may still touch foreign edges, which is why the
    // checks test the ring again before relying on it.
    for (int pass = 0; pass < 200; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            for (std::size_t j = i + 2; j < ring.size(); ++j) {
                // Edge 0 and the last edge share ring[0], so they are neighbours just like i and i
                // + 1, which the start at i + 2 leaves out.
                if (i == 0 && j + 1 == ring.size()) {
                    continue;
                }
                if (segmentsCross(ring[i], ring[i + 1], ring[j], ring[(j + 1) % ring.size()])) {
                    // Reversing the points i + 1 to j replaces the edges (i, i + 1) and (j, j + 1)
                    // by (i, j) and (i + 1, j + 1). With i = 0 and j = 2 the ring A B C D, where
                    // AB crosses CD, becomes A C B D.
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
    // Of the four outcomes, 0 repeats the point, 1 adds a spike, and 2 and 3 leave it alone.
    std::uniform_int_distribution<int> pick(0, 3);
    IntRing out;
    for (const IntPoint& p : ring) {
        out.push_back(p);
        const int what = pick(random);
        if (what == 0) {
            out.push_back(p);
        } else if (what == 1) {
            // The tip is slightly off the ray through the vertex: (10, 20) gives (21, 39). The way
            // out and the way back cancel in the area sum wherever the tip lies, so the doubled
            // area stays that of the plain ring.
            out.push_back({ p.x * 2 + 1, p.y * 2 - 1 });
            out.push_back(p);
        }
    }
    return out;
}

// What drawRing hands to the checks. The withHoles class alone fills holes, and
// checkPolygonEntries takes an empty list as the sign to stop after the area checks.
struct DrawnRing {
    IntRing outer;
    std::vector<IntRing> holes;
};

// Draws one ring of the given class. The random numbers are taken in a fixed order from the
// generator shared by the whole run, so an added, removed or moved draw changes all later rings of
// a seed, and a seed kept for a certain case then no longer produces it.
DrawnRing drawRing(std::mt19937& random, RingClass c)
{
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    // Half of the draws use a tiny grid, where points often coincide or line up, and half a wide
    // one, where they rarely do.
    const int range = pick(random) % 2 == 0 ? 6 : 1000;
    DrawnRing d;
    switch (c) {
    case RingClass::irregular:
        // The two-opt ring has 4 to 17 points and the star 3 to 22. Adding 4 to the range leaves a
        // grid of at least 21 by 21 for the distinct points that twoOptRing has to find.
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
            // An s by s square and a rectangle of s + 1 by 2s, both counter-clockwise, meet at (s,
            // s). For s = 2 that vertex is (2, 2) at the indexes 2 and 6, and the doubled area is
            // 2 * (4 + 12) = 32.
            d.outer = { { 0, 0 }, { s, 0 }, { s, s }, { 2 * s + 1, s }, { 2 * s + 1, 3 * s }, { s, 3 * s }, { s, s },
                { 0, s } };
        } else {
            // The outline of a square with side 4s leaves (2s, 4s) on its top edge, runs clockwise
            // around a kite and returns to the same vertex. The kite takes away a doubled area of
            // 6s² from 32s², leaving 26s², and hangs in the square like a hole joined at one
            // point.
            d.outer = { { 0, 0 }, { 4 * s, 0 }, { 4 * s, 4 * s }, { 2 * s, 4 * s }, { 3 * s, 2 * s }, { 2 * s, s },
                { s, 2 * s }, { 2 * s, 4 * s }, { 0, 4 * s } };
        }
        break;
    }
    case RingClass::withHoles: {
        // A frame around one or two clockwise holes that lie well inside it.
        const int s = 40 + pick(random) % 2000;
        // A frame of 4s by 3s. The holes have a radius of at most s / 2 and centres at (s, 3s/2)
        // and (3s, 3s/2). For s = 40 these are (40, 60) and (120, 60) with radius 20 in a frame of
        // 160 by 120, so the holes touch neither each other nor the frame.
        d.outer = { { 0, 0 }, { 4 * s, 0 }, { 4 * s, 3 * s }, { 0, 3 * s } };
        const int holes = 1 + pick(random) % 2;
        for (int h = 0; h < holes; ++h) {
            IntRing hole = starRing(random, 3 + pick(random) % 10, s / 2);
            for (IntPoint& p : hole) {
                p = { p.x + s + 2 * s * h, p.y + 3 * s / 2 };
            }
            // starRing returns a counter-clockwise ring, while a hole has to run clockwise to have
            // a negative area and to pass Boost's orientation check.
            std::reverse(hole.begin(), hole.end());
            d.holes.push_back(std::move(hole));
        }
        break;
    }
    case RingClass::degenerate: {
        std::uniform_int_distribution<int> small(-range, range);
        const int kind = pick(random) % 5;
        // Kind 0 gives rings of no, one or two points, too short to enclose anything; the other
        // kinds have 3 to 8 points.
        const int n = kind == 0 ? pick(random) % 3 : 3 + pick(random) % 6;
        const IntPoint base { small(random), small(random) };
        // The remainder keeps the sign of the draw, so each component lies between -2 and 2. Both
        // may be 0, and then the collinear kinds shrink to one repeated point.
        const IntPoint step { small(random) % 3, small(random) % 3 };
        for (int i = 0; i < n; ++i) {
            if (kind == 1) {
                d.outer.push_back(base); // one point repeated
            } else if (kind == 2 || kind == 0) {
                d.outer.push_back({ base.x + i * step.x, base.y + i * step.y }); // collinear
            } else if (kind == 3) {
                // There and back along a line: no area at all.
                const int k = i < n / 2 ? i : n - i;
                // For n = 6 the factor k runs 0, 1, 2, 3, 2, 1, and the closing edge leads back to
                // 0. The ring covers a line twice and its area is 0.
                d.outer.push_back({ base.x + k * step.x, base.y + k * step.y });
            } else {
                d.outer.push_back({ small(random), small(random) });
            }
        }
        break;
    }
    case RingClass::selfCrossing: {
        std::uniform_int_distribution<int> small(-range, range);
        // Takes 0 to 12 points in the order they are drawn. The ring usually crosses itself but
        // need not: with three points or fewer it cannot, and the empty ring occurs too.
        for (int i = pick(random) % 13; i > 0; --i) {
            d.outer.push_back({ small(random), small(random) });
        }
        break;
    }
    }
    return d;
}

// Keeps the winding of the outline and of the holes as it stands. Passed to is_valid without
// bg::correct, the result therefore also shows whether the outline runs counter-clockwise and the
// holes clockwise.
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
    // The cheap tests come first, so rings of fewer than three points or without area never reach
    // Boost. A clockwise ring fails in valid, because BgPolygon is declared counter-clockwise.
    return ring.size() >= 3 && area(ring) != 0 && isSimple(ring) && valid(toBg(ring), why);
}

// Counter-clockwise and valid: what the region entries expect.
bool isRegionRing(const IntRing& ring)
{
    return isValidRing(ring) && area(ring) > 0;
}

// The bounding box of a Minkowski sum is the sum of the two boxes, side by side: x from 0 to 4 and
// x from -1 to 2 give x from -1 to 6. This gives an exact expectation without computing the sum.
IntBox boxSum(const IntBox& a, const IntBox& b)
{
    return { a.minX + b.minX, a.minY + b.minY, a.maxX + b.maxX, a.maxY + b.maxY };
}

// Reads the outlines only, since a hole lies within its outline and cannot widen the box.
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
            // The coordinate is widened to double before the addition, so the sum cannot overflow
            // an int.
            const BgPoint point(double(p.x) + q.x, double(p.y) + q.y);
            bool covered = false;
            for (const auto& piece : sum) {
                BgPolygon bgPiece = toBg(piece);
                bg::correct(bgPiece);
                // covered_by accepts points on the boundary, where many vertex sums fall; within
                // would reject them. One piece that covers the point is enough.
                covered = covered || bg::covered_by(point, bgPiece);
            }
            // Prints both rings as WKT, the form in which roundedCornerPairs stores them, so a
            // failing pair can be copied into that table.
            EXPECT_TRUE(covered) << "vertex sum (" << point.x() << ", " << point.y() << ") of " << bg::wkt(toBg(a))
                                 << " and " << bg::wkt(toBg(b));
        }
    }
}

// Feeds ring a, and a together with b, to the ring functions and checks what can be known of each
// result. The calls are made for any ring, even an empty one, while the stronger checks are held
// back until region confirms a simple counter-clockwise ring, since for other rings the result is
// not pinned down.
void checkRingEntries(const IntRing& a, const IntRing& b, std::mt19937& random)
{
    // Orientation and the doubled area against a long double shoelace sum.
    long double shoelace = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const IntPoint& p = a[i];
        const IntPoint& q = a[(i + 1) % a.size()];
        shoelace += (long double)p.x * q.y - (long double)p.y * q.x;
    }
    // Fewer than three points enclose nothing, so the expected area is 0. The sum is twice the
    // area, like the library's own value.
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
    // Cleaning may drop points but not move or invent any, so each remaining one must be found in
    // the input.
    for (const IntPoint& p : clean) {
        EXPECT_NE(std::find(a.begin(), a.end(), p), a.end());
    }

    const bool region = isRegionRing(a);
    const BgPolygon bgA = toBg(a);
    const std::vector<IntPoint> inside = interiorPoints(a);
    const bool emptyRegion = isEmptyRegion(a);
    if (region) {
        for (std::size_t i = 0; i < inside.size(); ++i) {
            // within is strict: a point on the outline fails, so the returned points have to lie
            // in the open interior.
            EXPECT_TRUE(bg::within(BgPoint(inside[i].x, inside[i].y), bgA))
                << inside[i].x << "," << inside[i].y << " in " << bg::wkt(bgA);
            if (i > 0) {
                const IntPoint& p = inside[i - 1];
                const IntPoint& q = inside[i];
                // Strictly ascending by x, then by y, as in (2, 5), (2, 7), (3, 1). Being strict,
                // the order also rules out a point that is returned twice.
                EXPECT_TRUE(p.x < q.x || (p.x == q.x && p.y < q.y));
            }
        }
    }
    // A ring left with fewer than three points once its collinear ones are gone was a point or a
    // line, so the region it encloses must be reported as empty.
    if (a.size() >= 3 && clean.size() < 3) {
        EXPECT_TRUE(emptyRegion);
    }

    // The hull: clockwise, convex, holding every point, made of the ring's points.
    const IntRing hull = convexHullRing(a);
    if (region) {
        ASSERT_GE(hull.size(), 3u);
        EXPECT_LT(area(hull), 0);
        for (std::size_t i = 0; i < hull.size(); ++i) {
            // In a clockwise ring a convex corner turns right, which gives a negative cross
            // product. Zero is accepted, so points in the middle of a hull edge do not fail the
            // check.
            EXPECT_LE(cross(hull[i], hull[(i + 1) % hull.size()], hull[(i + 2) % hull.size()]), 0);
            EXPECT_NE(std::find(a.begin(), a.end(), hull[i]), a.end());
        }
        BgPolygon bgHull = toBg(hull);
        bg::correct(bgHull);
        for (const IntPoint& p : a) {
            EXPECT_TRUE(bg::covered_by(BgPoint(p.x, p.y), bgHull));
        }
        // The hull is clockwise, so its area is negated before the comparison. It encloses the
        // ring and can therefore not be smaller.
        EXPECT_GE(-area(hull), area(a));
    }

    // The simple ring: the ring itself when simple, else simple in the ring's
    // own winding, unless no loop of it has any area.
    const IntRing simple = simpleRing(a);
    if (isSimple(a)) {
        // A simple ring must come back point for point, including its starting point, not just as
        // the same shape.
        EXPECT_EQ(simple, a);
    } else if (simple != a) {
        EXPECT_TRUE(isSimple(simple));
        std::string why;
        BgPolygon bgSimple = toBg(simple);
        bg::correct(bgSimple);
        EXPECT_TRUE(simple.size() < 3 || valid(bgSimple, why)) << why;
        // The winding can be compared only if both rings have one: a figure eight with equal lobes
        // has an area of 0 and no winding to keep.
        if (orientation(a) != 0 && area(simple) != 0) {
            EXPECT_EQ(orientation(simple), orientation(a));
        }
        // Spikes and repeated points only: the region is kept exactly.
        if (isValidRing(clean) && removeCollinearPoints(clean) == clean) {
            // This holds where cleaning has nothing more to remove and leaves a valid ring, so the
            // noise was spikes and repeated points and the exact area is known. With real
            // crossings the repair may drop loops, and no such number is at hand.
            EXPECT_EQ(std::abs(area(simple)), std::abs(area(clean)));
        }
    }

    const auto loop = loopToCut(a);
    // The pair (size, size) stands for "no loop to cut". Otherwise both numbers are indexes of the
    // same point met twice, as with indexes 2 and 6 in the ring of two joined rectangles from
    // drawRing.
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
        // Two consecutive edges that are not parallel share just their common vertex, so the
        // meeting point must be a[1] exactly. For parallel edges the call is made but the result
        // is left open.
        if (a.size() >= 3 && cross(a[0], a[1], a[2]) != 0) {
            EXPECT_EQ(meeting, a[1]);
        }
    }

    // This inside hides the list of interior points declared above. True asks for a staircase
    // within the ring, false for one around it.
    for (const bool inside : { true, false }) {
        const IntRing stairs = rectilinearRing(a, inside);
        if (region) {
            if (stairs.empty()) {
                // A thin region may have no room for a staircase inside it, so an empty result is
                // accepted there. The staircase around a region must never be empty.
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
            // The roles swap with the direction: inside the region the staircase's points must lie
            // in the ring, outside it the ring's points must lie in the staircase.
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
    // Drawn for every ring, whether or not it passes the region test below, so the random sequence
    // does not depend on the outcome of a check. The values from -3 to 0 exercise offsets that do
    // not grow the ring.
    const int d = distance(random);
    const BoostPolygon<int> grown = IntPolygonOffsetter {}.offset(BoostPolygon<int> { IntRing(a), {}, {} }, d);
    if (region && isRegionRing(b)) {
        ASSERT_FALSE(sum.empty());
        // Compares the box exactly: rounding a corner to the grid must not move the outermost
        // edges of the sum, not even by one unit.
        EXPECT_EQ(boxOf(sum), boxSum(boundingBox(a), boundingBox(b)));
        for (const auto& piece : sum) {
            EXPECT_GT(area(piece.outer), 0);
            for (const IntRing& hole : piece.holes) {
                EXPECT_LT(area(hole), 0);
            }
            std::string why;
            // The piece is passed without bg::correct, so wrong winding of the outline or of a
            // hole fails here as well as crossings do.
            EXPECT_TRUE(bg::is_valid(toBg(piece), why))
                << why << " in the sum of " << bg::wkt(toBg(a)) << " and " << bg::wkt(toBg(b));
        }
        expectCoversVertexSums(sum, a, b);

        // Grown by a square: the ring inside, the box grown on every side.
        if (d > 0) {
            // Growing by a square moves each side of the box by exactly d: with d = 4, x from 0 to
            // 10 becomes x from -4 to 14.
            EXPECT_EQ(boundingBox(grown.outer), (IntBox { box.minX - d, box.minY - d, box.maxX + d, box.maxY + d }));
            BgPolygon bgGrown = toBg(grown);
            bg::correct(bgGrown);
            EXPECT_TRUE(bg::covered_by(bgA, bgGrown));
        } else {
            // Zero and negative distances leave the outline's area as it was: the offsetter grows
            // but does not shrink.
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
    // The holes are compared by index below, so the cleaned polygon must keep their number and
    // order, even for a hole that loses points.
    ASSERT_EQ(clean.holes.size(), polygon.holes.size());
    for (std::size_t h = 0; h < polygon.holes.size(); ++h) {
        EXPECT_EQ(area(clean.holes[h]), area(polygon.holes[h]));
    }
    if (drawn.holes.empty()) {
        return;
    }
    std::string why;
    // Checks the drawn input itself. If drawRing ever placed a hole badly, the failure would show
    // here and not as a fault of the sum.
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
    // A growth of 3 narrows a hole from all sides and may close it, so the number of holes is left
    // open; those that remain must be clockwise and simple.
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

// The seeds of the fuzz run: a fixed table, or those of KELO_NEST_FUZZ_SEEDS
// ("1-30" or "3,5,8") when exploring.
std::vector<unsigned> fuzzSeeds(std::vector<unsigned> fixed)
{
    const char* env = std::getenv("KELO_NEST_FUZZ_SEEDS");
    // An unset variable and an empty one both mean the fixed table, so an ordinary run always uses
    // the same seeds.
    if (env == nullptr || *env == 0) {
        return fixed;
    }
    std::vector<unsigned> seeds;
    std::istringstream in(env);
    std::string part;
    while (std::getline(in, part, ',')) {
        // Each part is one seed or a range with both ends included: "3,5-7" gives 3, 5, 6 and 7. A
        // range whose end is below its start adds nothing, and text that is no number makes
        // std::stoul throw.
        const std::size_t dash = part.find('-');
        const unsigned first = unsigned(std::stoul(part.substr(0, dash)));
        const unsigned last = dash == std::string::npos ? first : unsigned(std::stoul(part.substr(dash + 1)));
        for (unsigned s = first; s <= last; ++s) {
            seeds.push_back(s);
        }
    }
    return seeds;
}

void fuzzEveryEntry(unsigned seed)
{
    // Each seed has its own generator, so a failing seed can be rerun alone and draws the same
    // rings as in the full run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> small(-6, 6);
    std::uniform_int_distribution<int> count(0, 12);
    // The bounds are the first and the last index of ringClasses and must follow its size.
    std::uniform_int_distribution<int> pickClass(0, 5);
    const IntPolygonOffsetter offsetter;
    for (int round = 0; round < 300; ++round) {
        for (const RingClass c : ringClasses) {
            const RingClass other = ringClasses[pickClass(random)];
            const DrawnRing drawn = drawRing(random, c);
            const DrawnRing second = drawRing(random, other);
            const IntRing& a = drawn.outer;
            const IntRing& b = second.outer;
            // Attaches the round and both classes to any failure reported until the end of this
            // loop step, including those inside the check functions, which do not know them.
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << nameOf(c) << " with " << nameOf(other));
            // An ASSERT that fails in a check function leaves that function only, so the remaining
            // calls of the round still run.
            checkRingEntries(a, b, random);
            checkPolygonEntries(drawn);

            // Whatever the rings, no entry may crash or hang.
            (void)convolutionCycles(convolution(a, b));
            BoostPolygon<int> pa;
            pa.outer = a;
            // b becomes a hole of a wherever it happens to lie: it may stick out, cross the
            // outline, run counter-clockwise or be empty. The calls below must cope with such
            // polygons, and their results are not looked at.
            pa.holes.push_back(b);
            BoostPolygon<int> pb;
            pb.outer = b;
            (void)minkowskiSum(pa, pb);
            (void)offsetter.offset(pa, small(random));
            (void)offsetter.offset(
                pa, EdgeOffsets { std::vector<int>(a.size(), 2), { std::vector<int>(b.size(), 1) } });
            (void)rectilinearRing(a, round % 2 == 0);
            (void)toRectilinearPolygon(a, round % 2 == 1);
            // The rings are handed over as they were drawn, with slanted edges, crossings or no
            // points at all, and have not been through toRectilinearPolygon.
            const RectilinearPolygon ra(a), rb(b);
            (void)interiorPoints(ra);
            (void)isEmptyRegion(ra);
            (void)minkowskiSum(ra, rb);
        }
        // Small random point lists, as they come: collinear overlaps,
        // repeated points and touching are likely.
        IntRing a, b;
        // The count is drawn once, in the loop's initialiser, and ranges from 0 to 12, on a grid
        // of 13 by 13 points.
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

} // namespace

// Seed 77 holds the case drawn first; seeds 1 and 2 drew sums whose rounded
// corners left vertex sums outside.
TEST(NestFuzz, RandomRingsToEveryEntry)
{
    for (const unsigned seed : fuzzSeeds({ 77, 1, 2 })) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        fuzzEveryEntry(seed);
    }
}

namespace {

// Pairs the fuzz run drew (seeds 1 to 30) whose sums, with their corners at the
// grid point nearest to the exact one, left a vertex sum (a translation at
// which the two parts touch) outside, or crossed themselves (seed 23): the
// seed, then the two rings.
struct DrawnPair {
    // Names the run in the failure trace; the test reads the two rings from their text and does
    // not draw them again from the seed.
    unsigned seed;
    const char* a;
    const char* b;
};

// The rings are written closed, with the first point repeated at the end, and have to run
// counter-clockwise and be valid, which the test asserts before using them. A seed may occur more
// than once, as 5 and 8 do.
const DrawnPair roundedCornerPairs[] = {
    { 1,
        "POLYGON((556 0,865 297,781 608,467 715,96 379,-56 679,-282 643,-411 446,-364 197,-908 152,-416 -69,-532 "
        "-288,-491 -534,-279 -636,-40 -485,109 -432,532 -814,706 -549,573 -197,556 0))",
        "POLYGON((5 0,8 4,4 5,1 6,-2 7,-3 4,-7 3,-8 0,-5 -2,-4 -5,-2 -7,2 -9,3 -4,9 -4,5 0))" },
    { 2, "POLYGON((-593 -343,457 551,-520 64,-244 300,273 486,952 880,46 987,-243 946,-720 625,-593 -343))",
        "POLYGON((7 0,6 2,5 4,3 5,1 8,-1 8,-2 4,-3 2,-4 2,-7 0,-7 -3,-5 -5,-3 -6,-1 -6,1 -4,2 -4,8 -6,9 -3,7 0))" },
    { 4, "POLYGON((4 0,3 1,6 6,4 9,0 3,-2 5,-4 4,-8 3,-4 0,-9 -4,-4 -4,-3 -8,0 -6,2 -5,4 -4,8 -3,4 0))",
        "POLYGON((0 0,6 -6,-4 -4,-8 -6,-2 -8,10 -8,6 0,8 10,3 5,3 7,6 10,-3 7,-7 -3,-5 -4,0 0))" },
    { 5,
        "POLYGON((690 0,617 297,526 660,156 684,-213 932,-437 547,-422 203,-929 0,-345 -166,-563 -705,-218 -957,127 "
        "-555,322 -404,544 -262,690 0))",
        "POLYGON((7 -3,4 5,-6 4,-6 6,-9 -3,-10 -8,7 -6,7 -3))" },
    { 5, "POLYGON((929 -926,932 -553,756 -203,397 -110,-16 87,820 838,93 996,-813 -9,277 -969,929 -926))",
        "POLYGON((9 0,-2 3,-4 -7,9 0))" },
    { 6, "POLYGON((9 -7,7 5,-10 5,-4 -2,4 -8,9 -7))",
        "POLYGON((6 -2,-3 5,-2 6,3 4,4 3,8 6,-2 7,-6 5,-9 -7,-5 -3,-4 1,6 -7,10 -10,10 10,0 8,2 8,9 7,6 -2))" },
    { 8,
        "POLYGON((439 0,598 184,336 229,503 631,260 663,45 601,-74 326,-343 595,-286 265,-638 307,-416 63,-334 "
        "-50,-570 -274,-337 -313,-436 -755,-89 -388,27 -361,219 -559,492 -617,546 -372,609 -188,439 0))",
        "POLYGON((3 0,5 2,5 5,2 6,-1 7,-4 7,-8 6,-5 1,-5 -1,-5 -4,-4 -6,0 -4,1 -3,3 -3,4 -2,3 0))" },
    { 8, "POLYGON((8 -7,-5 0,10 -3,8 8,-1 10,-6 0,-8 -3,-8 -8,8 -7))",
        "POLYGON((-705 -490,-535 511,-358 277,-136 105,439 8,79 -75,-344 -718,-313 -312,-615 -821,-129 -978,468 "
        "-827,978 -586,876 -279,673 897,-778 987,-972 912,-705 -490))" },
    { 10, "POLYGON((6 -5,-4 -2,1 9,-10 -10,-4 -7,8 -6,10 -2,6 4,7 3,9 8,3 9,6 -5))",
        "POLYGON((-6 -6,-5 -9,2 -2,4 5,2 8,-6 -6))" },
    { 10, "POLYGON((-3 10,-5 3,-7 0,-5 -3,-7 -9,4 -8,2 -6,-2 -3,4 4,7 10,-1 9,-3 10))",
        "POLYGON((590 0,487 158,433 315,467 643,181 556,0 881,-293 903,-235 323,-408 297,-511 166,-593 0,-495 "
        "-161,-646 -469,-509 -701,-180 -554,0 -541,228 -703,343 -472,417 -303,819 -266,590 0))" },
    { 11, "POLYGON((4 0,8 3,5 4,3 6,1 7,-2 6,-5 6,-4 2,-6 1,-7 -1,-4 -3,-5 -7,-2 -9,1 -6,2 -4,6 -5,5 -2,4 0))",
        "POLYGON((8 0,8 3,6 4,5 6,1 3,0 5,-1 5,-2 3,-5 5,-6 3,-7 1,-8 -1,-6 -3,-6 -6,-3 -6,-1 -3,1 -9,3 -7,5 -6,7 -5,8 "
        "-2,8 0))" },
    { 12,
        "POLYGON((459 0,377 156,657 657,174 420,0 389,-233 563,-406 406,-566 234,-528 0,-553 -229,-703 -703,-238 "
        "-576,0 -686,224 -540,559 -559,761 -315,459 0))",
        "POLYGON((6 0,3 1,5 5,2 5,0 3,-2 8,-6 7,-7 5,-4 1,-6 -1,-7 -4,-5 -7,-1 -3,0 -5,4 -8,7 -6,7 -3,6 0))" },
    { 12,
        "POLYGON((5 0,4 1,4 3,3 5,2 7,0 5,-1 4,-4 6,-7 5,-5 2,-10 0,-6 -2,-7 -5,-4 -6,-3 -8,0 -5,2 -5,5 -7,4 -3,5 -2,5 "
        "0))",
        "POLYGON((478 -177,878 -900,894 22,671 882,534 790,-213 619,432 578,121 -29,-638 -126,-662 -21,-995 101,-813 "
        "-413,-648 -553,-332 -920,-137 -486,478 -177))" },
    { 14,
        "POLYGON((5 0,7 2,8 5,5 6,2 5,1 4,-1 5,-2 5,-5 6,-6 4,-9 2,-10 0,-3 -1,-5 -3,-5 -5,-2 -5,-1 -8,1 -9,2 -4,4 "
        "-4,3 -2,5 -2,5 0))",
        "POLYGON((927 0,530 236,640 711,160 494,-77 732,-200 346,-606 440,-585 124,-509 -108,-248 -180,-222 -385,-43 "
        "-409,236 -725,657 -729,894 -398,927 0))" },
    { 14, "POLYGON((3 -9,7 -10,9 -1,2 7,-6 8,-5 4,-10 -1,-8 -2,-5 -7,-7 -3,-5 -2,-3 -7,3 -9))",
        "POLYGON((793 0,781 323,445 445,170 412,0 775,-165 398,-244 244,-606 251,-348 0,-822 -340,-569 -569,-257 "
        "-621,0 -555,212 -512,427 -427,387 -160,793 0))" },
    { 16, "POLYGON((9 0,4 2,4 7,0 4,-3 6,-3 2,-8 0,-7 -4,-2 -4,0 -10,4 -7,6 -3,9 0))",
        "POLYGON((856 0,563 165,459 295,277 320,309 678,54 372,-73 506,-295 646,-326 376,-568 365,-501 147,-883 0,-921 "
        "-270,-549 -353,-318 -367,-395 -864,-100 -694,79 -547,158 -346,224 -258,518 -333,496 -146,856 0))" },
    { 17, "POLYGON((4 0,8 6,2 6,-3 9,-4 3,-8 0,-4 -3,-1 -3,2 -8,6 -5,4 0))",
        "POLYGON((1 -5,-5 -5,10 -1,8 6,-7 -5,-5 -10,1 -5))" },
    { 17,
        "POLYGON((260 -916,161 -535,641 -265,879 762,-91 136,454 -370,-20 -200,-508 269,285 819,-648 554,-973 "
        "-117,-1000 -848,-965 -756,260 -916))",
        "POLYGON((9 -5,5 8,-2 10,1 -10,1 -2,9 -5))" },
    { 17, "POLYGON((4 0,6 2,7 6,3 7,0 5,-1 4,-3 4,-3 2,-9 2,-6 -1,-4 -2,-5 -7,-2 -6,0 -4,2 -4,3 -3,6 -2,4 0))",
        "POLYGON((-123 -125,-224 123,-562 -59,-343 943,-816 290,-568 -462,-141 -858,-123 -125))" },
    { 18, "POLYGON((4 0,-3 5,-3 -5,4 0))",
        "POLYGON((363 0,777 228,527 339,388 447,300 657,121 842,-78 543,-214 468,-531 612,-439 282,-880 258,-933 "
        "0,-384 -113,-747 -480,-645 -744,-409 -896,-99 -688,49 -339,209 -458,316 -364,455 -292,599 -176,363 0))" },
    { 19, "POLYGON((-246 -812,267 -845,-155 -695,109 91,790 404,951 423,90 450,-577 187,-246 -812))",
        "POLYGON((3 0,7 2,6 4,3 4,3 8,0 4,-2 7,-5 7,-6 4,-4 1,-7 0,-7 -2,-2 -2,-2 -3,-3 -9,0 -7,3 -8,3 -4,5 -4,5 -2,3 "
        "0))" },
    { 19, "POLYGON((6 0,3 2,3 8,-1 4,-4 4,-9 3,-9 -3,-2 -3,-1 -4,3 -6,3 -2,6 0))",
        "POLYGON((9 -1,-4 -1,-6 -3,-8 -4,4 -6,5 -6,9 -1))" },
    { 20, "POLYGON((10 0,9 4,6 6,1 4,0 9,-2 4,-3 3,-7 3,-9 0,-4 -1,-4 -4,-3 -7,0 -8,2 -5,2 -2,4 -1,10 0))",
        "POLYGON((4 0,7 2,6 5,6 8,2 6,0 7,-1 3,-5 7,-8 6,-6 2,-5 0,-5 -1,-4 -3,-5 -7,-1 -4,0 -6,3 -9,4 -6,8 -6,7 -2,4 "
        "0))" },
    { 20, "POLYGON((4 0,9 3,7 6,5 8,1 3,-1 6,-3 6,-6 5,-9 3,-6 0,-3 -1,-6 -5,-3 -6,-2 -10,1 -8,4 -6,5 -4,9 -3,4 0))",
        "POLYGON((10 0,4 2,6 6,1 3,0 7,-3 8,-6 6,-9 4,-7 0,-6 -2,-6 -6,-4 -9,0 -3,3 -7,3 -3,3 -1,10 0))" },
    { 21, "POLYGON((9 0,7 3,4 3,5 8,1 6,-1 5,-2 3,-4 3,-8 3,-6 0,-7 -2,-5 -4,-2 -4,-1 -6,1 -5,4 -6,3 -3,5 -2,9 0))",
        "POLYGON((-5 -4,-4 -4,-2 -8,-2 -4,7 -2,7 8,5 10,-5 2,-8 -2,-2 1,-5 -4))" },
    { 22, "POLYGON((1 -4,-6 3,-3 -5,-9 5,-6 9,-4 7,-2 6,3 8,-10 10,-10 4,-7 -9,-4 -5,9 -10,7 -8,-1 3,1 -4))",
        "POLYGON((9 0,4 2,6 7,2 8,-1 5,-4 5,-9 4,-3 0,-7 -3,-6 -8,-1 -3,1 -4,5 -7,8 -4,9 0))" },
    { 23, "POLYGON((-239 168,-841 298,-202 -121,51 107,-600 -528,-135 -579,662 -293,906 501,-38 563,-239 168))",
        "POLYGON((7 0,7 6,1 6,-4 8,-4 1,-6 -2,-5 -8,1 -4,3 -3,7 0))" },
    { 24, "POLYGON((529 0,704 704,0 859,-453 453,-769 0,-340 -340,0 -847,603 -603,529 0))",
        "POLYGON((6 0,9 2,5 3,6 7,3 6,1 6,-1 6,-3 6,-5 6,-6 4,-4 1,-9 0,-4 -1,-7 -5,-4 -5,-3 -6,-1 -5,1 -4,2 -3,6 -6,8 "
        "-5,6 -2,6 0))" },
    { 24,
        "POLYGON((871 0,904 266,411 264,295 340,152 334,96 668,-114 790,-366 801,-370 428,-649 417,-926 272,-425 "
        "0,-858 -252,-430 -276,-292 -337,-273 -598,-137 -951,86 -598,151 -331,627 -723,565 -363,379 -111,871 0))",
        "POLYGON((-6 -9,-5 -3,-7 -1,6 -10,9 5,-9 5,-9 -3,-6 -9))" },
    { 25, "POLYGON((-5 6,-2 0,5 -6,3 1,4 2,-5 6))",
        "POLYGON((689 0,412 141,551 429,430 659,75 297,-51 619,-377 861,-422 458,-371 201,-310 52,-835 -139,-373 "
        "-202,-550 -597,-181 -413,-31 -369,221 -873,219 -335,380 -296,730 -251,689 0))" },
    { 26, "POLYGON((9 0,4 3,1 5,-2 4,-7 3,-3 -1,-5 -8,1 -4,4 -4,9 0))",
        "POLYGON((6 0,4 2,4 6,1 5,-1 4,-4 3,-5 1,-5 -1,-5 -5,-3 -9,1 -8,5 -7,3 -2,6 0))" },
    { 27, "POLYGON((8 0,6 7,-2 9,-5 2,-3 -2,-2 -8,3 -4,8 0))",
        "POLYGON((725 0,819 240,526 338,547 632,355 777,91 630,-65 452,-168 368,-656 757,-609 392,-337 99,-933 0,-362 "
        "-106,-769 -494,-466 -538,-368 -806,-101 -699,126 -878,324 -710,525 -606,336 -216,908 -267,725 0))" },
    { 29,
        "POLYGON((5 0,3 1,6 5,2 4,2 7,-1 9,-2 5,-2 3,-6 3,-8 1,-10 -2,-6 -3,-3 -3,-2 -6,0 -6,1 -5,2 -3,6 -5,8 -3,5 0))",
        "POLYGON((969 0,784 570,144 444,-275 846,-546 396,-833 0,-307 -223,-185 -569,102 -313,364 -265,969 0))" },
    { 29, "POLYGON((9 0,3 2,2 5,-3 9,-5 3,-9 0,-8 -6,-1 -3,1 -4,5 -4,9 0))",
        "POLYGON((613 0,312 101,674 490,472 650,200 616,0 985,-94 288,-330 454,-647 470,-768 250,-306 0,-599 -195,-754 "
        "-548,-277 -381,-218 -672,0 -452,298 -917,341 -469,339 -247,424 -138,613 0))" },
    { 30,
        "POLYGON((98 -518,565 -662,924 495,885 548,523 1000,-499 720,-868 464,-957 -137,-568 -79,357 701,239 -60,-515 "
        "-123,-570 -296,98 -518))",
        "POLYGON((2 0,8 8,4 9,-5 -8,-4 0,-2 6,-9 -3,-4 -10,5 -9,-1 -9,6 1,8 1,10 5,9 6,1 -3,2 0))" },
};

IntRing ringOfWkt(const char* wkt)
{
    BgPolygon p;
    bg::read_wkt(wkt, p);
    IntRing r;
    for (const BgPoint& q : p.outer()) {
        // The table holds whole numbers, so the conversion to int loses nothing.
        r.push_back({ int(q.x()), int(q.y()) });
    }
    // IntRing is open, while WKT repeats the first point at the end. That copy is dropped if it is
    // still there after reading; left in, it would be a repeated point and the ring would not
    // count as valid.
    if (r.size() > 1 && r.front() == r.back()) {
        r.pop_back();
    }
    return r;
}

} // namespace

// Each drawn pair: the sum's pieces are valid and hold every vertex sum; on the
// fitting side, where the smaller ring goes into the larger, every corner of a
// fit region is a translation at which the smaller ring lies within the larger.
TEST(NestFuzz, DrawnPairsWhoseRoundedCornersLeftVertexSumsOut)
{
    std::size_t fitCorners = 0;
    for (const DrawnPair& pair : roundedCornerPairs) {
        const IntRing a = ringOfWkt(pair.a), b = ringOfWkt(pair.b);
        SCOPED_TRACE(testing::Message() << "seed " << pair.seed << ": " << pair.a << " and " << pair.b);
        // The checks below presume two proper counter-clockwise rings. A mistyped entry stops the
        // test here, under the trace with its seed and text.
        ASSERT_TRUE(isRegionRing(a) && isRegionRing(b));
        const auto sum = minkowskiSum(a, b);
        ASSERT_FALSE(sum.empty());
        for (const auto& piece : sum) {
            std::string why;
            EXPECT_TRUE(bg::is_valid(toBg(piece), why)) << why;
        }
        expectCoversVertexSums(sum, a, b);

        const bool aLarger = area(a) > area(b);
        const IntRing& small = aLarger ? b : a;
        // A copy, unlike small, because it is reversed below while a and b must stay as they are.
        IntRing large = aLarger ? a : b;
        BgPolygon bgLarge = toBg(large);
        bg::correct(bgLarge);
        // Clockwise, the larger ring acts as a hole, and its sum with the smaller ring describes
        // the positions within it instead of those around it. bgLarge was built before the
        // reversal and serves as the container in the check.
        std::reverse(large.begin(), large.end());
        for (const auto& fit : minkowskiSum(small, large)) {
            for (const IntPoint& t : fit.outer) {
                IntRing placed;
                for (const IntPoint& p : small) {
                    // A corner t of the fit region belongs to the smaller ring turned by half a
                    // turn: the vertex p lands at t - p, so t = (10, 10) and p = (2, -3) give (8,
                    // 13). Adding p instead would test a different shape.
                    placed.push_back({ t.x - p.x, t.y - p.y });
                }
                BgPolygon bgPlaced = toBg(placed);
                bg::correct(bgPlaced);
                // At a corner of the fit region the two outlines touch, so the test must accept
                // contact; covered_by does, within would not.
                EXPECT_TRUE(bg::covered_by(bgPlaced, bgLarge)) << "fit corner (" << t.x << ", " << t.y << ")";
                ++fitCorners;
            }
        }
    }
    // Some pairs have no fit at all and skip the inner loop. The count proves that the fitting
    // side was tested for at least one pair.
    EXPECT_GT(fitCorners, 0u);
}

TEST(NestFuzz, PartsAtTheScaleBoundAgainstADoubleOracle)
{
    // Two convex parts spanning the whole nesting range, placed at opposite
    // corners: the sum spans twice the range; its area matches the hull of the
    // pairwise vertex sums computed in doubles.
    const int s = 23170;
    // a is convex and b is a square that meets it at the origin. The sum of two convex shapes is
    // convex, so it must be one piece, and it equals the hull of the 5 * 4 = 20 vertex sums
    // collected below.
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
    // Adds no term from the last point back to the first, unlike the wrapping loops above, so the
    // area is complete where the hull repeats its first point at the end.
    for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
        doubled += hull[i].x() * hull[i + 1].y() - hull[i].y() * hull[i + 1].x();
    }
    // Exact equality is justified: all coordinates are whole numbers up to 23170 in size, and
    // their products and sums stay far below 2^53, where doubles are exact. The absolute values
    // make the two windings irrelevant.
    EXPECT_EQ(double(std::abs(area(sum[0].outer))), std::abs(doubled));
    const BoostPolygon<int> grown = IntPolygonOffsetter {}.offset(BoostPolygon<int> { IntRing(a), {}, {} }, 1000);
    // The box of a runs from 0 to s on both axes and must grow by exactly 1000 on each side, even
    // at this size.
    EXPECT_EQ(boundingBox(grown.outer), (IntBox { -1000, -1000, s + 1000, s + 1000 }));
}
