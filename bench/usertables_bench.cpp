// Costs of the table forms: a bend-deduction table of 4 MiB written to bytes
// and read back (the size a stored table may reach), and the JSON document of
// tables of growing size, which must grow linearly.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/serializedtables.h>
#include <kelo/base/data/usertables/tablejson.h>

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

namespace {

using namespace kelo::rowapi;

// Rows shaped like the default bend deductions: three identifiers and four
// numbers, about 90 bytes each in binary form.
Rows<Type::bendDeduction> bendDeductions(std::int64_t count)
{
    Rows<Type::bendDeduction> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        rows.push_back({ "1.0038", "Trumpf_OWR0.5", "Trumpf_EVG04W30", 0.5 + static_cast<double>(i % 18),
            static_cast<double>(i % 180) + 0.33, 6.3 + static_cast<double>(i % 7),
            -0.053 * static_cast<double>(i % 11) });
    }
    return rows;
}

// The row count whose table fills 4 MiB.
AnyTables fourMebibyteTable()
{
    const auto oneRow = kelo::serializeTables({ AnyTable(std::in_place_index<26>, bendDeductions(1)) }).size();
    const auto twoRows = kelo::serializeTables({ AnyTable(std::in_place_index<26>, bendDeductions(2)) }).size();
    const auto rowBytes = twoRows - oneRow;
    const auto count = (4 * 1024 * 1024 - oneRow) / rowBytes + 1;
    return { AnyTable(std::in_place_index<26>, bendDeductions(count)) };
}

void BM_EncodeFourMebibyteBendDeductions(benchmark::State& state)
{
    const auto tables = fourMebibyteTable();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto encoded = kelo::serializeTables(tables);
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EncodeFourMebibyteBendDeductions)->Unit(benchmark::kMillisecond);

void BM_DecodeFourMebibyteBendDeductions(benchmark::State& state)
{
    const auto encoded = kelo::serializeTables(fourMebibyteTable());
    for (auto _ : state) {
        auto decoded = kelo::deserializeTables(encoded);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = static_cast<double>(encoded.size());
    state.SetBytesProcessed(state.iterations() * encoded.size());
}
BENCHMARK(BM_DecodeFourMebibyteBendDeductions)->Unit(benchmark::kMillisecond);

void BM_TableToJson(benchmark::State& state)
{
    const AnyTable table(std::in_place_index<26>, bendDeductions(state.range(0)));
    for (auto _ : state) {
        auto text = kelo::tableToJson(table);
        benchmark::DoNotOptimize(text);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TableToJson)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_TableFromJson(benchmark::State& state)
{
    const auto text = kelo::tableToJson(AnyTable(std::in_place_index<26>, bendDeductions(state.range(0))));
    for (auto _ : state) {
        auto table = kelo::tableFromJson(Type::bendDeduction, text);
        benchmark::DoNotOptimize(table);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TableFromJson)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
