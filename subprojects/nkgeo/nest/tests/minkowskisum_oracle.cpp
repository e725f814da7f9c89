// Minkowski sums against CGAL's exact minkowski_sum_2 on random simple rings
// at the nesting's scale: equal area and equal classification of random points,
// and, for every kind of ring, CGAL's exact sum held by ours rounded outwards.
#include "exactsum.h"
#include "randomrings.h"

#include <nkgeo/nest/enclosingshapes.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/minkowskisum.h>

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_triangulation_decomposition_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/Small_side_angle_bisector_decomposition_2.h>
#include <CGAL/minkowski_sum_2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using CPolygon = CGAL::Polygon_2<Kernel>;
using CPolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;

CPolygon toCgal(const IntRing& ring)
{
    CPolygon p;
    for (const IntPoint& q : ring) {
        p.push_back(Kernel::Point_2(q.x, q.y));
    }
    return p;
}

// Star-shaped, counter-clockwise, simple; the longer box side within the nesting scale.
IntRing starRing(std::mt19937& random, int n, int radius)
{
    std::uniform_real_distribution<double> r(0.25 * radius, radius);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + jitter(random)) / n;
        const double l = r(random);
        const IntPoint p { int(std::lround(l * std::cos(a))), int(std::lround(l * std::sin(a))) };
        if (ring.empty() || !(p == ring.back())) {
            ring.push_back(p);
        }
    }
    return ring;
}

IntRing convexRing(std::mt19937& random, int n, int radius)
{
    std::uniform_int_distribution<int> c(-radius, radius);
    std::vector<IntPoint> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({ c(random), c(random) });
    }
    IntRing hull = convexHullRing(IntRing(points));
    std::reverse(hull.begin(), hull.end());
    return hull;
}

bool insideRing(const IntRing& ring, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double ax = ring[j].x, ay = ring[j].y, bx = ring[i].x, by = ring[i].y;
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) {
            inside = !inside;
        }
    }
    return inside;
}

double distanceToRing(const IntRing& ring, double x, double y)
{
    double best = 1e300;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const double ax = ring[i].x, ay = ring[i].y;
        const double bx = ring[(i + 1) % ring.size()].x, by = ring[(i + 1) % ring.size()].y;
        const double dx = bx - ax, dy = by - ay;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
}

} // namespace

