// Writing and reading a GEO file of one part with 10,000 elements on 10,000 points.
#include <benchmark/benchmark.h>
#include <tngeo/geofileio.h>

#include <cmath>
#include <sstream>

namespace {

std::shared_ptr<TnGeo::TcGeoFile> bigPart(int elements)
{
    auto part = std::make_shared<TnGeo::TcPart>();
    TnGeo::PointTable points;
    for (int i = 0; i < elements; ++i) {
        const double angle = 2 * M_PI * i / elements;
        points[i + 1] = TnGeo::TcPoint { 100 * std::cos(angle), 100 * std::sin(angle), 0 };
    }
    TnGeo::ElementList list;
    for (int i = 0; i < elements; ++i) {
        if (i % 2 == 0) {
            auto line = std::make_shared<TnGeo::TcLineSegment>();
            line->setStartPoint(i + 1);
            line->setEndPoint((i + 1) % elements + 1);
            list.push_back(line);
        } else {
            auto arc = std::make_shared<TnGeo::TcArcSegment>();
            arc->setCenterPoint(1);
            arc->setStartPoint(i + 1);
            arc->setEndPoint((i + 1) % elements + 1);
            arc->setDirection(1);
            list.push_back(arc);
        }
    }
    part->setPoints(std::move(points));
    part->setElements(std::move(list));
    auto file = std::make_shared<TnGeo::TcGeoFile>();
    file->setParts({ part });
    return file;
}

void BM_GeoWrite(benchmark::State& state)
{
    const auto file = bigPart(10000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        TnGeo::writeGeoFile(*file, out, false);
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GeoWrite)->Unit(benchmark::kMillisecond);

void BM_GeoRead(benchmark::State& state)
{
    std::ostringstream out;
    TnGeo::writeGeoFile(*bigPart(10000), out, false);
    const std::string text = out.str();
    for (auto _ : state) {
        std::istringstream in(text);
        benchmark::DoNotOptimize(TnGeo::readGeoFile(in));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GeoRead)->Unit(benchmark::kMillisecond);

} // namespace
