// Writing and reading a GEO file of one part with 10,000 elements on 10,000 points.
#include "geocirclepart.h"

#include <benchmark/benchmark.h>
#include <tngeo/geofileio.h>

#include <cmath>
#include <sstream>

namespace {

// The false argument keeps the point table at exactly `elements` entries, all arcs taking point 1
// as their centre; true would add a 10,001st point.
std::shared_ptr<TnGeo::TcGeoFile> bigPart(int elements)
{
    auto file = std::make_shared<TnGeo::TcGeoFile>();
    file->setParts({ kelo::bench::geoCirclePart(elements, 100, false) });
    return file;
}

void BM_GeoWrite(benchmark::State& state)
{
    const auto file = bigPart(10000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        TnGeo::writeGeoFile(*file, out, false);
        // Each pass writes to a new stream, so this is the size of one file, not a running sum.
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GeoWrite)->Unit(benchmark::kMillisecond);

void BM_GeoRead(benchmark::State& state)
{
    std::ostringstream out;
    // Written once before the loop, so the timed passes only wrap and parse the same text.
    TnGeo::writeGeoFile(*bigPart(10000), out, false);
    const std::string text = out.str();
    for (auto _ : state) {
        std::istringstream in(text);
        benchmark::DoNotOptimize(TnGeo::readGeoFile(in));
    }
    // Total bytes over all passes, from which the library reports a read rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GeoRead)->Unit(benchmark::kMillisecond);

} // namespace