TEST(MinkowskiSumOracle, AgreesWithCgalOnRandomRings)
{
    std::mt19937 random(44);
    std::uniform_int_distribution<int> vertices(3, 60);
    std::uniform_int_distribution<int> kind(0, 3);
    const int scale = 23170 / 2;
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
        const int k = kind(random);
        const IntRing a
            = (k & 1) ? starRing(random, vertices(random), scale) : convexRing(random, vertices(random), scale);
        const IntRing b
            = (k & 2) ? starRing(random, vertices(random), scale / 3) : convexRing(random, vertices(random), scale / 3);
        ASSERT_GE(a.size(), 3u);
        ASSERT_GE(b.size(), 3u);
        // Every other round a gets a hole too small for b: it changes nothing of the sum.
        BoostPolygon<int> pa;
        pa.outer = a;
        CPolygonWithHoles ca(toCgal(a));
        if (round % 2 == 1) {
            const IntRing hole { { -20, -20 }, { -20, 20 }, { 20, 20 }, { 20, -20 } };
            if (insideRing(a, -25, -25) && insideRing(a, 25, 25) && insideRing(a, -25, 25) && insideRing(a, 25, -25)) {
                pa.holes.push_back(hole);
                ca.add_hole(toCgal(hole));
            }
        }
        BoostPolygon<int> pb;
        pb.outer = b;
        const BoostPolygon<int> ours = minkowskiSum(pa, pb);
        const CPolygonWithHoles theirs = CGAL::minkowski_sum_2(ca, toCgal(b));

        double theirArea = CGAL::to_double(theirs.outer_boundary().area());
        for (auto h = theirs.holes_begin(); h != theirs.holes_end(); ++h) {
            theirArea -= std::abs(CGAL::to_double(h->area()));
        }
        double ourArea = std::abs(double(area(ours.outer))) / 2;
        for (const IntRing& h : ours.holes) {
            ourArea -= std::abs(double(area(h))) / 2;
        }
        // Crossings of convolution segments snap to the integer grid: every
        // boundary point moves by less than one unit, so the areas differ by
        // less than the perimeter.
        double perimeter = 0;
        for (std::size_t i = 0; i < ours.outer.size(); ++i) {
            const IntPoint& p = ours.outer[i];
            const IntPoint& q = ours.outer[(i + 1) % ours.outer.size()];
            perimeter += std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        }
        const double slack = perimeter;
        EXPECT_NEAR(ourArea, theirArea, slack) << "round " << round;

        const IntBox box = boundingBox(ours.outer);
        std::uniform_real_distribution<double> px(box.minX - 10, box.maxX + 10);
        std::uniform_real_distribution<double> py(box.minY - 10, box.maxY + 10);
        int probes = 0;
        while (probes < 1000) {
            const double x = px(random) + 0.5, y = py(random) + 0.5;
            double d = distanceToRing(ours.outer, x, y);
            for (const IntRing& h : ours.holes) {
                d = std::min(d, distanceToRing(h, x, y));
            }
            if (d < 3) {
                continue;
            }
            ++probes;
            bool oursInside = insideRing(ours.outer, x, y);
            for (const IntRing& h : ours.holes) {
                oursInside = oursInside && !insideRing(h, x, y);
            }
            const Kernel::Point_2 p(x, y);
            bool theirsInside = theirs.outer_boundary().bounded_side(p) == CGAL::ON_BOUNDED_SIDE;
            for (auto h = theirs.holes_begin(); h != theirs.holes_end(); ++h) {
                theirsInside = theirsInside && h->bounded_side(p) != CGAL::ON_BOUNDED_SIDE;
            }
            ASSERT_EQ(oursInside, theirsInside) << "round " << round << " at " << x << ", " << y;
        }
        ++compared;

        if (k == 0) {
            // Convex pairs: the sum is the hull of the pairwise vertex sums, exactly.
            std::vector<IntPoint> sums;
            for (const IntPoint& p : a) {
                for (const IntPoint& q : b) {
                    sums.push_back({ p.x + q.x, p.y + q.y });
                }
            }
            const IntRing hull = convexHullRing(IntRing(sums));
            EXPECT_EQ(std::abs(area(ours.outer)), std::abs(area(hull))) << "round " << round;
            EXPECT_EQ(ours.outer.size(), hull.size()) << "round " << round;
            EXPECT_TRUE(ours.holes.empty());
        }
    }
    EXPECT_EQ(compared, 200);
}

TEST(MinkowskiSumOracle, NonConvexSumsWithHolesAgree)
{
    // A comb summed with a small square keeps the gaps between its teeth as
    // holes only where the square fits; CGAL's holes and ours agree in area.
    IntRing comb { { 0, 0 }, { 1000, 0 }, { 1000, 1000 } };
    for (int t = 9; t >= 0; --t) {
        comb.push_back({ t * 100 + 60, 1000 });
        comb.push_back({ t * 100 + 60, 200 });
        comb.push_back({ t * 100 + 40, 200 });
        comb.push_back({ t * 100 + 40, 1000 });
    }
    comb.push_back({ 0, 1000 });
    const IntRing closer { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 } };
    IntRing ccwComb;
    for (const IntPoint& p : comb) {
        if (ccwComb.empty() || !(ccwComb.back() == p)) {
            ccwComb.push_back(p);
        }
    }
    const auto ours = minkowskiSum(ccwComb, closer);
    ASSERT_EQ(ours.size(), 1u);
    const CPolygonWithHoles theirs = CGAL::minkowski_sum_2(toCgal(ccwComb), toCgal(closer));
    double ourArea = std::abs(double(area(ours[0].outer))) / 2;
    for (const IntRing& h : ours[0].holes) {
        ourArea -= std::abs(double(area(h))) / 2;
    }
    double theirArea = CGAL::to_double(theirs.outer_boundary().area());
    for (auto h = theirs.holes_begin(); h != theirs.holes_end(); ++h) {
        theirArea -= std::abs(CGAL::to_double(h->area()));
    }
    EXPECT_DOUBLE_EQ(ourArea, theirArea);
    EXPECT_EQ(ours[0].holes.size(), theirs.number_of_holes());
}

