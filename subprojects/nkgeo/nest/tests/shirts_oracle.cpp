// No-fit regions of every pair of distinct parts of the ESICUP "shirts"
// instance, checked against CGAL's exact Minkowski sum.
#include <kelo/testing/esicupfixture.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/ringrepair.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/minkowski_sum_2.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;

// Keeps the point order, so the ring must already be simple and counter-clockwise, as CGAL's
// Minkowski sum requires. Integer coordinates carry over exactly.
CGAL::Polygon_2<Kernel> toCgal(const IntRing& ring)
{
    CGAL::Polygon_2<Kernel> p;
    for (const IntPoint& q : ring) {
        p.push_back(Kernel::Point_2(q.x, q.y));
    }
    return p;
}

} // namespace

TEST(NoFitOracle, AllPairsOfShirts)
{
    const auto instance = kelo::testing::readEsicupFixture("shirts");
    if (!instance) {
        // Leaves the test as failed, not skipped, so the instance is never dereferenced when
        // absent.
        GTEST_FAIL() << kelo::testing::fixtureAbsent("nesting/shirts.json");
    }
    const auto& items = instance->items;
    ASSERT_GE(items.size(), 2u);
    // The nesting's scale: the longer side of the largest part spans 2^14.5 units.
    const double scale = nestingScaleRange / instance->largestExtent;
    std::vector<IntRing> rings;
    for (const auto& item : items) {
        IntRing ring;
        for (const auto& p : item.shape) {
            ring.push_back({ int(std::lround(p[0] * scale)), int(std::lround(p[1] * scale)) });
        }
        // Checked after scaling, since rounding to whole units can make close edges touch or
        // cross.
        ASSERT_TRUE(isSimple(ring));
        ASSERT_GT(area(ring), 0);
        rings.push_back(ring);
    }
    int pairs = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // Visits ordered pairs: (i, j) and (j, i) are separate cases.
        for (std::size_t j = 0; j < rings.size(); ++j) {
            if (i == j) {
                continue;
            }
            for (int turn = 0; turn < 2; ++turn) {
                // The no-fit region of j around i: i plus j reflected (turned by 180 degrees when turn = 1).
                IntRing reflected;
                for (const IntPoint& p : rings[j]) {
                    // Negating both coordinates is a half turn, which keeps the ring
                    // counter-clockwise. For turn = 1 the part's own half turn cancels the
                    // reflection, so its points are used as they are.
                    reflected.push_back(turn == 0 ? IntPoint { -p.x, -p.y } : p);
                }
                const auto ours = minkowskiSum(rings[i], reflected);
                ASSERT_FALSE(ours.empty()) << i << " " << j;
                double ourArea = 0;
                double perimeter = 0;
                for (const BoostPolygon<int>& p : ours) {
                    // The integer area is twice the signed area, hence the halving; the absolute
                    // value makes the result independent of orientation.
                    ourArea += std::abs(double(area(p.outer))) / 2;
                    for (const IntRing& h : p.holes) {
                        ourArea -= std::abs(double(area(h))) / 2;
                    }
                    for (std::size_t k = 0; k < p.outer.size(); ++k) {
                        const IntPoint& a = p.outer[k];
                        // The modulo brings in the closing edge from the last point to the first.
                        const IntPoint& b = p.outer[(k + 1) % p.outer.size()];
                        perimeter += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                    }
                }
                const auto theirs = CGAL::minkowski_sum_2(toCgal(rings[i]), toCgal(reflected));
                double theirArea = CGAL::to_double(theirs.outer_boundary().area());
                for (auto h = theirs.holes_begin(); h != theirs.holes_end(); ++h) {
                    theirArea -= std::abs(CGAL::to_double(h->area()));
                }
                // The allowance equals a strip one unit wide along the outer boundary. For a
                // square of side 100 the areas may differ by 400 in 10000.
                EXPECT_NEAR(ourArea, theirArea, perimeter) << i << " " << j << " " << turn;
                ++pairs;
            }
        }
    }
    // Shows that no pair was passed over: three parts give 3 * 2 * 2 = 12 comparisons.
    EXPECT_EQ(pairs, int(rings.size() * (rings.size() - 1) * 2));
}
