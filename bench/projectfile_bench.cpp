// Writing and reading a project of 2,000 nodes, against compressing and
// decompressing its archive bytes alone with one call of zlib each (same gzip
// settings, output buffers sized beforehand): the counter "ratio" is
// (write + read) / (deflate + inflate), timed alternately in one run;
// "cpu_ratio" the same for the CPU time of the whole process.
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdata.h>
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/base/documentgraph/projectfilebytes.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace {

using namespace kelo;

// 1,000 parts of two steps each: cutting, then bending with a flat form.
DocumentGraph project()
{
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    // Parts aren't linked to each other: the graph ends up as 1,000 separate pairs, each one arc
    // from cutting to bending.
    DocumentGraph graph;
    for (int part = 0; part < 1000; ++part) {
        // Both nodes of a part hold this same object, and the next part gets a new one, so the
        // graph has 1,000 article objects for 2,000 nodes.
        const auto article = std::make_shared<ArticleAttributes>(
            ArticleAttributes { { { "name", QStringLiteral("Part %1").arg(part) }, { "material", "1.4301" } } });
        auto rep = std::make_shared<cam::TwoDimRepresentation>();
        nkgeo::d2::InnerOuterPolygon outline;
        // Widths run from 50 to 66 and repeat every 17 parts; part 20 gets 50 + 3 = 53, with its
        // bend line at x = 26.5.
        const double w = 50. + part % 17;
        // Four segments, each starting where the one before ends and the last returning to the
        // origin, so the outline is closed.
        outline.outerPolygon = nkgeo::d2::Polygon(
            nkgeo::d2::Path { Segment(Point2d(0, 0), Point2d(w, 0)), Segment(Point2d(w, 0), Point2d(w, 40)),
                Segment(Point2d(w, 40), Point2d(0, 40)), Segment(Point2d(0, 40), Point2d(0, 0)) });
        rep->innerOuterPolygons = { outline };
        rep->bendLines = { nkgeo::d2::Path { Segment(Point2d(w / 2, 0), Point2d(w / 2, 40)) } };

        // The cutting node gets the same `rep` pointer as the bending node below, so a change made
        // through one would show in the other.
        auto cutting = createGraphNode();
        cutting->workStep.type = cam::WorkStepType::sheetCutting;
        cutting->workStep.twoDimRep = rep;
        cutting->articleAttributes = article;
        cutting->processType = ProcessType::laserSheetCutting;
        cutting->processId = QStringLiteral("laser-%1").arg(part % 3);
        cutting->userData = { { "priority", part % 5 }, { "note", "deburr both sides" } };
        cutting->workStepSpecificData
            = WorkStepSpecificContent<cam::WorkStepType::sheet> { SheetFilter { { "s-1", "s-2" } } };
        cutting->stepStatuses = { 0, 0, 0, 0, 0 };
        cutting->processingState = GraphNodeProcessingState::Finished;

        auto bending = createGraphNode();
        bending->workStep.type = cam::WorkStepType::sheetBending;
        bending->workStep.twoDimRep = rep;
        bending->workStep.content
            = cam::WorkStepDataContent<cam::WorkStepType::sheetBending> { { cam::BendDeduction { 3.9, 2.4 } } };
        bending->articleAttributes = article;
        // The first flag alternates with the part number, true for even parts, so the nodes don't
        // all carry equal attributes.
        bending->initialAttributes = InitialGraphNodeAttributes { { part % 2 == 0, true } };
        bending->importAttributes = ImportGraphNodeAttributes { 1 + part % 4 };
        bending->processType = ProcessType::dieBending;
        bending->deducedData = { { "bendCount", 1 } };
        // Taken by reference, so that the changes land in the node itself; the member has to be
        // emplaced before `->` may reach into it.
        auto& bend = bending->replyStateIndicators[0].member<cam::WorkStepType::sheetBending>();
        bend.emplace();
        bend->set(cam::bend::ReplyStateIndicator::undetectedFeatures, { { 4, 7 } });

        // The pointers are moved into the graph and can't be used afterwards, so each node must be
        // complete by now; the arc is made from the returned handles.
        const auto c = graph.addVertex(std::move(cutting));
        const auto b = graph.addVertex(std::move(bending));
        graph.addArc(c, b);
    }
    graph.graphData().userData() = { { "customer", "Müller GmbH" }, { "order", 4711 } };
    return graph;
}

// The yardstick: one deflate call into a buffer of deflateBound bytes and one
// inflate call into a buffer of the archive's size.
std::string deflateOnce(const std::string& archive)
{
    z_stream stream {};
    // Window bits 15 give the largest window, and adding 16 makes zlib write a gzip header and
    // trailer instead of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings of the stream, so it has to come after deflateInit2.
    // With room for the worst case, a single Z_FINISH call can complete.
    std::string out(deflateBound(&stream, archive.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.data()));
    stream.avail_in = static_cast<uInt>(archive.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Any other result, Z_OK included, means that the stream wasn't finished in this one call.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    // The bound is an upper limit; cutting to total_out leaves just the bytes of the gzip member,
    // which inflateOnce then takes as its whole input.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// `size` has to be the length of the decompressed data: with a smaller buffer inflate can't reach
// Z_STREAM_END and this throws, with a larger one the result keeps zero bytes at its end.
std::string inflateOnce(const std::string& member, std::size_t size)
{
    z_stream stream {};
    inflateInit2(&stream, 15 + 16);
    std::string out(size, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    stream.avail_in = static_cast<uInt>(member.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("inflate failed");
    }
    inflateEnd(&stream);
    return out;
}

// CPU time of all threads of the process: writing and reading may use more
// than the calling one, which the benchmark's own CPU column leaves out.
std::chrono::duration<double> processCpu()
{
    // Only differences between two readings are used. Seconds and nanoseconds are added as
    // durations, so 2 s and 500,000,000 ns give 2.5.
    timespec at {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &at);
    return std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec);
}

std::string toString(const QByteArray& bytes)
{
    // The size is passed along because the bytes are binary: built from the pointer alone, the
    // string would end at the first zero byte.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void BM_ProjectFileAgainstZlib(benchmark::State& state)
{
    // Has to stand before the duration named `project` below, which hides the function for the
    // rest of this body.
    const auto graph = project();
    const auto file = toString(serializeDocumentGraph(graph));
    // One untimed round trip first, so that a file that can't be read back ends the benchmark
    // instead of being timed.
    const auto first = loadDocument(file);
    if (first.status != DocumentFileReadStatus::success) {
        state.SkipWithError("the project does not read back");
        return;
    }
    // The gzip data starts behind the magic, which is skipped here. The yardstick works on these
    // decompressed bytes, so it handles the same payload as the file.
    const auto archive
        = *kelo::detail::gunzipArchive(std::string_view(file).substr(documentFileMagic.size()), 1ull << 32);
    using Clock = std::chrono::steady_clock;
    Clock::duration project {};
    Clock::duration zlib {};
    std::chrono::duration<double> projectCpu {};
    std::chrono::duration<double> zlibCpu {};
    // Both sides run in every iteration, so a machine that slows down or speeds up during the run
    // affects them about equally.
    for (auto _ : state) {
        // The CPU clock is read outside the wall clock around the project part, so the wall time
        // `t1 - t0` contains no CPU clock reading.
        const auto c0 = processCpu();
        const auto t0 = Clock::now();
        const auto written = serializeDocumentGraph(graph);
        // The copy from QByteArray to std::string is timed as part of the project side.
        const auto read = loadDocument(toString(written));
        benchmark::DoNotOptimize(read.graph);
        // One reading serves as the end of the project part and the start of the zlib part, so no
        // time between them is lost.
        const auto t1 = Clock::now();
        const auto c1 = processCpu();
        const auto member = deflateOnce(archive);
        const auto back = inflateOnce(member, archive.size());
        benchmark::DoNotOptimize(back.data());
        const auto t2 = Clock::now();
        const auto c2 = processCpu();
        project += t1 - t0;
        zlib += t2 - t1;
        projectCpu += c1 - c0;
        zlibCpu += c2 - c1;
    }
    // A quotient of sums, not a mean of quotients: iterations of 30 to 10 ms and 50 to 30 ms give
    // 80 / 40 = 2. The iteration count cancels out.
    state.counters["ratio"]
        = std::chrono::duration<double>(project).count() / std::chrono::duration<double>(zlib).count();
    state.counters["cpu_ratio"] = projectCpu.count() / zlibCpu.count();
    state.counters["archive_bytes"] = static_cast<double>(archive.size());
    state.counters["file_bytes"] = static_cast<double>(file.size());
    // Mean per iteration: 0.5 s in total over 10 iterations gives 50 ms.
    state.counters["project_ms"] = 1e3 * std::chrono::duration<double>(project).count() / state.iterations();
    state.counters["zlib_ms"] = 1e3 * std::chrono::duration<double>(zlib).count() / state.iterations();
}
BENCHMARK(BM_ProjectFileAgainstZlib)->Unit(benchmark::kMillisecond);

// The parts of the above on their own.
void BM_ProjectFileWrite(benchmark::State& state)
{
    const auto graph = project();
    for (auto _ : state) {
        benchmark::DoNotOptimize(serializeDocumentGraph(graph));
    }
}
BENCHMARK(BM_ProjectFileWrite)->Unit(benchmark::kMillisecond);

void BM_ProjectFileRead(benchmark::State& state)
{
    // The file is made once outside the loop, so neither building the graph nor writing it counts
    // towards reading.
    const auto file = toString(serializeDocumentGraph(project()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadDocument(file));
    }
}
BENCHMARK(BM_ProjectFileRead)->Unit(benchmark::kMillisecond);

void BM_ProjectConsistency(benchmark::State& state)
{
    const auto graph = project();
    for (auto _ : state) {
        benchmark::DoNotOptimize(isConsistent(graph));
    }
}
BENCHMARK(BM_ProjectConsistency)->Unit(benchmark::kMillisecond);

} // namespace
