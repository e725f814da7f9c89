// The integer geometry runs on the nesting's pool: many threads on shared const inputs.
#include <nkgeo/nest/integerpolygon.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/offsetter.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::d2;

// Computes one integer ring and its grown outline on the main thread, then has fifteen threads
// repeat the same conversion and offset three times each from the shared const part. Each round
// must reproduce the reference exactly and get a non-empty Minkowski sum; failures go into one
// atomic counter, read after the joins.
TEST(NestConcurrency, SharedInputsOnFifteenThreads)
{
    std::vector<Point2d> points;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * M_PI * i / 40;
        // The radius stays between 35 and 65, so the part is at most 130 wide, the divisor used
        // for the scale below.
        const double r = 50 * (1 + 0.3 * std::sin(3 * a));
        points.push_back({ r * std::cos(a), r * std::sin(a) });
    }
    const Polygon part = polygonFromPoints(points, 1.0);
    const double scale = nestingScaleRange / 130;
    IntPolygonizedRing reference = toIntegerPolygon(part, 0.1, scale, false);
    ASSERT_FALSE(reference.ring.empty());
    BoostPolygon<int> referencePolygon;
    referencePolygon.outer = reference.ring;
    const BoostPolygon<int> grownReference = IntPolygonOffsetter {}.offset(referencePolygon, 200);
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 15; ++t) {
        // The lambda works on the test's locals by reference, so they must outlive the joins.
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                const IntPolygonizedRing ring = toIntegerPolygon(part, 0.1, scale, false);
                BoostPolygon<int> p;
                p.outer = ring.ring;
                const BoostPolygon<int> grown = IntPolygonOffsetter {}.offset(p, 200);
                IntRing reflected;
                for (const IntPoint& q : ring.ring) {
                    // Negating both coordinates is a half-turn, so the winding is kept.
                    reflected.push_back({ -q.x, -q.y });
                }
                const auto sum = minkowskiSum(ring.ring, reflected);
                if (!(ring.ring == reference.ring) || !(grown.outer == grownReference.outer) || sum.empty()) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}
