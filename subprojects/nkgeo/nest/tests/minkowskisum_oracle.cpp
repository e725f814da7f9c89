// Minkowski sums against CGAL's exact minkowski_sum_2 on random simple rings
// at the nesting's scale: equal area and equal classification of random points.
#include <nkgeo/nest/enclosingshapes.h>
#include <nkgeo/nest/minkowskisum.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/minkowski_sum_2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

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
