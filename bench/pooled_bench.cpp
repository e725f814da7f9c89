// Costs of the nesting engine's worker pool: the fixed price of one batch, and
// how a CPU-bound job scales with the number of workers.

#include <nkcore/nkstd/pooled/hardwareconcurrency.h>
#include <nkcore/nkstd/pooled/pool.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

struct Trivial {
    int operator()(const int x) const { return x + 1; }
};

// Per-batch overhead: 64 trivial items on 8 threads; one iteration is one batch.
void BM_BatchOverhead(benchmark::State& state)
{
    nkstd::pooled::Pool<int, int, Trivial> pool(8, Trivial {});
    std::vector<int> inputs(64);
    std::iota(inputs.begin(), inputs.end(), 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.run(inputs));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(BM_BatchOverhead)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// About half a millisecond of arithmetic per item that the compiler cannot fold away.
struct CpuBound {
    std::uint64_t operator()(const std::uint64_t seed) const
    {
        std::uint64_t x = seed | 1;
        for (int i = 0; i < 200000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
        }
        return x;
    }
};

// Speed-up against the single-worker row: 256 items per batch.
void BM_CpuBound(benchmark::State& state)
{
    nkstd::pooled::Pool<std::uint64_t, std::uint64_t, CpuBound> pool(
        static_cast<std::size_t>(state.range(0)), CpuBound {});
    std::vector<std::uint64_t> inputs(256);
    std::iota(inputs.begin(), inputs.end(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.run(inputs));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(BM_CpuBound)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<std::int64_t>(nkstd::pooled::hardwareConcurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
