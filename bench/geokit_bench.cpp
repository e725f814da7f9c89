// Areas and bodies on the geometry kit: the topology index against the kit's
// own index maps, and the area operations that bend deductions call in loops.
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/kit/primitives.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

// 1667 separate boxes: 10,002 faces.
kit::Body manyFaces()
{
    // Six faces a box: 1667 * 6 = 10,002. The boxes have edge 1 on a grid of pitch 2 with 41 to a
    // row, so neighbours keep a gap of 1 and share no face. The last, i = 1666, stands at (52,
    // 80).
    std::vector<kit::Body> boxes;
    for (int i = 0; i < 1667; ++i) {
        boxes.push_back(kit::makeBox(Point3d(2.0 * (i % 41), 2.0 * (i / 41), 0), 1, 1, 1));
    }
    return kit::makeCompound(boxes);
}

// One arc whose start and end are both the rightmost point makes the full circle, so the direction
// must be given by the segment type.
Polygon circle(double cx, double cy, double r, bool clockwise)
{
    const Point2d p(cx + r, cy);
    return Polygon(Path { Segment(p, p, Point2d(cx, cy), clockwise ? Segment::Type::arcCw : Segment::Type::arcCcw) });
}

// Counter-clockwise as long as x0 < x1 and y0 < y1; each segment starts where the one before
// ended.
Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return Polygon(Path { Segment(Point2d(x0, y0), Point2d(x1, y0)), Segment(Point2d(x1, y0), Point2d(x1, y1)),
        Segment(Point2d(x1, y1), Point2d(x0, y1)), Segment(Point2d(x0, y1), Point2d(x0, y0)) });
}

Area flange()
{
    // The outline runs counter-clockwise and the holes clockwise. Hole centres lie at x = 11, 33,
    // ... 209 in two rows, so with radius 4 all stay inside the 220 by 60 sheet.
    InnerOuterPolygon region { rectangle(0, 0, 220, 60), {} };
    for (int i = 0; i < 10; ++i) {
        region.innerPolygons.push_back(circle(11 + 22 * i, 15, 4, true));
        region.innerPolygons.push_back(circle(11 + 22 * i, 45, 4, true));
    }
    return createArea(region);
}

void topologyIndex(benchmark::State& state)
{
    const kit::Body body = manyFaces();
    for (auto _ : state) {
        // The index takes its body by move, so each pass hands over a copy and `body` stays usable
        // for the next; making the copy is not timed.
        state.PauseTiming();
        kit::Body copy(body);
        state.ResumeTiming();
        auto topology = std::make_unique<d3::BrepTopology>(std::move(copy));
        benchmark::DoNotOptimize(topology->faceCount);
        // Releasing the copied shape is not part of building the index.
        state.PauseTiming();
        topology.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(topologyIndex)->Unit(benchmark::kMillisecond);

void kitIndexMapsAlone(benchmark::State& state)
{
    const kit::Body body = manyFaces();
    for (auto _ : state) {
        // The baseline for topologyIndex, on the same 10,002 faces.
        benchmark::DoNotOptimize(kit::subShapeCount(body));
    }
}
BENCHMARK(kitIndexMapsAlone)->Unit(benchmark::kMillisecond);

void splitFlangeAtTenLines(benchmark::State& state)
{
    const Area area = flange();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            // Cuts run clear of the holes: x = 27 passes between the hole ending at 15 and the one
            // starting at 29. Each cut is made in the whole flange, not in what the last one left.
            const double x = 5.0 + 22.0 * i;
            auto parts = splitAtLine(area, Point2d(x, 0), Point2d(x, 1));
            benchmark::DoNotOptimize(parts.first.hasRegion());
        }
    }
}
BENCHMARK(splitFlangeAtTenLines)->Unit(benchmark::kMillisecond);

void unionOfHundredSquares(benchmark::State& state)
{
    for (auto _ : state) {
        Area total;
        for (int i = 0; i < 100; ++i) {
            // Unit squares at a pitch of 0.8 overlap their neighbours by 0.2, so the union grows
            // into one region 8.2 wide. Square 37 has its corner at (5.6, 2.4).
            const double x = 0.8 * (i % 10), y = 0.8 * (i / 10);
            total.booleanOperation(createArea(Box2d { Point2d(x, y), Point2d(x + 1, y + 1) }), 0, 1);
        }
        benchmark::DoNotOptimize(total.hasRegion());
    }
}
BENCHMARK(unionOfHundredSquares)->Unit(benchmark::kMillisecond);

void areaOfThousandEdgeFace(benchmark::State& state)
{
    Path path;
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        // The end angle of one edge is computed just as the start angle of the next, so inner
        // corners match exactly; the last corner meets the first to within rounding.
        const double a0 = 2 * std::numbers::pi * i / n, a1 = 2 * std::numbers::pi * (i + 1) / n;
        path.push_back(
            Segment(Point2d(10 * std::cos(a0), 10 * std::sin(a0)), Point2d(10 * std::cos(a1), 10 * std::sin(a1))));
    }
    const Area area = createArea(InnerOuterPolygon { Polygon(path), {} });
    for (auto _ : state) {
        // The face is built once outside the loop, so only the measuring is timed. The result is
        // close to 314.157, a little under the circle's 100 pi.
        benchmark::DoNotOptimize(area.area());
    }
}
BENCHMARK(areaOfThousandEdgeFace)->Unit(benchmark::kMillisecond);

} // namespace
