// Integer geometry of the nesting: Minkowski sums of non-convex rings, the
// repair of a large self-crossing ring, and the no-fit regions of all part
// pairs of the ESICUP "shirts" instance.
#include <kelo/testing/esicupfixture.h>
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/ringrepair.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using nkgeo::d2::IntPoint;
using nkgeo::d2::IntPolygonizedRing;
using nkgeo::d2::IntRing;

// A star-shaped ring of n vertices with alternating radii: non-convex.
IntRing star(int n, int outer, int inner, double phase)
{
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n + phase;
        const int r = i % 2 == 0 ? outer : inner;
        ring.push_back({ int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a))) });
    }
    return ring;
}

// A smooth ring with `lobes` bulges: non-convex like a polygonized part outline.
IntRing lobed(int n, int radius, int lobes, double phase)
{
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n + phase;
        const double r = radius * (1 + 0.3 * std::sin(lobes * a));
        ring.push_back({ int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a))) });
    }
    return ring;
}

IntRing reflected(IntRing ring)
{
    for (IntPoint& p : ring) {
        p = { -p.x, -p.y };
    }
    return ring;
}

void minkowskiSumNonConvex300(benchmark::State& state)
{
    const IntRing a = lobed(300, 9000, 5, 0.0);
    const IntRing b = reflected(lobed(300, 3000, 3, 0.2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::minkowskiSum(a, b));
    }
}
BENCHMARK(minkowskiSumNonConvex300)->Unit(benchmark::kMillisecond);

// The worst kind: every other vertex a spike, so that the convolution's segments cross everywhere.
void minkowskiSumSpikyStars(benchmark::State& state)
{
    const int n = int(state.range(0));
    const IntRing a = star(n, 11000, 7000, 0.0);
    const IntRing b = reflected(star(n, 4000, 2500, 0.013));
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::minkowskiSum(a, b));
    }
}
BENCHMARK(minkowskiSumSpikyStars)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// A 10,000-point serrated ring whose teeth cross their neighbours at a few places.
IntRing serrated(int n, int crossings)
{
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const int r = 20000 + (i % 2 == 0 ? 0 : 40);
        ring.push_back({ int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a))) });
    }
    for (int c = 0; c < crossings; ++c) {
        // Swap two points two apart: the ring crosses itself there.
        const int k = (c * n) / crossings + 1;
        std::swap(ring[k], ring[k + 2]);
    }
    return ring;
}

void makeSimple10000(benchmark::State& state)
{
    const IntPolygonizedRing ring { serrated(10000, int(state.range(0))), {} };
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::makeSimple(ring));
    }
}
BENCHMARK(makeSimple10000)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void noFitShirts(benchmark::State& state)
{
    const auto instance = kelo::testing::readEsicupFixture("shirts");
    if (!instance) {
        state.SkipWithError("fixture nesting/shirts.json not found");
        return;
    }
    const double scale = nkgeo::d2::nestingScaleRange / instance->largestExtent;
    std::vector<IntRing> rings;
    for (const auto& item : instance->items) {
        IntRing ring;
        for (const auto& p : item.shape) {
            ring.push_back({ int(std::lround(p[0] * scale)), int(std::lround(p[1] * scale)) });
        }
        rings.push_back(ring);
    }
    std::size_t pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            for (std::size_t j = 0; j < rings.size(); ++j) {
                if (i == j) {
                    continue;
                }
                for (int turn = 0; turn < 2; ++turn) {
                    IntRing other;
                    for (const IntPoint& p : rings[j]) {
                        other.push_back(turn == 0 ? IntPoint { -p.x, -p.y } : p);
                    }
                    benchmark::DoNotOptimize(nkgeo::d2::minkowskiSum(rings[i], other));
                    ++pairs;
                }
            }
        }
    }
    state.counters["pairs"] = double(pairs);
    state.counters["perPair"] = benchmark::Counter(
        double(pairs) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(noFitShirts)->Unit(benchmark::kMillisecond);

} // namespace
