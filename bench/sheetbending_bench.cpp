// Bending work steps: detection and creation for a job of 50 fixture parts,
// and the die-choice update of a part with 20 bends.
#include <kelo/base/cam/benddiechoice.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;

// Times two sheet-bending paths of the work-step code: detecting a part in an assembly read from
// STEP and creating its bending step, and updating the die choice of a ready-made step. The first
// cycles through the models named here, which are read and finalized ahead of the timed loop. The
// second needs no fixture: a bend graph is put together by hand, wrapped in a work step with one
// deduction per bend, and the same constant step is passed to each update.
const char* const bentModels[]
    = { "generated/L90.step", "generated/L45.step", "generated/L135.step", "generated/L120_thin.step",
          "generated/U90.step", "generated/Z90.step", "generated/hat4.step", "generated/mixed4.step",
          "generated/box_120x80.step", "step/sm_hat_bracket_t2.step", "step/sm_support_bracket_t1p2.step",
          "step/sm_lidar_support_t1p2.step", "step/sm_wheel_bracket_inner_t2.step", "step/sm_center_bracket_t2.step" };

// A fixture that is absent or cannot be read is left out, so the result may be shorter than the
// list of names, or empty. Check for empty before taking an index modulo its size.
std::vector<std::shared_ptr<nkgeo::d3::Assembly>> readModels()
{
    std::vector<std::shared_ptr<nkgeo::d3::Assembly>> models;
    for (const char* file : bentModels) {
        const auto text = kelo::testing::readFixture(file);
        if (text.empty()) {
            continue;
        }
        auto assembly = nkgeo::d3::readStep(text);
        if (!assembly) {
            continue;
        }
        // The return value is dropped; calling brep() here puts its work before finalize and
        // outside the timed loop.
        for (const auto& pre : assembly->collectPreBreps()) {
            pre->brep();
        }
        nkgeo::d3::finalize(*assembly, nullptr);
        models.push_back(std::move(assembly));
    }
    return models;
}

void BM_BendingStepsForAJobOf50Parts(benchmark::State& state)
{
    const auto models = readModels();
    if (models.empty()) {
        state.SkipWithError(kelo::testing::fixtureAbsent("generated").c_str());
        return;
    }
    for (auto _ : state) {
        int made = 0;
        for (int k = 0; k < 50; ++k) {
            WorkStep source;
            // With all 14 models read, 50 parts make three full rounds and 8 more, so the first
            // eight models are used four times and the rest three. With fewer models the mix
            // shifts, and the times no longer compare.
            source.inputAssembly = models[static_cast<std::size_t>(k) % models.size()];
            source.part = kelo::cam::detectPart(*source.inputAssembly, { WorkStepType::sheetBending });
            made += kelo::cam::createWorkStep(source, WorkStepType::sheetBending, std::nullopt).status > 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_BendingStepsForAJobOf50Parts)->Unit(benchmark::kMillisecond)->Iterations(1);

nkgeo::d2::Area rect(double x0, double y0, double x1, double y1)
{
    return nkgeo::d2::createArea(nkgeo::Box2d { { x0, y0 }, { x1, y1 } });
}

// A corrugated sheet unfolded: 21 flanges of 30 x 200 joined by 20 right
// bends of outer radius 3 at thickness 1, alternating in direction.
WorkStep corrugated()
{
    constexpr double pi = std::numbers::pi;
    auto builder = nkgeo::d3::BodyBuilder::box(60, 40, 1.0, nkgeo::d3::BuilderFrame {});
    auto parts = nkcad::detectSheetParts(*nkgeo::d3::BodyBuilder::toBrep(builder), true);
    auto part = std::make_shared<const nkcad::Part>(std::move(parts.front()));
    nkcad::bendgraph::BendGraph graph;
    for (int i = 0; i < 21; ++i) {
        graph.addVertex(nkcad::bendgraph::VertexData(rect(0, 0, 30, 200), {}));
    }
    std::vector<kelo::cam::BendDeduction> deductions;
    for (nkgraph::Vertex i = 0; i < 20; ++i) {
        const double angle = i % 2 == 0 ? pi / 2 : -pi / 2;
        // The strip is as wide as the arc on one face of the sheet: for a positive angle the inner
        // radius 3 - 1 = 2 gives 2 * pi/2 = pi, for a negative one the outer radius 3 gives 1.5
        // pi.
        const double width = angle > 0 ? pi : 1.5 * pi;
        nkcad::bendgraph::Bend bend;
        bend.data = nkcad::bendgraph::BendDataStandard(3, angle, rect(0, 0, width, 200), 0.0);
        // The strip starts at x = 30, the right edge of flange i. Seen from flange i + 1 it starts
        // at -width and so ends at x = 0, that flange's left edge.
        bend.vertexBendData[0] = { i, nkcad::bendgraph::makeFrame2d(30, 0, 1, 0, 0, 1) };
        bend.vertexBendData[1] = { i + 1, nkcad::bendgraph::makeFrame2d(-width, 0, 1, 0, 0, 1) };
        graph.addEdge(i, i + 1, std::move(bend));
        // The second value runs 1, 1, 3, 3 while the angle alternates, so four successive bends
        // cover both values in both directions.
        deductions.push_back({ -0.4, i % 4 < 2 ? 1.0 : 3.0 });
    }
    graph.graphData().part = part;
    WorkStep step;
    step.type = WorkStepType::sheetBending;
    step.part = part;
    // This copy must come before the move below, which gives the graph away; both graphs carry the
    // part set above.
    step.internalDetails.bendGraph = std::make_shared<const nkcad::bendgraph::BendGraph>(graph);
    step.internalDetails.deductionBendGraph
        = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(std::move(graph), false);
    step.content = kelo::cam::WorkStepDataContent<WorkStepType::sheetBending> { std::move(deductions) };
    return step;
}

void BM_DieChoiceOf20Bends(benchmark::State& state)
{
    const WorkStep step = corrugated();
    for (auto _ : state) {
        const auto result = kelo::cam::updateBendDieChoice(step);
        // Any status but 1 ends the benchmark with an error, so a refusal is not timed as a quick
        // update.
        if (result.status != 1) {
            state.SkipWithError("die choice refused");
            return;
        }
        benchmark::DoNotOptimize(result.workStep.twoDimRep);
    }
}
BENCHMARK(BM_DieChoiceOf20Bends)->Unit(benchmark::kMillisecond);

} // namespace
