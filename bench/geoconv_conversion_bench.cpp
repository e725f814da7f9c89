// GEO drawings to layered drawings and back: a part of 100,000 points and 100,000 LIN and ARC
// elements read and converted, written back, and a scene of the same size created as GEO text.
#include "geocirclepart.h"

#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/geo/geoimport.h>

#include <benchmark/benchmark.h>
#include <tngeo/part.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int elementCount = 100000;

// A closed polygon of lines and arcs on a circle of radius 1000; arcs bulge about the origin.
std::shared_ptr<nkgeo::d2::GeoLocal> bigDrawing()
{
    auto part = kelo::bench::geoCirclePart(elementCount, 1000, true);
    part->setMatrix({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 });
    auto file = std::make_shared<TnGeo::TcGeoFile>();
    file->setParts({ part });
    return std::make_shared<nkgeo::d2::GeoLocal>(nkgeo::d2::GeoLocal { file });
}

void BM_GeoReadToLayered(benchmark::State& state)
{
    const std::string text = nkgeo::d2::writeGeo(bigDrawing());
    std::size_t paths = 0;
    for (auto _ : state) {
        auto geo = nkgeo::d2::readGeo(text);
        auto layered = nkgeo::d2::geoToLayered(*geo);
        paths = layered->layeredPaths.size();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_GeoReadToLayered)->Unit(benchmark::kMillisecond);

void BM_GeoWriteBack(benchmark::State& state)
{
    const auto geo = *nkgeo::d2::readGeo(nkgeo::d2::writeGeo(bigDrawing()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::writeGeo(geo).size());
    }
}
BENCHMARK(BM_GeoWriteBack)->Unit(benchmark::kMillisecond);

void BM_GeoCreateFromScene(benchmark::State& state)
{
    nkgeo::d2::Path outline;
    for (int i = 0; i < elementCount; ++i) {
        const double a0 = 2 * std::numbers::pi * i / elementCount;
        const double a1 = 2 * std::numbers::pi * (i + 1) / elementCount;
        outline.emplace_back(nkgeo::Point2d { 1000 * std::cos(a0), 1000 * std::sin(a0) },
            nkgeo::Point2d { 1000 * std::cos(a1), 1000 * std::sin(a1) });
    }
    nkgeo::d2::Scene scene;
    scene.add(nkgeo::d2::Polygon(outline), {}, {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::createGeoText(scene).size());
    }
}
BENCHMARK(BM_GeoCreateFromScene)->Unit(benchmark::kMillisecond);

} // namespace
