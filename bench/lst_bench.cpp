// LST creation for a 3000 x 1500 sheet with 400 placements of a plate with
// three holes (1,600 contours), phase by phase: part handler input and the
// part handler, cut order, the laser sheet program builder and the writer
// with the NC text grammar, then the whole job text.
#include "lstsheets.h"

#include <benchmark/benchmark.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lstextraction.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>
#include <nkcam/manufacturer/trumpf/lst/lasersheetbuilder.h>
#include <nkcam/manufacturer/trumpf/lst/partservices.h>
#include <nkcam/manufacturer/trumpf/lst/write.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace {

using namespace kelo::cam;

// A single plate is stored once and placed 400 times; the 0 in each placement is its index in the
// parts.
LstNesting sheetOf400()
{
    LstNesting n;
    n.sheet = lsttest::rectangle(0, 0, 3000, 1500);
    n.parts.push_back(lsttest::plate(120, 60, 3, 12));
    NestingLayout layout;
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20; ++column) {
            // Steps of 145 and 72 leave gaps of 25 and 12 between plates of 120 x 60. The last
            // plate starts at 10 + 145 * 19 = 2765 and 10 + 72 * 19 = 1378, so it ends at 2885 and
            // 1438, inside the sheet.
            layout.placements.push_back({ 0, lsttest::at(10.0 + 145.0 * column, 10.0 + 72.0 * row) });
        }
    }
    n.layouts.push_back(layout);
    return n;
}

// Input of the whole job only; the benchmarks of single phases set up their programs themselves.
sheet::LstCreationParameters parameters()
{
    sheet::LstCreationParameters p;
    p.programName = "BENCH";
    p.lttIdentifier = "LTT-A";
    p.sheetThickness = 2.0;
    p.sheetMaterial = "St37";
    return p;
}

// The set-up program and technology LST creation gives the part handler.
struct SheetSetup {
    nkcam::manufacturer::trumpf::Program program = nkcam::manufacturer::trumpf::lst::createSetupProgram({});
    nkcam::manufacturer::trumpf::laser::LaserTechnology technology;
};

// Runs the part handler ahead of the timed loop, so that the cut order is measured on finished
// contours.
CutOrderContours handled(const LstNesting& n)
{
    const SheetSetup setup;
    return *handleParts(partHandlerInput(n.layouts[0], n), setup.program, setup.technology);
}

void partHandlerOf1600Contours(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::err); // the set-up program lists no parts: a warning per run
    const LstNesting n = sheetOf400();
    const SheetSetup setup;
    for (auto _ : state) {
        // The input is derived from the layout in every iteration, so its cost is measured
        // together with the part handler.
        const auto contours = handleParts(partHandlerInput(n.layouts[0], n), setup.program, setup.technology);
        if (!contours || contours->parts.size() != 400) {
            state.SkipWithError("part handler failed");
        }
    }
}
BENCHMARK(partHandlerOf1600Contours)->Unit(benchmark::kMillisecond);

void cutOrderOf1600Contours(benchmark::State& state)
{
    const LstNesting n = sheetOf400();
    const CutOrderContours contours = handled(n);
    for (auto _ : state) {
        const std::vector<std::uint32_t> order = cutOrder(contours);
        // Each of the 400 plates has one outline and three holes, which makes 1,600 contours to
        // order.
        if (order.size() != 1600) {
            state.SkipWithError("incomplete cut order");
        }
    }
}
BENCHMARK(cutOrderOf1600Contours)->Unit(benchmark::kMillisecond);

// The program of the sheet as LST creation builds it, from the set-up program's technology.
std::optional<nkcam::manufacturer::trumpf::asl::ActionList> laserSheetProgram(const LstNesting& n)
{
    namespace trumpf = nkcam::manufacturer::trumpf;
    // The technology is extracted from the program made of these values, so machine, sheet size
    // and thickness have to be set before that.
    trumpf::lst::SetupBlockParameters setup;
    setup.machine = "L41";
    setup.lttIdentifier = "LTT-A";
    setup.sheetThickness = 2.0;
    setup.sheetSizeX = 3000.0;
    setup.sheetSizeY = 1500.0;
    const trumpf::Program program = trumpf::lst::createSetupProgram(setup);
    const std::optional<trumpf::laser::LaserTechnology> technology
        = trumpf::laser::extractLaserTechnology(program, std::nullopt, std::nullopt, std::nullopt);
    if (!technology) {
        return std::nullopt;
    }
    const PartHandlerInput input = partHandlerInput(n.layouts[0], n);
    auto parts = processedPartHandler(input, program, *technology);
    if (!parts) {
        return std::nullopt;
    }
    // Has to come before the builder is made, because the parts are moved into it on the next
    // line.
    const CutOrderContours contours = cutOrderContours(*parts);
    LaserSheetProgramBuilder builder(*technology, std::move(parts));
    // The cut technology is chosen once from the extracted technology and passed by name for the
    // whole sheet.
    return createSheetProgram(
        builder, contours, LstEvaporateMode::none, trumpf::laser::cutTechnology(*technology, "").name);
}

// Covers the whole path from the set-up program through extraction and part handling to the action
// list, not the builder alone.
void sheetProgramWithLaserBuilder(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::err); // the fallback technology warns on every run
    const LstNesting n = sheetOf400();
    for (auto _ : state) {
        if (!laserSheetProgram(n)) {
            state.SkipWithError("no sheet program");
        }
    }
}
BENCHMARK(sheetProgramWithLaserBuilder)->Unit(benchmark::kMillisecond);

void writerOf1600Cuts(benchmark::State& state)
{
    using namespace nkcam::manufacturer::trumpf;
    // The level applies to the whole process and stays set for the benchmarks that run afterwards.
    spdlog::set_level(spdlog::level::err);
    const LstNesting n = sheetOf400();
    // Built once before the loop, so that only the writing is timed.
    const std::optional<asl::ActionList> main = laserSheetProgram(n);
    if (!main) {
        state.SkipWithError("no sheet program");
        return;
    }
    auto program = std::make_shared<Program>(lst::createSetupProgram({}));
    BlockDatum row;
    row.values[10] = std::string("BENCH0");
    row.byteCode = *main;
    // The index operator creates the block if the set-up program has none; otherwise the new entry
    // follows those already there.
    program->blocks["PROGRAMM"].push_back(ProgramBlock { {}, { row } });
    for (auto _ : state) {
        // A new writer for each iteration, so every run starts from the same state; the program
        // itself is shared by all of them.
        Write write(program, true, kelo::cam::generateNcText);
        if (!write.generateTextCode()) {
            state.SkipWithError("writer failed");
        }
        benchmark::DoNotOptimize(write.text->size());
    }
}
BENCHMARK(writerOf1600Cuts)->Unit(benchmark::kMillisecond);

void wholeJobText(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::err); // the fallback technology warns on every run
    const LstNesting n = sheetOf400();
    for (auto _ : state) {
        // An empty text means that no LST was created. The parameters and services are made anew
        // each time and count towards the time.
        if (createLst(n, parameters(), lsttest::productionServices()).empty()) {
            state.SkipWithError("no LST text");
        }
    }
}
BENCHMARK(wholeJobText)->Unit(benchmark::kMillisecond);

} // namespace
