// util.parseCsv on 10 MB of CSV: the reader on its own, and the script method
// with the conversions of the text and of every field.
#include <kelo/scripting/csvreader.h>
#include <kelo/scripting/jsutil.h>

#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// Rows of ten fields with quoted fields, doubled quotes, blanks and CR LF.
std::string csvText(std::size_t size)
{
    const std::string row
        = "4711; Blech 1.5 mm ;\"S235JR; kaltgewalzt\";12.5;\"Zoll \"\"x\"\"\";;7850;0.001;ja;Ende\r\n";
    std::string text;
    text.reserve(size + row.size());
    while (text.size() < size) {
        text += row;
    }
    return text;
}

constexpr std::size_t tenMegabytes = 10 * 1024 * 1024;

void readCsv10MB(benchmark::State& state)
{
    const std::string text = csvText(tenMegabytes);
    for (auto _ : state) {
        auto rows = kelo::backend::readCsv(text, ';');
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(readCsv10MB)->Unit(benchmark::kMillisecond);

void parseCsvScriptMethod10MB(benchmark::State& state)
{
    const std::string utf8 = csvText(tenMegabytes);
    const QVariant text(QString::fromStdString(utf8));
    const QVariant delimiter(QStringLiteral(";"));
    kelo::backend::ApiReferencer* referencer = nullptr;
    kelo::backend::FunctionCallProfile profile;
    kelo::backend::JsUtil util(&referencer, &profile, nullptr);
    for (auto _ : state) {
        QVariant rows = util.parseCsv(text, delimiter);
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(parseCsvScriptMethod10MB)->Unit(benchmark::kMillisecond);

} // namespace