namespace {

CPolygonWithHoles toCgal(const BoostPolygon<int>& p)
{
    CPolygonWithHoles c(toCgal(p.outer));
    for (const IntRing& h : p.holes) {
        CPolygon hole = toCgal(h);
        if (hole.orientation() != CGAL::CLOCKWISE) {
            hole.reverse_orientation();
        }
        c.add_hole(hole);
    }
    return c;
}

// CGAL's sum of polygons with holes by reduced convolution loses some holes
// (a thin region where a small ring fits into a non-convex hole); its
// decomposition method, the union of the sums of convex pieces, keeps them. The
// sums of rings without holes are CGAL's default.
// Holes whose box cannot take the other polygon's box cannot take the polygon
// either and change nothing. CGAL drops them itself, but erasing more than one
// of a polygon's holes that way fails in CGAL 5.5; they are dropped here one by one.
CPolygonWithHoles withoutSmallHoles(CPolygonWithHoles p, const CPolygon& other)
{
    const CGAL::Bbox_2 box = other.bbox();
    for (bool erased = true; erased;) {
        erased = false;
        for (auto h = p.holes_begin(); h != p.holes_end(); ++h) {
            const CGAL::Bbox_2 hb = h->bbox();
            if (hb.xmax() - hb.xmin() < box.xmax() - box.xmin() || hb.ymax() - hb.ymin() < box.ymax() - box.ymin()) {
                p.erase_hole(h);
                erased = true;
                break;
            }
        }
    }
    return p;
}

CPolygonWithHoles cgalSum(const CPolygonWithHoles& first, const CPolygonWithHoles& second)
{
    const CPolygonWithHoles a = withoutSmallHoles(first, second.outer_boundary());
    const CPolygonWithHoles b = withoutSmallHoles(second, first.outer_boundary());
    if (a.number_of_holes() == 0 && b.number_of_holes() == 0) {
        return CGAL::minkowski_sum_2(a.outer_boundary(), b.outer_boundary());
    }
    const CGAL::Small_side_angle_bisector_decomposition_2<Kernel> pieces;
    const CGAL::Polygon_triangulation_decomposition_2<Kernel> piecesWithHoles;
    return CGAL::minkowski_sum_by_decomposition_2(a, b, pieces, piecesWithHoles);
}

double lengthOf(const CPolygon& p)
{
    double l = 0;
    for (auto e = p.edges_begin(); e != p.edges_end(); ++e) {
        l += std::sqrt(CGAL::to_double(e->squared_length()));
    }
    return l;
}

// The exact region's area and boundary length, holes included.
std::pair<Kernel::FT, double> areaAndLength(const CPolygonWithHoles& p)
{
    Kernel::FT a = p.outer_boundary().area();
    double l = lengthOf(p.outer_boundary());
    for (auto h = p.holes_begin(); h != p.holes_end(); ++h) {
        a -= CGAL::abs(h->area());
        l += lengthOf(*h);
    }
    return { a, l };
}

bool visitsAPointTwice(const IntRing& ring)
{
    std::vector<std::pair<int, int>> points;
    for (const IntPoint& p : ring) {
        points.emplace_back(p.x, p.y);
    }
    std::sort(points.begin(), points.end());
    return std::adjacent_find(points.begin(), points.end()) != points.end();
}

// The exact region that the sum of two polygons rounds: the exact sum of the
// outer rings less the exact translations into holes that can take the other
// polygon, measured before rounding.
nkgeo::d2::exact::ExactMeasure exactSumOf(const BoostPolygon<int>& first, const BoostPolygon<int>& second)
{
    using nkgeo::d2::exact::exactMeasure;
    nkgeo::d2::exact::ExactMeasure m = exactMeasure(first.outer, second.outer, false);
    const auto takes = [](const IntRing& hole, const IntRing& other) {
        const IntBox h = boundingBox(hole), box = boundingBox(other);
        return std::int64_t { h.maxX } - h.minX >= std::int64_t { box.maxX } - box.minX
            && std::int64_t { h.maxY } - h.minY >= std::int64_t { box.maxY } - box.minY;
    };
    const auto carve = [&](const std::vector<IntRing>& holes, const IntRing& other) {
        bool any = false;
        for (const IntRing& h : holes) {
            if (h.size() < 3 || !takes(h, other)) {
                continue;
            }
            any = true;
            const nkgeo::d2::exact::ExactMeasure fits = exactMeasure(other, h, true);
            m.area -= fits.area;
            m.holes += fits.outerRings;
            m.outerRings += fits.holes;
        }
        return any;
    };
    if (!carve(first.holes, second.outer)) {
        carve(second.holes, first.outer);
    }
    return m;
}

std::string describe(const BoostPolygon<int>& p)
{
    std::ostringstream s;
    const auto ring = [&](const IntRing& r) {
        s << "{";
        for (const IntPoint& q : r) {
            s << "{" << q.x << "," << q.y << "},";
        }
        s << "}";
    };
    ring(p.outer);
    for (const IntRing& h : p.holes) {
        s << " hole ";
        ring(h);
    }
    return s.str();
}

// A pair of operands of one kind; rings with holes get a moving operand that fits some of the holes.
std::pair<BoostPolygon<int>, BoostPolygon<int>> randomPair(std::mt19937& random, samples::RingClass kind)
{
    using samples::RingClass;
    std::uniform_int_distribution<int> vertices(3, 12);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> radius(300, 12000);
    BoostPolygon<int> a, b;
    if (kind == RingClass::withHoles) {
        std::uniform_int_distribution<int> holes(1, 3);
        std::uniform_int_distribution<int> other(0, 4);
        const int r = radius(random);
        a = samples::polygonWithHoles(random, vertices(random), r, holes(random));
        std::uniform_real_distribution<double> share(0.03, 0.4);
        b.outer = samples::randomRing(
            random, RingClass(other(random)), vertices(random), std::max(20, int(share(random) * r)));
        // Every other pair the holes are on the moving side: the small ring fits into them.
        if (coin(random) == 1) {
            std::swap(a, b);
        }
    } else {
        a.outer = samples::randomRing(random, kind, vertices(random), radius(random));
        // Smaller moving rings get caught in the pockets of the other: holes of the sum.
        b.outer
            = samples::randomRing(random, kind, vertices(random), radius(random) / (coin(random) == 1 ? 2 : 8) + 10);
    }
    // A fifth of the pairs are a ring and its own reflection, the no-fit region of a part with
    // its copies: every edge has a parallel one in the other ring.
    if (kind != RingClass::withHoles && std::uniform_int_distribution<int>(0, 4)(random) == 0) {
        b.outer = samples::reflected(a.outer);
    }
    // A quarter of the first rings get points in the middle of edges: straight vertices.
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
        IntRing r;
        for (std::size_t i = 0; i < a.outer.size(); ++i) {
            const IntPoint p = a.outer[i], q = a.outer[(i + 1) % a.outer.size()];
            r.push_back(p);
            if ((p.x + q.x) % 2 == 0 && (p.y + q.y) % 2 == 0) {
                r.push_back({ (p.x + q.x) / 2, (p.y + q.y) / 2 });
            }
        }
        a.outer = r;
    }
    // Half of the pairs are no-fit regions: the moving operand reflected through the origin.
    if (coin(random) == 1) {
        b.outer = samples::reflected(b.outer);
        for (IntRing& h : b.holes) {
            h = samples::reflected(h);
        }
    }
    return { a, b };
}

} // namespace

