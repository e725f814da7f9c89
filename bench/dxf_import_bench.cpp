// Import of a large DXF drawing (parse, then layered paths in millimetres), and Debian's ezdxf
// reading the same file once for comparison.
#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkgeo/d2/dxf/valueoutput.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Measures the DXF import on a synthetic drawing made from the gear fixture. The text is assembled
// on first use and then shared by all the benchmarks, so none of them depends on running first. An
// empty text means that the gear could not be read. The import benchmark times parsing and
// conversion together, the next one parsing alone, and the last one hands the same text to Python
// through a temporary file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string. Binary mode keeps the line ends as they
    // are.
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// In the checkout's fixtures, or those KELO_FIXTURES names.
std::filesystem::path gearFixture()
{
    return kelo::testing::fixturePath("dxf/gear_outline.dxf");
}

// The gear's entities as the content of `blocks` block definitions, each placed twice: about
// 20 MB of text for 430 blocks.
std::string gearDrawing(int blocks)
{
    const auto gear = nkgeo::d2::dxf::parse(readFile(gearFixture()));
    if (!gear || gear->entities.empty()) {
        return {};
    }
    std::string entities;
    for (const auto& entity : gear->entities) {
        for (const auto& group : entity) {
            // DXF text is a sequence of pairs, the group code on one line and its value on the
            // next, so each group is written back that way.
            entities += std::to_string(group.code) + "\n";
            nkgeo::d2::dxf::valueOutputRule(entities, group.value);
            entities += "\n";
        }
    }
    // $INSUNITS 4 declares millimetres as the drawing's unit.
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    for (int b = 0; b < blocks; ++b) {
        text += "0\nBLOCK\n2\nGEAR" + std::to_string(b) + "\n10\n0.0\n20\n0.0\n";
        text += entities;
        text += "0\nENDBLK\n";
    }
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int b = 0; b < blocks; ++b) {
        for (int copy = 0; copy < 2; ++copy) {
            // Group 2 names the block, 10 and 20 give the position and 50 the rotation in degrees.
            // Copy 1 of block 3 lands at (30.0, 10.0), turned by 15.
            text += "0\nINSERT\n8\n0\n2\nGEAR" + std::to_string(b) + "\n10\n" + std::to_string(b * 10) + ".0\n20\n"
                + std::to_string(copy * 10) + ".0\n50\n15.0\n";
        }
    }
    text += "0\nENDSEC\n0\nEOF\n";
    return text;
}

const std::string& drawing()
{
    // A local static is built once, at the first call; 430 blocks placed twice make 860 inserts.
    static const std::string text = gearDrawing(430);
    return text;
}

void BM_DxfImport(benchmark::State& state)
{
    const std::string& text = drawing();
    if (text.empty()) {
        state.SkipWithError("gear fixture not found");
        return;
    }
    std::size_t paths = 0;
    for (auto _ : state) {
        const auto parsed = nkgeo::d2::dxf::parse(text);
        nkgeo::d2::Layered layered;
        if (!parsed || !nkgeo::d2::dxf::toLayered(*parsed, layered)) {
            state.SkipWithError("import failed");
            return;
        }
        paths = layered.layeredPaths.size();
        benchmark::DoNotOptimize(layered);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["paths"] = static_cast<double>(paths);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond);

// Set against BM_DxfImport, the difference is the cost of toLayered.
void BM_DxfParseOnly(benchmark::State& state)
{
    const std::string& text = drawing();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nkgeo::d2::dxf::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DxfParseOnly)->Unit(benchmark::kMillisecond);

// One run of ezdxf.readfile on the same text; its wall time is reported as the counter "s".
void BM_EzdxfReadOnce(benchmark::State& state)
{
    const std::string& text = drawing();
    // The text is checked first, so Python is started only when there is something to read. A
    // non-zero exit means that the import of ezdxf failed.
    if (text.empty() || std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) {
        state.SkipWithError("gear fixture or python3-ezdxf missing");
        return;
    }
    const auto path = std::filesystem::temp_directory_path() / "kelo_dxf_bench_gears.dxf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(path, std::ios::binary) << text;
    double seconds = 0.0;
    for (auto _ : state) {
        // Python takes the time itself around readfile, so starting the interpreter and importing
        // ezdxf stay out of the counter "s", though not out of the benchmark's own time.
        const std::string command = "/usr/bin/python3 -c 'import sys, time, ezdxf; t = time.perf_counter(); "
                                    "ezdxf.readfile(sys.argv[1]); print(time.perf_counter() - t)' '"
            + path.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) {
            state.SkipWithError("ezdxf failed");
        }
        // The pipe is closed even when no number could be read, and pclose waits for Python to
        // exit, so the file is no longer in use when it is removed.
        if (pipe) {
            pclose(pipe);
        }
    }
    std::filesystem::remove(path);
    state.counters["s"] = seconds;
}
BENCHMARK(BM_EzdxfReadOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
