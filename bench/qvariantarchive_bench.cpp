// Costs of the QVariant value archives on table-like data: rows of ten members
// written into one tree, read back, and both in turn. A deep copy anywhere on
// the way (a list copied per element, a map per member) makes the cost grow
// faster than the row count, so the count is varied.

#include <nkcore/nkenum/nkenum.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

enum class Kind : std::int32_t { sheet, tube, profile };
inline constexpr nkenum::Entry<Kind> kindNames[]
    = { { Kind::sheet, "sheet" }, { Kind::tube, "tube" }, { Kind::profile, "profile" } };
constexpr std::span<const nkenum::Entry<Kind>> enumEntries(Kind)
{
    return kindNames;
}

// Shaped like a user-table row: identifiers, texts, numbers, an optional, an enum.
struct Row {
    std::string identifier;
    QString material;
    Kind kind = Kind::sheet;
    double thickness = 0.0;
    double dimX = 0.0;
    double dimY = 0.0;
    std::int32_t priority = 0;
    std::uint32_t stock = 0;
    bool active = false;
    std::optional<double> price;

    template <class Archive> void serialize(Archive& ar, std::uint32_t)
    {
        ar(cereal::make_nvp("identifier", identifier), cereal::make_nvp("material", material),
            cereal::make_nvp("kind", kind), cereal::make_nvp("thickness", thickness), cereal::make_nvp("dimX", dimX),
            cereal::make_nvp("dimY", dimY), cereal::make_nvp("priority", priority), cereal::make_nvp("stock", stock),
            cereal::make_nvp("active", active), cereal::make_nvp("price", price));
    }
};

using Out = nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive>;
using InPlainTrue = nkqtbase::PlainTrue<nkqtbase::QVariantInputArchive>;
using InPlain = nkqtbase::Plain<nkqtbase::QVariantInputArchive>;

std::vector<Row> makeRows(std::int64_t count)
{
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        Row row;
        row.identifier = "sheet-" + std::to_string(i);
        row.material = QStringLiteral("1.4301");
        row.kind = static_cast<Kind>(i % 3);
        row.thickness = 0.5 + static_cast<double>(i % 20) * 0.5;
        row.dimX = 3000.0;
        row.dimY = 1500.0;
        row.priority = static_cast<std::int32_t>(i % 7);
        row.stock = static_cast<std::uint32_t>(i);
        row.active = (i % 2) == 0;
        if (i % 4 != 0) {
            row.price = 12.5 + static_cast<double>(i % 100);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant write(const std::vector<Row>& rows)
{
    QVariant tree;
    {
        Out archive(tree);
        archive(rows);
    }
    return tree;
}

template <class In> std::vector<Row> read(const QVariant& tree)
{
    std::vector<Row> rows;
    In archive(tree);
    archive(rows);
    return rows;
}

void BM_Write(benchmark::State& state)
{
    const auto rows = makeRows(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(write(rows));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

template <class In> void BM_Read(benchmark::State& state)
{
    const auto tree = write(makeRows(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(read<In>(tree));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// Rows to a tree and back, as a user table makes its way to JSON text and back.
void BM_RoundTrip(benchmark::State& state)
{
    const auto rows = makeRows(state.range(0));
    for (auto _ : state) {
        const auto back = read<InPlainTrue>(write(rows));
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

constexpr std::int64_t few = 10'000;
constexpr std::int64_t usual = 50'000;
constexpr std::int64_t many = 100'000;

BENCHMARK(BM_Write)->Arg(few)->Arg(usual)->Arg(many)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Read<InPlainTrue>)
    ->Arg(few)
    ->Arg(usual)
    ->Arg(many)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Read<InPlain>)->Arg(few)->Arg(usual)->Arg(many)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RoundTrip)->Arg(few)->Arg(usual)->Arg(many)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

CEREAL_CLASS_VERSION(Row, 3);
