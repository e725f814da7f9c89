// Costs of the table forms: a bend-deduction table of 4 MiB written to bytes
// and read back (the size a stored table may reach), next to a plain copy of
// the same bytes, the yardstick of the codec; and the JSON document of tables
// of growing size, which must grow linearly.

#include "nodetiming.h"

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/serializedtables.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablejson.h>

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <variant>
#include <vector>

namespace {

using namespace kelo::rowapi;

// Rows shaped like the default bend deductions: three identifiers and four
// numbers, about 90 bytes each in binary form.
Rows<Type::bendDeduction> bendDeductions(std::int64_t count)
{
    Rows<Type::bendDeduction> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        // Each number cycles with its own period: row 20 gets 2.5, 20.33, 12.3 and -0.477, and the
        // combination repeats only after 13,860 rows. BM_NodeTableToJson builds its rows from the
        // same formulas, so the two must change together.
        rows.push_back({ "1.0038", "Trumpf_OWR0.5", "Trumpf_EVG04W30", 0.5 + static_cast<double>(i % 18),
            static_cast<double>(i % 180) + 0.33, 6.3 + static_cast<double>(i % 7),
            -0.053 * static_cast<double>(i % 11) });
    }
    return rows;
}

// The row count whose table fills 4 MiB.
AnyTables fourMebibyteTable()
{
    // Measuring one row and two rows separates the size of a row from the fixed part around it.
    // This relies on rows of equal size, which is why they all hold the same identifiers.
    const auto oneRow = kelo::serializeTables({ AnyTable(std::in_place_index<26>, bendDeductions(1)) }).size();
    const auto twoRows = kelo::serializeTables({ AnyTable(std::in_place_index<26>, bendDeductions(2)) }).size();
    const auto rowBytes = twoRows - oneRow;
    // The added 1 is the row already contained in oneRow. With a fixed part of 20 and rows of 90
    // bytes, oneRow is 110, the division gives 46,602 and the count is 46,603: 4,194,290 bytes,
    // the largest table that stays within 4,194,304.
    const auto count = (4 * 1024 * 1024 - oneRow) / rowBytes + 1;
    return { AnyTable(std::in_place_index<26>, bendDeductions(count)) };
}

const Rows<Type::bendDeduction>& fourMebibyteRows()
{
    // Built on the first call and then shared, so the cost falls once, into a benchmark's setup
    // before its loop. std::get yields a reference into a temporary; auto makes a copy, which
    // outlives it.
    static const auto rows = std::get<26>(fourMebibyteTable().front());
    return rows;
}

// The yardstick: copying the bytes of the 4 MiB table blob.
void BM_MemcpyFourMebibyteBlob(benchmark::State& state)
{
    const QByteArray blob = kelo::tableToBlob<Type::bendDeduction>(fourMebibyteRows());
    // Allocated and zeroed before the loop, so that the loop times copying alone.
    std::vector<char> target(static_cast<std::size_t>(blob.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), blob.constData(), target.size());
        // Exposing the pointer and clobbering memory keep the compiler from dropping a copy whose
        // bytes nobody reads.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * blob.size());
}
BENCHMARK(BM_MemcpyFourMebibyteBlob)->Unit(benchmark::kMillisecond);

void BM_TableBlobEncodeFourMebibytes(benchmark::State& state)
{
    const auto& rows = fourMebibyteRows();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // The blob is built and freed in every iteration, so its allocation is part of the time.
        // Its size is noted for the byte rate, as the blob does not outlive the iteration.
        const QByteArray blob = kelo::tableToBlob<Type::bendDeduction>(rows);
        bytes = blob.size();
        benchmark::DoNotOptimize(blob.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_TableBlobEncodeFourMebibytes)->Unit(benchmark::kMillisecond);

void BM_TableBlobDecodeFourMebibytes(benchmark::State& state)
{
    const QByteArray blob = kelo::tableToBlob<Type::bendDeduction>(fourMebibyteRows());
    for (auto _ : state) {
        auto rows = kelo::tableFromBlob<Type::bendDeduction>(blob);
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * blob.size());
}
BENCHMARK(BM_TableBlobDecodeFourMebibytes)->Unit(benchmark::kMillisecond);

// Goes through serializeTables, which takes a list of tables, here of one; the blob benchmarks
// above write the same rows with tableToBlob.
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
    // The row count is the N against which the library fits the times: at linear cost, each
    // doubling from 2,500 to 10,000 rows doubles the time.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TableToJson)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The yardstick: node writing the same rows as the same indented document
// (JSON.stringify with four blanks), the median of 30 runs.
void BM_NodeTableToJson(benchmark::State& state)
{
    // The keys stand in alphabetical order, and the first row alone carries serialization_version.
    // The first 5 of 35 runs are dropped; of the 30 sorted times, index 30 >> 1 = 15 is printed,
    // the upper of the two middle values. Nanoseconds are divided by 1e9 to give seconds.
    const std::string script = R"(
const rows = [];
for (let i = 0; i < )"
        + std::to_string(state.range(0)) + R"(; ++i) {
    const row = { bendAngle: (i % 180) + 0.33, innerRadius: 6.3 + (i % 7), lowerDieGroupId: "Trumpf_EVG04W30" };
    if (i === 0) {
        row.serialization_version = 1;
    }
    Object.assign(row, { sharpDeduction: -0.053 * (i % 11), sheetBendingMaterialId: "1.0038",
                         thickness: 0.5 + (i % 18), upperDieGroupId: "Trumpf_OWR0.5" });
    rows.push(row);
}
const times = [];
for (let run = 0; run < 35; ++run) {
    const start = process.hrtime.bigint();
    const text = JSON.stringify(rows, null, 4);
    const end = process.hrtime.bigint();
    if (text.length === 0) {
        throw new Error("empty");
    }
    if (run >= 5) {
        times.push(Number(end - start) / 1e9);
    }
}
times.sort((a, b) => a - b);
console.log(times[times.length >> 1]);
)";
    const std::optional<double> seconds = kelo::bench::nodeSeconds(script);
    for (auto _ : state) {
        if (!seconds) {
            state.SkipWithError("node did not run");
            break;
        }
        // The script's seconds are handed in as manual time. One iteration suffices, since the
        // value is already a median and would not change.
        state.SetIterationTime(*seconds);
    }
}
// The 10,000 rows equal the largest argument of BM_TableToJson, which makes the two times
// comparable.
BENCHMARK(BM_NodeTableToJson)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TableFromJson(benchmark::State& state)
{
    // The text comes from tableToJson before the loop, so only reading it back is timed.
    const auto text = kelo::tableToJson(AnyTable(std::in_place_index<26>, bendDeductions(state.range(0))));
    for (auto _ : state) {
        auto table = kelo::tableFromJson(Type::bendDeduction, text);
        benchmark::DoNotOptimize(table);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TableFromJson)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
