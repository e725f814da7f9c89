// Plane geometry: polygon derived values and relations, regions from loose
// segments, and the object order of large scenes.
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/polygonrelation.h>
#include <nkgeo/d2/scene.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Scene;
using nkgeo::d2::Segment;

// A sheet of width w and height w / 2 with n round holes of radius 4.8 on a grid.
struct Sheet {
    Polygon outline;
    std::vector<Polygon> holes;
};

// The outline runs counter-clockwise with y up and each hole is one clockwise arc, so holes turn
// against the outline.
Sheet sheet(double w, int n)
{
    const double h = w / 2;
    Sheet s;
    s.outline = Polygon(Path { Segment({ 0, 0 }, { w, 0 }), Segment({ w, 0 }, { w, h }), Segment({ w, h }, { 0, h }),
        Segment({ 0, h }, { 0, 0 }) });
    // Twice as many columns as rows suits the 2:1 sheet. For n = 200, sqrt(400) gives 20 columns
    // and (200 + 19) / 20 gives 10 rows; for n = 50 it is 10 by 5. The row division rounds up so
    // that a partly filled last row still counts.
    const int columns = static_cast<int>(std::ceil(std::sqrt(2.0 * n)));
    const int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        // Dividing by columns + 1 leaves a full pitch free at both edges. With w = 3000 and 20
        // columns the centres lie about 143 apart, far more than the hole diameter of 9.6, so
        // holes touch neither each other nor the outline.
        const double cx = w * (i % columns + 1) / (columns + 1);
        const double cy = h * (i / columns + 1) / (rows + 1);
        // Start and end are the same point, which makes the single arc a full circle around the
        // third point.
        s.holes.emplace_back(Path { Segment({ cx + 4.8, cy }, { cx + 4.8, cy }, { cx, cy }, Segment::Type::arcCw) });
    }
    return s;
}

// One benchmark times these calls; the other makes them beforehand so that its loop measures the
// predicates alone.
void derivedValues(const Polygon& p)
{
    benchmark::DoNotOptimize(p.boundarySamples());
    benchmark::DoNotOptimize(p.sparseSamples());
    benchmark::DoNotOptimize(p.polyline());
    benchmark::DoNotOptimize(p.boundingBox());
    benchmark::DoNotOptimize(p.centroid());
    benchmark::DoNotOptimize(p.isCircle());
    benchmark::DoNotOptimize(p.signedArea());
}