// The sum is CGAL's exact sum rounded outwards to the grid: before rounding its
// area equals CGAL's within 1e-9 of it and it has as many holes; the exact region
// less ours is empty (CGAL's exact Boolean difference), the area grows by no
// more than the grid unit times the exact boundary's length, every hole of the
// exact sum wide enough to hold grid points away from its boundary holds a hole
// of ours, and ours are simple rings (outer counter-clockwise, holes clockwise)
// that visit no point twice; for a thousand pairs of every kind of ring
// (rectilinear skylines too, and rings with their own reflection: parallel
// edges everywhere).
TEST(MinkowskiSumOracle, EveryRingClassHoldsCgalsExactSum)
{
    constexpr int pairs = 1000;
    for (const samples::RingClass kind : samples::allRingClasses) {
        std::mt19937 random(7001 + int(kind));
        int notHeld = 0, overgrown = 0, lostHoles = 0, invalid = 0, repeatedPoints = 0, withHoles = 0, exactDiffers = 0;
        double worstGrowth = 0;
        std::string firstFailure;
        for (int round = 0; round < pairs; ++round) {
            const auto [a, b] = randomPair(random, kind);
            ASSERT_TRUE(samples::isSimple(removeCollinearPoints(a.outer))) << describe(a);
            ASSERT_TRUE(samples::isSimple(b.outer)) << describe(b);
            const BoostPolygon<int> ours = minkowskiSum(a, b);
            // CGAL's decomposition is given the same region without the straight vertices it trips over.
            const CPolygonWithHoles theirs = cgalSum(toCgal(removeCollinearPoints(a)), toCgal(b));
            withHoles += theirs.number_of_holes() > 0 ? 1 : 0;
            bool failed = false;
            std::ostringstream why;

            const CPolygon ourOuter = toCgal(ours.outer);
            bool valid
                = ourOuter.size() >= 3 && ourOuter.is_simple() && ourOuter.orientation() == CGAL::COUNTERCLOCKWISE;
            for (const IntRing& h : ours.holes) {
                const CPolygon hole = toCgal(h);
                valid = valid && hole.size() >= 3 && hole.is_simple() && hole.orientation() == CGAL::CLOCKWISE;
            }
            bool repeats = visitsAPointTwice(ours.outer);
            for (const IntRing& h : ours.holes) {
                repeats = repeats || visitsAPointTwice(h);
            }
            if (repeats) {
                ++repeatedPoints;
                failed = true;
                why << "a ring visits a point twice; ";
            }
            if (!valid) {
                ++invalid;
                failed = true;
                why << "not simple rings; ";
            } else {
                std::vector<CPolygonWithHoles> rest;
                CGAL::difference(theirs, toCgal(ours), std::back_inserter(rest));
                if (!rest.empty()) {
                    ++notHeld;
                    failed = true;
                    why << "the exact sum is not held, e.g. at " << rest.front().outer_boundary().vertex(0) << "; ";
                }
            }

            const auto [theirArea, length] = areaAndLength(theirs);
            // Before rounding, the sum is CGAL's: the same area within 1e-9 of it, and as many holes.
            const nkgeo::d2::exact::ExactMeasure exactSum = exactSumOf(a, b);
            const long double exactArea = CGAL::to_double(theirArea);
            if (std::abs(exactSum.area - exactArea) > 1e-9 * exactArea || exactSum.outerRings != 1
                || exactSum.holes != theirs.number_of_holes()) {
                ++exactDiffers;
                failed = true;
                why << "before rounding: area " << double(exactSum.area) << " against " << double(exactArea) << ", "
                    << exactSum.outerRings << " outer rings, " << exactSum.holes << " holes against "
                    << theirs.number_of_holes() << "; ";
            }
            double ourArea = std::abs(double(area(ours.outer))) / 2;
            for (const IntRing& h : ours.holes) {
                ourArea -= std::abs(double(area(h))) / 2;
            }
            const double growth = (ourArea - CGAL::to_double(theirArea)) / std::max(1.0, length);
            worstGrowth = std::max(worstGrowth, growth);
            if (growth > 1) {
                ++overgrown;
                failed = true;
                why << "area " << ourArea << " against " << CGAL::to_double(theirArea) << " (boundary length " << length
                    << "); ";
            }

            // A hole whose area is more than twice its boundary length is wider
            // than a grid cell somewhere: rounding it inwards keeps part of it.
            for (auto h = theirs.holes_begin(); h != theirs.holes_end(); ++h) {
                if (CGAL::to_double(CGAL::abs(h->area())) <= 2 * lengthOf(*h)) {
                    continue;
                }
                const bool kept = std::any_of(ours.holes.begin(), ours.holes.end(), [&](const IntRing& g) {
                    return std::all_of(g.begin(), g.end(), [&](const IntPoint& p) {
                        return h->bounded_side(Kernel::Point_2(p.x, p.y)) != CGAL::ON_UNBOUNDED_SIDE;
                    });
                });
                if (!kept) {
                    ++lostHoles;
                    failed = true;
                    why << "a hole of area " << CGAL::to_double(CGAL::abs(h->area())) << " is lost; ";
                    break;
                }
            }
            if (failed && firstFailure.empty()) {
                std::ostringstream s;
                s << "round " << round << ": " << why.str() << "\n  a " << describe(a) << "\n  b " << describe(b)
                  << "\n  sum " << describe(ours);
                firstFailure = s.str();
            }
        }
        EXPECT_EQ(exactDiffers, 0) << samples::name(kind) << ": " << firstFailure;
        EXPECT_EQ(notHeld, 0) << samples::name(kind) << ": " << firstFailure;
        EXPECT_EQ(overgrown, 0) << samples::name(kind) << ": " << firstFailure;
        EXPECT_EQ(lostHoles, 0) << samples::name(kind) << ": " << firstFailure;
        EXPECT_EQ(invalid, 0) << samples::name(kind) << ": " << firstFailure;
        EXPECT_EQ(repeatedPoints, 0) << samples::name(kind) << ": " << firstFailure;
        // The draw must reach the holes it is about. (Sums of star-shaped rings are
        // star-shaped: convex, star, gear and spiky sums have no holes; skylines have none either.)
        if (kind == samples::RingClass::withHoles || kind == samples::RingClass::twoOpt) {
            EXPECT_GT(withHoles, 0) << samples::name(kind);
        }
        std::cout << samples::name(kind) << ": " << pairs << " pairs, " << withHoles
                  << " sums with holes, largest growth " << worstGrowth << " area units per unit of boundary\n";
    }
}

