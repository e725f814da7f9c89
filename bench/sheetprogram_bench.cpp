// The program of a 3000 x 1500 sheet with 400 plates of three holes each
// (1600 contours), with the tilt analysis asked for every contour, and its
// NC text.
#include "straightleadin.h"

#include <benchmark/benchmark.h>
#include <nkcam/laser/tiltanalysis.h>
#include <nkcam/manufacturer/trumpf/asl/actionlistgenerator.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <memory>
#include <string>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::Point2d;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

// 400 plates of 130 x 60 in rows of 20, each with three holes of 20 x 30:
// the holes of a plate come before it, so that contour 4k + 3 is plate k.
std::shared_ptr<nkcam::manufacturer::trumpf::laser::PartHandler> platesHandler()
{
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    for (int i = 0; i < 400; ++i) {
        // The pitch of 145 x 72 leaves gaps of 15 and 12 between plates. The last plate ends at x
        // = 10 + 145 * 19 + 130 = 2895 and y = 10 + 72 * 19 + 60 = 1438, inside the 3000 x 1500
        // sheet.
        const double x = 10.0 + 145.0 * (i % 20);
        const double y = 10.0 + 72.0 * (i / 20);
        for (const double a : { 10.0, 50.0, 90.0 }) {
            handler->contours.push_back(
                nkgeo::d2::createRectangle(Point2d { x + a, y + 10 }, Point2d { x + a + 20, y + 40 }));
        }
        handler->contours.push_back(nkgeo::d2::createRectangle(Point2d { x, y }, Point2d { x + 130, y + 60 }));
    }
    // These lists run parallel to the contours, so they are sized once all contours are in. Their
    // entries stay at the default: the holes are not entered as children of their plates.
    const std::size_t n = handler->contours.size();
    handler->children.resize(n);
    handler->contourIntervals.resize(n);
    return handler;
}

// A 2 mm sheet of 3000 x 1500.
LaserTechnology platesSheet()
{
    LaserTechnology technology;
    technology.sheet.dimX = 3000;
    technology.sheet.dimY = 1500;
    technology.sheet.thickness = 2.0;
    technology.sheet.xSeparation = 50.0;
    technology.sheet.ySeparation = 20.0;
    return technology;
}

// Each kerf and each gas pressure gets the same value, so it makes no difference which entry is
// read. The name is left for the caller to set.
CutTechnology platesCut()
{
    CutTechnology cut;
    cut.kerfs.fill(0.2);
    cut.nozzleRadius = 1.0;
    cut.gasPressures.fill(10.0);
    return cut;
}

// The contours, records and technologies are made anew with the clock stopped, as the technology
// is moved into the sheet builder. The timed part runs from the tilt analysis through the program
// to the finished text.
void BM_SheetProgram400Plates(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto handler = platesHandler();
        const std::size_t n = handler->contours.size();
        SheetContourData data;
        std::vector<std::uint32_t> order;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Contours are numbered 0 to 1599 and cut in that order, so the three holes of a plate
            // come before its outline: 0, 1, 2, then 3. The records use the same remainder to tell
            // outlines from holes.
            data.records.push_back(ContourRecord { i % 4 == 3 ? 1 : 2, 310 });
            order.push_back(i);
        }
        LaserTechnology technology = platesSheet();
        CutTechnology cut = platesCut();
        // The name must match the one passed to createSheetProgram below. It is set before the
        // push, which stores a copy; the local one is still needed for the tilt analysis.
        cut.name = "C1";
        technology.cutTechnologies.push_back(cut);
        state.ResumeTiming();

        using Grid = nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::regularGrid>;
        std::vector<std::int32_t> shapes(n);
        for (std::size_t i = 0; i < n; ++i) {
            shapes[i] = i % 4 == 3 ? 1 : 0;
        }
        // The analysis reads technology.sheet, so it must be built before the technology is moved
        // into the builder.
        auto tilt = std::make_shared<nkcam::laser::TiltAnalysis>(technology.sheet, CutTechnology(cut), "T1", handler,
            nkcam::laser::SlatPositions { Grid { 0, 50 } }, nkcam::laser::TiltPieceData { {}, shapes, {} });
        int tipping = 0;
        // Summing the answers keeps the 1600 queries from being optimized away.
        for (std::uint32_t i = 0; i < n; ++i) {
            tipping += tilt->mayTilt(i) ? 1 : 0;
        }
        benchmark::DoNotOptimize(tipping);

        Sheet builder(
            std::move(technology), handler, tilt, std::make_shared<nkcam::testing::StraightLeadIn>(handler), data);
        const auto program = createSheetProgram(builder, order, LstEvaporateMode::none, {}, "C1");
        // The generator takes shared ownership of a list, so the program's items are copied into
        // one, and that copy is part of the measured time.
        asl::ActionListGenerator generator(
            std::make_shared<const std::vector<ProgramItem>>(program->items), "", nullptr, true);
        generator.checkLaserCorrection();
        std::string text;
        asl::TextCodeGrammar grammar;
        grammar.generate(*generator.result(), text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SheetProgram400Plates)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same sheet with every plate an obstacle once cut free: each travel to the
// next plate is planned round all plates cut before it.
void BM_RoutePlanning400Plates(benchmark::State& state)
{
    // A new builder is made for each pass, because it gathers obstacles as plates are marked; a
    // reused one would start with the plates of the pass before.
    for (auto _ : state) {
        state.PauseTiming();
        const auto handler = platesHandler();
        std::vector<Point2d> pierces;
        for (int i = 0; i < 400; ++i) {
            // The pierce point lies on the plate's left edge at half its height, 30 of 60. The
            // formula repeats the grid of platesHandler, so the two must change together.
            pierces.push_back(Point2d { 10.0 + 145.0 * (i % 20), 10.0 + 72.0 * (i / 20) + 30 });
        }
        LaserTechnology technology = platesSheet();
        const CutTechnology cut = platesCut();
        using Grid = nkcam::laser::SlatPositionsConfigurationContent<nkcam::laser::SlatPositionsType::regularGrid>;
        auto tilt = std::make_shared<nkcam::laser::TiltAnalysis>(technology.sheet, CutTechnology(cut), "T1", handler,
            nkcam::laser::SlatPositions { Grid { 0, 50 } }, nkcam::laser::TiltPieceData {});
        Sheet builder(std::move(technology), handler, tilt);
        state.ResumeTiming();

        // Plates in a serpentine order, so that travels pass plates already cut.
        for (int row = 0; row < 20; ++row) {
            for (int k = 0; k < 20; ++k) {
                // Odd rows run backwards: row 1 starts with column 19, which is plate 39 and
                // contour 39 * 4 + 3 = 159.
                const int column = row % 2 == 0 ? k : 19 - k;
                const auto plate = static_cast<std::uint32_t>(row * 20 + column);
                // Travel comes first and marking second; the other way round, the target plate
                // would already be marked as processed when its own travel is planned.
                builder.travelTo(pierces[plate], 1, false, 0.0);
                builder.markContourProcessed(plate * 4 + 3, 0, true);
            }
        }
        // The counters show the builder's state after all 400 plates.
        state.counters["obstacles"] = static_cast<double>(builder.obstacles.size());
        state.counters["nodes"] = static_cast<double>(builder.travelNodes.size());
        benchmark::DoNotOptimize(builder.sheet()->items.size());
    }
}
BENCHMARK(BM_RoutePlanning400Plates)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
