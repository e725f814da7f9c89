// Report and picture rendering: a 20-page PDF with images and barcodes, PDFs
// of one large paragraph and of large tables (and how soon a stop ends a
// table's), and PNG renders of a fixture assembly of some ten thousand
// triangles.
#include <kelo/testing/fixtures.h>
#include <nkcore/deadline.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/d3/stepimport.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <nkcommonqt/images/assemblyimage.h>
#include <nkcommonqt/renderers/documentgenerator.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

using namespace nkcommonqt::renderers;

// Measures how fast documents become PDF or HTML and how fast an assembly becomes PNG pictures.
// The document benchmarks build their DocumentRows once and then render them repeatedly through
// DocumentGenerator, so building the input is not timed. The stop benchmark ends a render from a
// second thread and reports its own counter. The picture benchmark reads its assembly from a STEP
// fixture and is skipped without it. All of them run under the QGuiApplication that main creates
// first.
QByteArray picture(int i)
{
    QImage image(800, 600, QImage::Format_ARGB32);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // The number i shifts red by 7 and green by 13 per picture, so pictures differ between
            // pages: pixel (0, 0) of picture 1 has red 7 and green 13. Alpha 255 keeps them
            // opaque.
            image.setPixel(x, y, qRgba((x + i * 7) % 256, (y + i * 13) % 256, (x * y) % 256, 255));
        }
    }
    QByteArray bytes;
    // The buffer writes into bytes, so the PNG is encoded in memory without a file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One page each: a heading, a 12-column table of 20 rows, a picture and a barcode.
DocumentRows twentyPages()
{
    DocumentRows rows;
    for (int page = 0; page < 20; ++page) {
        DocumentHeading h;
        h.level = 1;
        h.text = QStringLiteral("Page %1").arg(page + 1);
        DocumentTable t;
        for (int c = 0; c < 12; ++c) {
            // The twelve equal widths add up to 100.
            t.columnWidths.push_back(100.0 / 12);
            t.columnHeaders.push_back({ QStringLiteral("H%1").arg(c), DocumentAlignment::center });
        }
        for (int r = 0; r < 20; ++r) {
            DocumentTableRow row;
            for (int c = 0; c < 12; ++c) {
                // Numbers the cells row by row, from 0 to 239; row 1 starts with 12.
                row.push_back({ QString::number(r * 12 + c), DocumentAlignment::right });
            }
            t.rows.push_back(row);
        }
        DocumentImage image;
        image.width = 8;
        // Every page has its own identifier and its own pixels, so no picture is repeated within
        // the document.
        image.uuid = QStringLiteral("picture-%1").arg(page);
        image.data = picture(page);
        DocumentBarcode code;
        code.width = 4;
        code.text = QStringLiteral("JOB-%1").arg(page);
        rows.push_back({ h });
        rows.push_back({ t });
        // Picture and barcode share one document row, while the heading and the table each have
        // their own.
        rows.push_back({ image, code });
        // The break also follows the last page's content.
        rows.push_back({ DocumentPageBreak {} });
    }
    return rows;
}

