// Work steps: every creation and after-processing update for a job of 50
// fixture parts, and the layered flat representation of a part whose
// contours have 2,000 segments.
#include "camfixtures.h"

#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d2/createarea.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <filesystem>

namespace {

using namespace kelo::cam;

std::vector<std::shared_ptr<nkgeo::d3::Assembly>> jobBodies()
{
    std::vector<std::shared_ptr<nkgeo::d3::Assembly>> bodies;
    const auto root = kelo::testing::fixturesRoot();
    if (root.empty()) {
        return bodies;
    }
    std::vector<std::string> files;
    for (const char* folder : { "step", "generated" }) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        for (auto& body : kelo::testing::fixtureAssemblies(file)) {
            bodies.push_back(std::move(body));
        }
    }
    return bodies;
}

// As the graph handler runs it: an exception makes the step fail.
WorkStepResult created(const WorkStep& source, WorkStepType type)
{
    try {
        return createWorkStep(source, type, std::nullopt);
    } catch (...) {
        return {};
    }
}

// Detection, then every type's creation, the cut part of a bent sheet from
// its unfolding, and the after-processing update of every step made. The 50
// parts cycle through every body of the fixture models.
void JobOf50FixtureParts(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::off);
    const auto bodies = jobBodies();
    if (bodies.empty()) {
        state.SkipWithError("fixtures not found");
        return;
    }
    std::size_t made = 0;
    for (auto _ : state) {
        made = 0;
        for (std::size_t i = 0; i < 50; ++i) {
            const WorkStep imported = kelo::testing::importedStep(bodies[i % bodies.size()]);
            for (std::int32_t t = 0; t <= static_cast<std::int32_t>(WorkStepType::tube); ++t) {
                const auto r = created(imported, static_cast<WorkStepType>(t));
                if (r.status != 0) {
                    ++made;
                    benchmark::DoNotOptimize(updateAfterProcessing(r.workStep));
                }
            }
            if (imported.part && imported.part->isSheet() && imported.part->sheet().surfaceGraph.numEdges() != 0) {
                WorkStep unfolded;
                unfolded.type = WorkStepType::sheetBending;
                unfolded.part = imported.part;
                unfolded.internalDetails.deductionBendGraph
                    = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(
                        nkcad::bendgraph::unfold(imported.part, true), false);
                const auto r = created(unfolded, WorkStepType::sheetCutting);
                made += r.status != 0 ? 1 : 0;
                benchmark::DoNotOptimize(updateAfterProcessing(r.workStep));
            }
        }
    }
    state.counters["steps"] = static_cast<double>(made);
    state.counters["models"] = static_cast<double>(bodies.size());
}
BENCHMARK(JobOf50FixtureParts)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 400 x 200 plate with 499 square holes: 4 + 499 * 4 = 2,000 segments.
nkcad::bendgraph::BendGraph plateWith2000Segments()
{
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    const auto square = [](double x0, double y0, double x1, double y1, bool clockwise) {
        std::vector<Point2d> p { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
        if (clockwise) {
            std::reverse(p.begin(), p.end());
        }
        std::vector<Segment> s;
        for (std::size_t i = 0; i < 4; ++i) {
            s.emplace_back(p[i], p[(i + 1) % 4]);
        }
        return nkgeo::d2::Polygon(nkgeo::d2::Path(s));
    };
    nkgeo::d2::InnerOuterPolygon plate { square(0, 0, 400, 200, false), {} };
    for (int k = 0; k < 499; ++k) {
        const double x = 5 + (k % 38) * 10.4;
        const double y = 5 + (k / 38) * 14.5;
        plate.innerPolygons.push_back(square(x, y, x + 4, y + 4, true));
    }
    nkcad::bendgraph::BendGraph graph;
    graph.addVertex(nkcad::bendgraph::VertexData(nkgeo::d2::createArea(plate), {}));
    return graph;
}

void FlatRepresentationOf2000Segments(benchmark::State& state)
{
    const auto graph = plateWith2000Segments();
    std::size_t segments = 0;
    for (auto _ : state) {
        const auto rep = createTwoDimRepresentation(graph, std::nullopt, false);
        segments = 0;
        for (const auto& c : rep.innerOuterPolygons) {
            segments += c.outerPolygon.segments.size();
            for (const auto& inner : c.innerPolygons) {
                segments += inner.segments.size();
            }
        }
    }
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(FlatRepresentationOf2000Segments)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
