// Laser contours: the kerf offset of a closed contour built from segment
// buffers, their union and the loop walk.
#include <nkgeo/d2/chainoffset.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

// A closed serrated ring of n lines (convex and concave corners alike), scaled to the given length.
Path serratedRing(int n, double length)
{
    std::vector<Point2d> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = i % 2 == 0 ? 480.0 : 470.0;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    double total = 0;
    for (int i = 0; i < n; ++i) {
        total += nkgeo::distance(points[i], points[(i + 1) % n]);
    }
    const double f = length / total;
    Path ring;
    for (int i = 0; i < n; ++i) {
        ring.push_back(Segment(Point2d(f * points[i].x(), f * points[i].y()),
            Point2d(f * points[(i + 1) % n].x(), f * points[(i + 1) % n].y())));
    }
    return ring;
}

void BM_ChainOffsetClosed400Segments3m(benchmark::State& state)
{
    const Path ring = serratedRing(400, 3000.0);
    const double kerf = static_cast<double>(state.range(0)) / 10.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::offsetPath(ring, kerf));
    }
}
BENCHMARK(BM_ChainOffsetClosed400Segments3m)->Arg(2)->Arg(-2)->Unit(benchmark::kMillisecond);

} // namespace