void PdfOfTwentyPagesWithImages(benchmark::State& state)
{
    const DocumentRows rows = twentyPages();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = DocumentGenerator::renderIntoPdf(rows, {});
        bytes = static_cast<std::size_t>(pdf.size());
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(PdfOfTwentyPagesWithImages)->Unit(benchmark::kMillisecond);

void HtmlOfTwentyPagesWithImages(benchmark::State& state)
{
    const DocumentRows rows = twentyPages();
    for (auto _ : state) {
        const QString html = DocumentGenerator::renderIntoHtml(rows, {});
        benchmark::DoNotOptimize(html.data());
    }
}
BENCHMARK(HtmlOfTwentyPagesWithImages)->Unit(benchmark::kMillisecond);

// One paragraph of state.range(0) MB of words, as a script hands over a log or
// a long note: the layout of a text of one block grows with its length only.
void PdfOfOneLargeParagraph(benchmark::State& state)
{
    // The length counts QString characters, so an argument of 1 means 1,000,000 of them. The
    // largest argument, 10, still fits an int.
    const int length = static_cast<int>(state.range(0)) * 1000 * 1000;
    DocumentParagraph p;
    // The last word may run past the length: "word996 " has 8 characters, so the text ends at most
    // 7 over, within the spare 16 and without a reallocation.
    p.text.reserve(length + 16);
    for (int w = 0; p.text.size() < length; ++w) {
        p.text += QStringLiteral("word%1 ").arg(w % 997);
    }
    const DocumentRows rows { { p } };
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = DocumentGenerator::renderIntoPdf(rows, {});
        bytes = static_cast<std::size_t>(pdf.size());
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
    // kIsRate divides the total by the elapsed time, which turns characters into characters per
    // second.
    state.counters["chars_per_s"] = benchmark::Counter(
        static_cast<double>(length) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PdfOfOneLargeParagraph)->Arg(1)->Arg(2)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// A table of state.range(1) columns and state.range(0) rows under one header row.
DocumentRows largeTable(std::int64_t rows, std::int64_t columns)
{
    DocumentTable t;
    for (std::int64_t c = 0; c < columns; ++c) {
        t.columnWidths.push_back(100.0 / static_cast<double>(columns));
        t.columnHeaders.push_back({ QStringLiteral("H%1").arg(c), DocumentAlignment::left });
    }
    for (std::int64_t i = 0; i < rows; ++i) {
        DocumentTableRow row { { QString::number(i), DocumentAlignment::right } };
        // Starts at 1 because the row number already fills column 0. With 3 columns, row 5 reads
        // "5", "part-5", "bent twice, deburred".
        for (std::int64_t c = 1; c < columns; ++c) {
            row.push_back({ c == 1 ? QStringLiteral("part-%1").arg(i) : QStringLiteral("bent twice, deburred"),
                DocumentAlignment::left });
        }
        t.rows.push_back(row);
    }
    return { { t } };
}

void PdfOfALargeTable(benchmark::State& state)
{
    const DocumentRows rows = largeTable(state.range(0), state.range(1));
    for (auto _ : state) {
        const QByteArray pdf = DocumentGenerator::renderIntoPdf(rows, {});
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The first three sizes grow only in rows, tenfold each time, to show how time follows length. The
// other two are about width: 200 x 200 makes 40,000 cells, and 1 x 2000 is a single very wide row.
BENCHMARK(PdfOfALargeTable)
    ->Args({ 1000, 3 })
    ->Args({ 10000, 3 })
    ->Args({ 100000, 3 })
    ->Args({ 200, 200 })
    ->Args({ 1, 2000 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// How long the render of a large table goes on once the run's stop is
// requested state.range(2) ms after it began, while the page is parsed or
// laid out: the time from the request to the stop's error.
void PdfOfALargeTableStopped(benchmark::State& state)
{
    const DocumentRows rows = largeTable(state.range(0), state.range(1));
    const auto delay = std::chrono::milliseconds(state.range(2));
    double overrun = 0;
    for (auto _ : state) {
        // Each iteration gets a fresh stop, so a request from an earlier one cannot end this
        // render.
        const auto stop = std::make_shared<nkcore::RunStop>();
        // The render call takes no stop argument, so this object is what ties the stop to it. It
        // must exist before the render begins.
        const nkcore::ScopedRunStop run(stop);
        std::chrono::steady_clock::time_point requested;
        // The thread holds its own share of the stop but only a reference to requested, so it must
        // be joined before that variable goes out of scope.
        std::thread timer([stop, delay, &requested] {
            std::this_thread::sleep_for(delay);
            // Taken just before the request, so the overrun includes the request itself.
            requested = std::chrono::steady_clock::now();
            stop->requestStop("stopped");
        });
        try {
            // The stop's error is the expected end here and is swallowed; any other exception
            // passes on.
            benchmark::DoNotOptimize(DocumentGenerator::renderIntoPdf(rows, {}).data());
        } catch (const nkcore::DeadlineExceeded&) {
        }
        // Taken before the join, so waiting for the timer thread does not count as overrun.
        const auto ended = std::chrono::steady_clock::now();
        // The join also makes the thread's write to requested visible here, so the subtraction
        // below must stay after it.
        timer.join();
        // Positive when the render outlasted the request. A render that finishes before the delay
        // is over gives a negative value: done at 800 ms with a delay of 1000 ms, about -200.
        overrun = std::chrono::duration<double, std::milli>(ended - requested).count();
    }
    state.counters["overrun_ms"] = overrun;
}
BENCHMARK(PdfOfALargeTableStopped)
    ->Args({ 100000, 3, 1000 })
    ->Args({ 100000, 3, 10000 })
    ->Args({ 200, 200, 1000 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Adds up the mesh triangles of the sub-assemblies that have a body; nodes without one add
// nothing. A body shared by several listed nodes counts once for each of them.
std::size_t triangles(const nkgeo::d3::Assembly& node)
{
    std::size_t count = 0;
    for (const auto& part : node.recursiveSubAssemblies()) {
        if (part->brep()) {
            count += part->brep()->sharedData()->polyBrep.get().polyTriangles.size();
        }
    }
    return count;
}

// 100 renders of 400 x 300 pixels, as scripts ask for them, in one iteration.
void HundredPngRendersOfAFixture(benchmark::State& state)
{
    const std::string text = kelo::testing::readFixture("step/sm_center_bracket_t2.step");
    if (text.empty()) {
        state.SkipWithError("fixture step/sm_center_bracket_t2.step is absent");
        return;
    }
    auto previous = spdlog::default_logger();
    // Silences logging during the import. The previous logger is put back before the check of
    // root, so the early return leaves it restored too.
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::null_sink_mt>()));
    std::shared_ptr<nkgeo::d3::Assembly> root = nkgeo::d3::readStep(text);
    if (root) {
        nkgeo::d3::finalize(*root, nullptr);
    }
    spdlog::set_default_logger(previous);
    if (!root) {
        state.SkipWithError("fixture unreadable");
        return;
    }
    // Computed once, so all renders show the same view and the camera is not timed.
    const nkgeo::d3::Camera3 camera = nkgeo::d3::computeDefaultCamera(root);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const QByteArray png
                = nkcommonqt::images::pngBytes(nkcommonqt::images::renderAssemblyIntoImage(root, 400, 300, camera));
            benchmark::DoNotOptimize(png.data());
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles(*root));
}
BENCHMARK(HundredPngRendersOfAFixture)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Written out instead of using the library's ready-made main, because Qt's application object has
// to exist before fonts and images are rendered.
int main(int argc, char** argv)
{
    // Lets the benchmarks run without a display. It must precede the QGuiApplication, which picks
    // its platform when constructed; a value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt takes its own options out of argc and argv first, and the benchmark library then parses
    // what is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
