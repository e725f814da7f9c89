// Cutting time of one part with 1,000 contours (a plate with 999 round and
// square holes), and of one long chain of segments.
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segment.h>

#include <benchmark/benchmark.h>
#include <nkcam/cuttingtime.h>

#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

// Times nkcam's cutting time functions on geometry that is built before the timing loop, so only
// the computation is measured. The plate's contours go one at a time through computeContourTime
// and are summed, while the chain goes to computeSegmentsTime in a single call. Both use the same
// axis limits.
std::vector<Polygon> plateWithHoles(std::size_t contours)
{
    std::vector<Polygon> part;
    part.push_back(nkgeo::d2::createRectangle(Point2d { 0.0, 0.0 }, Point2d { 3000.0, 1500.0 }));
    // Starts at 1 because the outer rectangle is already contour 0, so 1000 gives 999 holes.
    for (std::size_t i = 1; i < contours; ++i) {
        const double x = 20.0 + 40.0 * static_cast<double>(i % 70);
        // Rows of 70 holes, 40 apart: i = 999 lands in column 19, row 14, at (780, 580).
        const double y = 20.0 + 40.0 * static_cast<double>(i / 70);
        if (i % 2 == 0) {
            // Start and end coincide, so this one arc is a full circle of radius 8.
            part.emplace_back(Polygon(
                { Segment(Point2d { x + 8.0, y }, Point2d { x + 8.0, y }, Point2d { x, y }, Segment::Type::arcCw) }));
        } else {
            part.push_back(nkgeo::d2::createRectangle(Point2d { x - 8.0, y - 8.0 }, Point2d { x + 8.0, y + 8.0 }));
        }
    }
    return part;
}

void partWithThousandContours(benchmark::State& state)
{
    const std::vector<Polygon> part = plateWithHoles(1000);
    const nkcam::AxisLimits limits { 100, 100, 10000, 10000 };
    for (auto _ : state) {
        double total = 0.0;
        for (const Polygon& contour : part) {
            total += nkcam::computeContourTime(contour, 100, 10000, limits);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(partWithThousandContours)->Unit(benchmark::kMicrosecond);

void millionSegments(benchmark::State& state)
{
    std::vector<Segment> chain;
    chain.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        const double x = static_cast<double>(i);
        // A zigzag whose segments join end to end: (0,0) to (1,1), then (1,1) to (2,0).
        chain.emplace_back(Point2d { x, (i % 2) * 1.0 }, Point2d { x + 1.0, ((i + 1) % 2) * 1.0 });
    }
    const nkcam::AxisLimits limits { 100, 100, 10000, 10000 };
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkcam::computeSegmentsTime(chain, 100, 10000, limits));
    }
}
BENCHMARK(millionSegments)->Unit(benchmark::kMillisecond);

} // namespace