// All seven derived values of the outline and every hole, from fresh copies.
void BM_PolygonDerivedValues(benchmark::State& state)
{
    const int holes = static_cast<int>(state.range(0));
    // The width grows with the square root of the count, so the area per hole stays the same: 200
    // holes get 3000 by 1500, 50 holes get 1500 by 750, both 22500 per hole.
    const Sheet source = sheet(3000.0 * std::sqrt(holes / 200.0), holes);
    std::size_t samples = 0;
    for (auto _ : state) {
        // The copy is made off the clock. Nothing asks source itself for a derived value; doing so
        // could hand the copies finished results.
        state.PauseTiming();
        Sheet s = source;
        state.ResumeTiming();
        derivedValues(s.outline);
        for (const auto& hole : s.holes) {
            derivedValues(hole);
        }
        // Assigned afresh in each iteration, so the counter gives the samples of one sheet, not a
        // sum over iterations.
        samples = s.outline.boundarySamples().points.size();
        for (const auto& hole : s.holes) {
            samples += hole.boundarySamples().points.size();
        }
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_PolygonDerivedValues)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// isInside of every hole in the outline, then relation over all hole pairs (derived values ready).
void BM_PolygonContainmentAndRelations(benchmark::State& state)
{
    const int holes = static_cast<int>(state.range(0));
    const Sheet s = sheet(3000.0 * std::sqrt(holes / 200.0), holes);
    derivedValues(s.outline);
    for (const auto& hole : s.holes) {
        derivedValues(hole);
    }
    for (auto _ : state) {
        int inside = 0;
        int related = 0;
        for (const auto& hole : s.holes) {
            inside += nkgeo::d2::isInside(hole, s.outline, false, 1e-4);
        }
        // Starting j at i + 1 takes each unordered pair once: 1225 pairs for 50 holes, 19900 for
        // 200.
        for (std::size_t i = 0; i < s.holes.size(); ++i) {
            for (std::size_t j = i + 1; j < s.holes.size(); ++j) {
                related += nkgeo::d2::relation(s.holes[i], s.holes[j], 1e-4).bits != 0;
            }
        }
        benchmark::DoNotOptimize(inside);
        benchmark::DoNotOptimize(related);
    }
}
BENCHMARK(BM_PolygonContainmentAndRelations)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// An outline of 200 lines and n holes of 12 lines each, shuffled.
std::vector<Segment> looseSegments(int holes)
{
    std::vector<Segment> segments;
    const double w = 3000.0 * std::sqrt(holes / 400.0);
    const double h = w / 2;
    const Point2d corners[] = { { 0, 0 }, { w, 0 }, { w, h }, { 0, h } };
    for (int side = 0; side < 4; ++side) {
        const Point2d a = corners[side];
        const Point2d b = corners[(side + 1) % 4];
        for (int k = 0; k < 50; ++k) {
            const auto at = [&](int i) { return a + (b - a) * (i / 50.0); };
            // Neighbouring pieces compute their shared point with the same expression, and the
            // last piece ends on the corner itself, so ends meet exactly without rounding gaps.
            segments.emplace_back(at(k), k + 1 == 50 ? b : at(k + 1));
        }
    }
    const int columns = static_cast<int>(std::ceil(std::sqrt(2.0 * holes)));
    const int rows = (holes + columns - 1) / columns;
    for (int i = 0; i < holes; ++i) {
        const Point2d c(w * (i % columns + 1) / (columns + 1), h * (i / columns + 1) / (rows + 1));
        std::vector<Point2d> ring;
        for (int k = 0; k < 12; ++k) {
            const double a = 2 * std::numbers::pi * k / 12;
            ring.emplace_back(c.x() + 5 * std::cos(a), c.y() + 5 * std::sin(a));
        }
        for (int k = 0; k < 12; ++k) {
            // The index wraps to ring[0], so the closing line reuses the first point instead of
            // one computed at a full turn.
            segments.emplace_back(ring[k], ring[(k + 1) % 12]);
        }
    }
    // A fixed seed keeps the shuffled order the same from run to run, so timings stay comparable.
    std::mt19937 random(7);
    std::shuffle(segments.begin(), segments.end(), random);
    return segments;
}

void BM_BuildInnerOuterPolygons(benchmark::State& state)
{
    const auto segments = looseSegments(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto region = nkgeo::d2::buildInnerOuterPolygons(segments, 1e-4, nullptr);
        // The null test must come first, as the count is read through region. A correct result has
        // one inner polygon per generated hole.
        if (!region || region->innerPolygons.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("no region");
        }
        benchmark::DoNotOptimize(region);
    }
    // 200 outline lines plus 12 per hole: 1400 for 100 holes, 5000 for 400.
    state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_BuildInnerOuterPolygons)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_SceneVisitObjects(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    std::mt19937 random(11);
    // Both bounds are inclusive, so there are ten z values and large groups of objects tie, about
    // 10000 per value at a count of 100000.
    std::uniform_int_distribution<int> z(0, 9);
    for (int i = 0; i < count; ++i) {
        nkgeo::d2::scene::ObjectData data;
        data.zValue = z(random);
        const Point2d p(i, i);
        // Cycling through seven kinds interleaves them in insertion order and keeps their numbers
        // within one of each other.
        switch (i % 7) {
        case 0:
            scene.add(nkgeo::d2::Text { "t", p }, {}, data);
            break;
        case 1:
            scene.add(p, {}, data);
            break;
        case 2:
            scene.add(Segment(p, p + nkgeo::Vector2d(1, 0)), {}, data);
            break;
        case 3:
            scene.add(Path { Segment(p, p + nkgeo::Vector2d(1, 0)) }, {}, data);
            break;
        case 4:
            scene.add(Polygon(), {}, data);
            break;
        case 5:
            scene.add(nkgeo::d2::InnerOuterPolygon(), {}, data);
            break;
        default:
            scene.add(nkgeo::d2::Group(), {}, data);
            break;
        }
    }
    for (auto _ : state) {
        std::int64_t sum = 0;
        // The generic parameter lets one lambda accept whichever object type is visited. Summing
        // the ids gives every visit a used result, but the sum doesn't depend on the order and so
        // doesn't check it.
        scene.visitObjects([&](const auto& object) { sum += object.id; });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SceneVisitObjects)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
