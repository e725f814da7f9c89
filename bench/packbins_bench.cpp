// 500 random boxes into pallets of 1200 x 800 x 1600 mm with a weight limit,
// with the packer's time limit of 100 ms that the driver passes; and the largest
// instance the packer takes, whose wall time has to stay near that limit.
#include <benchmark/benchmark.h>
#include <nkpack/packbins.h>

#include <random>
#include <vector>

namespace {

void fiveHundredBoxesIntoPallets(benchmark::State& state)
{
    std::mt19937 random(500);
    std::uniform_int_distribution<int> side(50, 600);
    std::uniform_int_distribution<int> weight(1, 40);
    std::vector<kelo::cam::nest3::PackItem> items;
    for (int i = 0; i < 500; ++i) {
        items.push_back({ 0, 0, 0, side(random), side(random), side(random), weight(random) });
    }
    nkgeo::Box<int, 3> pallet;
    pallet.lower.entries = { 0, 0, 0 };
    pallet.upper.entries = { 1200, 800, 1600 };
    std::size_t bins = 0;
    for (auto _ : state) {
        bins = kelo::cam::nest3::packBins(pallet, items, 1000, 100).size();
        benchmark::DoNotOptimize(bins);
    }
    state.counters["bins"] = static_cast<double>(bins);
}
BENCHMARK(fiveHundredBoxesIntoPallets)->Unit(benchmark::kMillisecond);

// Random small boxes (many layers) and equal ones (one long layer search): 9999,
// the most the packer takes, and 1024, the most the driver passes and the most
// the exact search takes; all under 100 ms.
void largeInstances(benchmark::State& state)
{
    std::mt19937 random(9999);
    std::uniform_int_distribution<int> side(20, 300);
    std::vector<kelo::cam::nest3::PackItem> items;
    for (std::int64_t i = 0; i < state.range(1); ++i) {
        if (state.range(0) == 0) {
            items.push_back({ 0, 0, 0, side(random), side(random), side(random), 1 });
        } else {
            items.push_back({ 0, 0, 0, 97, 89, 83, 1 });
        }
    }
    nkgeo::Box<int, 3> pallet;
    pallet.lower.entries = { 0, 0, 0 };
    pallet.upper.entries = { 1200, 800, 1600 };
    std::size_t bins = 0;
    for (auto _ : state) {
        bins = kelo::cam::nest3::packBins(pallet, items, 0, 100).size();
        benchmark::DoNotOptimize(bins);
    }
    state.counters["bins"] = static_cast<double>(bins);
}
BENCHMARK(largeInstances)
    ->Args({ 0, 9999 })
    ->Args({ 1, 9999 })
    ->Args({ 0, 1024 })
    ->Args({ 1, 1024 })
    ->Unit(benchmark::kMillisecond);

} // namespace