namespace {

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

} // namespace

// Spiky stars are summed on the segments of their convolution that can bound
// the sum: under crossing limits that their full convolution crosses several
// times over, the sums are CGAL's exact sums (the same area before rounding,
// no holes, every point of CGAL's sum held by ours).
TEST(MinkowskiSumOracle, SpikyStarsAreSummedWithinAFractionOfTheirFullCrossings)
{
    struct Case {
        int points;
        std::size_t limit;
    };
    // The full convolutions cross more than 57,000 and 437,000 times.
    const Case cases[] = { { 40, 20000 }, { 60, 100000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points under " + std::to_string(c.limit) + " crossings");
        const IntRing a = spikyStar(c.points, 11000, 900, 0.1);
        const IntRing b = spikyStar(c.points, 10500, 700, 0.37);
        std::vector<BoostPolygon<int>> ours;
        ASSERT_NO_THROW(ours = minkowskiSum(a, b, defaultMaxRingPoints, c.limit));
        ASSERT_EQ(ours.size(), 1u);
        BoostPolygon<int> pa, pb;
        pa.outer = a;
        pb.outer = b;
        const CPolygonWithHoles theirs = cgalSum(toCgal(pa), toCgal(pb));
        const nkgeo::d2::exact::ExactMeasure exact = nkgeo::d2::exact::exactMeasure(a, b, false, c.limit);
        const long double theirArea = CGAL::to_double(areaAndLength(theirs).first);
        EXPECT_LE(std::abs(exact.area - theirArea), 1e-9 * theirArea)
            << double(exact.area) << " against " << double(theirArea);
        EXPECT_EQ(exact.outerRings, 1u);
        EXPECT_EQ(exact.holes, theirs.number_of_holes());
        std::vector<CPolygonWithHoles> rest;
        CGAL::difference(theirs, toCgal(ours.front()), std::back_inserter(rest));
        EXPECT_TRUE(rest.empty());
    }
}

namespace {

// CGAL's exact sum as the union of the sums of the first ring's convex pieces
// with the second ring: CGAL's own decomposition, sums and join, for pairs whose
// whole convolution is beyond its memory.
CPolygonWithHoles cgalSumOfPieces(const IntRing& a, const IntRing& b)
{
    std::vector<CPolygon> pieces;
    CGAL::Small_side_angle_bisector_decomposition_2<Kernel>()(toCgal(a), std::back_inserter(pieces));
    const CPolygon other = toCgal(b);
    std::vector<CPolygonWithHoles> sums;
    for (const CPolygon& piece : pieces) {
        sums.push_back(CGAL::minkowski_sum_2(piece, other));
    }
    std::vector<CPolygonWithHoles> joined;
    CGAL::join(sums.begin(), sums.end(), std::back_inserter(joined));
    EXPECT_EQ(joined.size(), 1u);
    return joined.front();
}

double distanceToBoundary(const CPolygonWithHoles& p, double x, double y)
{
    const auto ring = [&](const CPolygon& r) {
        IntRing points;
        for (auto v = r.vertices_begin(); v != r.vertices_end(); ++v) {
            points.push_back({ int(std::lround(CGAL::to_double(v->x()))), int(std::lround(CGAL::to_double(v->y()))) });
        }
        return points;
    };
    double d = distanceToRing(ring(p.outer_boundary()), x, y);
    for (auto h = p.holes_begin(); h != p.holes_end(); ++h) {
        d = std::min(d, distanceToRing(ring(*h), x, y));
    }
    return d;
}

} // namespace

// Sums beyond one arrangement's crossing limit are made in pieces and are CGAL's
// exact sums rounded outwards: two spiky stars of 300 points under the default
// limit (CGAL joins the sums of one star's convex pieces with the other) and
// 2-opt tours of 300 points under a small limit (CGAL's sum of the whole pair).
// Nothing of CGAL's sum is left out, every corner of ours lies within three
// units of it (the pieces' rounding and their union's), and the area grows by
// less than that band along the boundary.
TEST(MinkowskiSumOracle, SumsMadeInPiecesHoldCgalsExactSum)
{
    std::mt19937 random(8103);
    struct Case {
        const char* name;
        IntRing a;
        IntRing b;
        std::size_t limit;
        bool wholeInCgal;
    };
    const Case cases[] = {
        { "spiky rings of 300 points", samples::randomRing(random, samples::RingClass::spiky, 300, 11000),
            samples::randomRing(random, samples::RingClass::spiky, 300, 10000), defaultMaxSumCrossings, false },
        { "2-opt rings of 300 points", samples::randomRing(random, samples::RingClass::twoOpt, 300, 11000),
            samples::reflected(samples::randomRing(random, samples::RingClass::twoOpt, 300, 6000)), 30000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BoostPolygon<int>> sum;
        ASSERT_NO_THROW(sum = minkowskiSum(c.a, c.b, defaultMaxRingPoints, c.limit));
        ASSERT_EQ(sum.size(), 1u);
        const BoostPolygon<int>& ours = sum.front();
        const CPolygonWithHoles theirs
            = c.wholeInCgal ? CGAL::minkowski_sum_2(toCgal(c.a), toCgal(c.b)) : cgalSumOfPieces(c.a, c.b);
        std::vector<CPolygonWithHoles> rest;
        CGAL::difference(theirs, toCgal(ours), std::back_inserter(rest));
        EXPECT_TRUE(rest.empty()) << "the exact sum is not held, e.g. at " << rest.front().outer_boundary().vertex(0);
        const auto corners = [&](const IntRing& r) {
            for (const IntPoint& p : r) {
                const Kernel::Point_2 q(p.x, p.y);
                bool in = theirs.outer_boundary().bounded_side(q) != CGAL::ON_UNBOUNDED_SIDE;
                for (auto h = theirs.holes_begin(); h != theirs.holes_end(); ++h) {
                    in = in && h->bounded_side(q) != CGAL::ON_BOUNDED_SIDE;
                }
                if (!in) {
                    EXPECT_LE(distanceToBoundary(theirs, p.x, p.y), 3.0) << "corner " << p.x << ", " << p.y;
                }
            }
        };
        corners(ours.outer);
        for (const IntRing& h : ours.holes) {
            corners(h);
        }
        const auto [theirArea, length] = areaAndLength(theirs);
        double ourArea = std::abs(double(area(ours.outer))) / 2;
        for (const IntRing& h : ours.holes) {
            ourArea -= std::abs(double(area(h))) / 2;
        }
        const double growth = (ourArea - CGAL::to_double(theirArea)) / length;
        EXPECT_LE(growth, 3.0);
        // Every hole of CGAL's sum wide enough to hold grid points away from its boundary holds one of ours.
        for (auto h = theirs.holes_begin(); h != theirs.holes_end(); ++h) {
            if (CGAL::to_double(CGAL::abs(h->area())) <= 6 * lengthOf(*h)) {
                continue;
            }
            EXPECT_TRUE(std::any_of(ours.holes.begin(), ours.holes.end(),
                [&](const IntRing& g) {
                    return std::all_of(g.begin(), g.end(), [&](const IntPoint& p) {
                        return h->bounded_side(Kernel::Point_2(p.x, p.y)) != CGAL::ON_UNBOUNDED_SIDE;
                    });
                }))
                << "a hole of area " << CGAL::to_double(CGAL::abs(h->area())) << " is lost";
        }
        std::cout << c.name << ": " << ours.outer.size() << " corners, " << ours.holes.size() << " holes, growth "
                  << growth << " area units per unit of boundary\n";
    }
}

// Sums made in pieces hold CGAL's exact sum for every kind of ring: under
// limits so small (2 to 16 crossings) that one arrangement of many non-convex
// pairs is too large, the pairs of the thousand-pair comparison (holes, fits
// into holes, straight corners, reflections) are cut into pieces, and the
// united sums are simple rings that hold CGAL's exact sums and grow by less
// than three grid units along the boundary. Each pair is summed under the
// smallest of the limits that does not refuse it (a sum that cannot be brought
// under so small a limit is refused, never wrong).
TEST(MinkowskiSumOracle, EveryRingClassCutIntoPiecesHoldsCgalsExactSum)
{
    constexpr int pairs = 400;
    for (const samples::RingClass kind : samples::allRingClasses) {
        std::mt19937 random(9001 + int(kind));
        int cut = 0;
        for (int round = 0; round < pairs; ++round) {
            const auto [a, b] = randomPair(random, kind);
            for (const std::size_t limit : { 2, 4, 8, 16 }) {
                try {
                    nkgeo::d2::exact::exactMeasure(a.outer, b.outer, false, limit);
                    break; // one arrangement holds the sum of the outer rings
                } catch (const SumTooLarge&) {
                }
                BoostPolygon<int> ours;
                try {
                    ours = minkowskiSum(a, b, defaultMaxRingPoints, limit);
                } catch (const SumTooLarge&) {
                    continue;
                }
                ++cut;
                std::ostringstream what;
                what << samples::name(kind) << " round " << round << " under " << limit << "\n  a " << describe(a)
                     << "\n  b " << describe(b) << "\n  sum " << describe(ours);
                const CPolygonWithHoles theirs = cgalSum(toCgal(removeCollinearPoints(a)), toCgal(b));
                const CPolygon ourOuter = toCgal(ours.outer);
                bool valid = ourOuter.size() >= 3 && ourOuter.is_simple()
                    && ourOuter.orientation() == CGAL::COUNTERCLOCKWISE && !visitsAPointTwice(ours.outer);
                for (const IntRing& h : ours.holes) {
                    const CPolygon hole = toCgal(h);
                    valid = valid && hole.size() >= 3 && hole.is_simple() && hole.orientation() == CGAL::CLOCKWISE
                        && !visitsAPointTwice(h);
                }
                ASSERT_TRUE(valid) << what.str();
                std::vector<CPolygonWithHoles> rest;
                CGAL::difference(theirs, toCgal(ours), std::back_inserter(rest));
                EXPECT_TRUE(rest.empty()) << "not held: " << what.str();
                const auto [theirArea, length] = areaAndLength(theirs);
                double ourArea = std::abs(double(area(ours.outer))) / 2;
                for (const IntRing& h : ours.holes) {
                    ourArea -= std::abs(double(area(h))) / 2;
                }
                EXPECT_LE(ourArea - CGAL::to_double(theirArea), 3 * std::max(1.0, length)) << what.str();
                break;
            }
        }
        // Convex pairs never cross; every other kind is cut often.
        if (kind != samples::RingClass::convex) {
            EXPECT_GT(cut, pairs / 20) << samples::name(kind);
        }
        std::cout << samples::name(kind) << ": " << pairs << " pairs, " << cut << " summed in pieces\n";
    }
}
