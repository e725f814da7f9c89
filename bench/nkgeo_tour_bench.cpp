// The closed tour of many points: its time, and its length against the plain
// nearest-neighbour tour (vsNN) and the shortest tour where that is known
// (vsShortest), on random holes, holes on a ring, grids, jittered grids,
// clusters and coincident pairs of 1,000 to 1,000,000 points. The random case
// at 1,000 points is the last that the reinsertion search orders; vs1000 of
// the random case gives each size's length per square root of points against
// it. The plain nearest-neighbour tour of the reference is quadratic: vsNN is
// given up to 200,000 points (some 20 s of set-up each), not for a million.
#include "tourpoints.h"

#include <nkgeo/d2/tour.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using tourpoints::PointSet;

// The most points asked for whose tour is compared with the plain
// nearest-neighbour tour (a grid may have a few more).
constexpr std::size_t largestCompared = 200000;

// A grid of about n points with an even number of rows, so that its shortest
// tour is known: no more than n up to the reinsertion search's limit, more above.
std::pair<int, int> gridShape(std::size_t n)
{
    int rows = static_cast<int>(std::sqrt(static_cast<double>(n)));
    rows -= rows % 2;
    const std::size_t columns = n <= 1000 ? n / rows : (n + rows - 1) / rows;
    return { rows, static_cast<int>(columns) };
}

const std::map<std::string, std::function<PointSet(std::size_t)>>& kinds()
{
    static const std::map<std::string, std::function<PointSet(std::size_t)>> all {
        { "random",
            [](std::size_t n) {
                return PointSet { "random", tourpoints::randomPoints(n, 1000.0, 7), 0.0 };
            } },
        { "ring", [](std::size_t n) { return tourpoints::ring(n); } },
        { "grid",
            [](std::size_t n) {
                const auto [rows, columns] = gridShape(n);
                return tourpoints::grid(rows, columns);
            } },
        { "jittered grid",
            [](std::size_t n) {
                const auto [rows, columns] = gridShape(n);
                return tourpoints::grid(rows, columns, 3.0, 9);
            } },
        { "clusters", [](std::size_t n) { return tourpoints::clusters(n, 5); } },
        { "coincident pairs", [](std::size_t n) { return tourpoints::coincidentPairs(n, 3); } },
    };
    return all;
}

// Random points per square root of their count and area, at 1,000 points.
double randomLengthAtThousand()
{
    static const double length = [] {
        const auto points = tourpoints::randomPoints(1000, 1000.0, 7);
        return nkgeo::d2::closedLength(points, nkgeo::d2::shortTour(points)) / std::sqrt(1000.0 * 1000.0 * 1000.0);
    }();
    return length;
}

void tour(benchmark::State& state, const std::string& kind, std::size_t n)
{
    const PointSet set = kinds().at(kind)(n);
    const double nearestNeighbour = n <= largestCompared ? tourpoints::nearestNeighbourLength(set.points) : 0.0;
    double length = 0.0;
    for (auto _ : state) {
        const auto order = nkgeo::d2::shortTour(set.points);
        length = nkgeo::d2::closedLength(set.points, order);
        benchmark::DoNotOptimize(length);
    }
    state.counters["points"] = static_cast<double>(set.points.size());
    if (nearestNeighbour > 0.0) {
        state.counters["vsNN"] = length / nearestNeighbour;
    }
    if (set.shortest > 0.0) {
        state.counters["vsShortest"] = length / set.shortest;
    }
    if (kind == "random") {
        state.counters["vs1000"]
            = length / std::sqrt(static_cast<double>(n) * 1000.0 * 1000.0) / randomLengthAtThousand();
    }
}

const bool registered = [] {
    for (const auto& [kind, make] : kinds()) {
        for (const std::size_t n : { 1000, 1001, 5000, 20000, 50000, 200000, 1000000 }) {
            benchmark::RegisterBenchmark(("BM_ShortTour/" + kind + "/" + std::to_string(n)).c_str(),
                [kind = kind, n](benchmark::State& state) { tour(state, kind, n); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(n <= 1001 ? 3 : 1);
        }
    }
    return true;
}();

} // namespace
