// Unfolding: every sheet model of the shared fixtures, and a synthetic part
// of 20 bends and 100 holes (unfolding, flat area, flange overlap).
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

std::shared_ptr<const nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    auto parts = nkcad::detectSheetParts(*brep, true);
    return parts.empty() ? nullptr : std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

void unfoldFixture(benchmark::State& state, const std::string& file)
{
    const auto brep = sheetbodies::fixtureBrep(file);
    const auto part = brep ? sheetPart(brep) : nullptr;
    if (!part) {
        state.SkipWithError("no sheet model");
        return;
    }
    for (auto _ : state) {
        const auto graph = nkcad::bendgraph::unfold(part, true);
        state.counters["bends"] = static_cast<double>(graph.numEdges());
        if (graph.numEdges() < graph.numVertices()) {
            benchmark::DoNotOptimize(nkcad::bendgraph::flatArea(graph, nkcad::bendgraph::flatLayout(graph)));
        }
    }
}

// A staircase of 21 flanges 30 long (t 2, r 2, width 100) joined by 20
// bends of +90 and -90 degrees, five holes of radius 3 through each of the
// first 20 flanges.
std::shared_ptr<const nkgeo::d3::Brep> staircase()
{
    const double t = 2;
    const double r = 2;
    const double length = 30;
    std::vector<double> lengths(21, length);
    std::vector<double> angles;
    for (int i = 0; i < 20; ++i) {
        angles.push_back(i % 2 == 0 ? 90.0 : -90.0);
    }
    nkgeo::kit::Body body = sheetbodies::profile(t, r, 100, lengths, angles);
    double px = 0;
    double py = 0;
    double heading = 0;
    for (int i = 0; i < 20; ++i) {
        const double a = heading * std::numbers::pi / 180;
        const double dx = std::cos(a);
        const double dy = std::sin(a);
        const double nx = -dy;
        const double ny = dx;
        for (int k = 0; k < 5; ++k) {
            nkgeo::kit::Body hole = nkgeo::kit::makeCylinder(nkgeo::Point3d(0, 0, -5), 3, 10);
            const nkgeo::Point3d at(px + length / 2 * dx + t / 2 * nx, py + length / 2 * dy + t / 2 * ny, 10 + 20 * k);
            if (!nkgeo::kit::placeBody(hole, at, nkgeo::Vector3d(0, 0, 1), nkgeo::Vector3d(dx, dy, 0))
                || !nkgeo::kit::solidBooleanOperation(body, std::move(hole), nkgeo::kit::BooleanType::subtract)) {
                return nullptr;
            }
        }
        // On to the next flange's start, as the profile walks its bottom line.
        px += length * dx;
        py += length * dy;
        const double bend = angles[i];
        if (bend > 0) {
            const double cx = px + (r + t) * nx;
            const double cy = py + (r + t) * ny;
            const double phi = (heading - 90 + bend) * std::numbers::pi / 180;
            px = cx + (r + t) * std::cos(phi);
            py = cy + (r + t) * std::sin(phi);
        } else {
            const double cx = px - r * nx;
            const double cy = py - r * ny;
            const double phi = (heading + 90 + bend) * std::numbers::pi / 180;
            px = cx + r * std::cos(phi);
            py = cy + r * std::sin(phi);
        }
        heading += bend;
    }
    return sheetbodies::brepOf(std::move(body));
}

void unfoldStaircase(benchmark::State& state)
{
    const auto brep = staircase();
    const auto part = brep ? sheetPart(brep) : nullptr;
    if (!part) {
        state.SkipWithError("synthetic part not built or not a sheet");
        return;
    }
    for (auto _ : state) {
        const auto graph = nkcad::bendgraph::unfold(part, true);
        benchmark::DoNotOptimize(nkcad::bendgraph::flatArea(graph, nkcad::bendgraph::flatLayout(graph)));
        benchmark::DoNotOptimize(nkcad::bendgraph::flangeOverlapArea(graph));
        state.counters["bends"] = static_cast<double>(graph.numEdges());
    }
}

// The same part, step by step.
void staircaseSteps(benchmark::State& state)
{
    const auto brep = staircase();
    const auto part = brep ? sheetPart(brep) : nullptr;
    if (!part) {
        state.SkipWithError("synthetic part not built or not a sheet");
        return;
    }
    const auto graph = nkcad::bendgraph::unfold(part, true);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(nkcad::bendgraph::unfold(part, true));
            break;
        case 1:
            benchmark::DoNotOptimize(nkcad::bendgraph::flatArea(graph, nkcad::bendgraph::flatLayout(graph)));
            break;
        default:
            benchmark::DoNotOptimize(nkcad::bendgraph::flangeOverlapArea(graph));
            break;
        }
    }
}

int registerAll()
{
    spdlog::set_level(spdlog::level::err);
    const auto root = sheetbodies::fixturesRoot();
    for (const char* folder : { "step", "generated" }) {
        if (!std::filesystem::exists(root / folder)) {
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step" && entry.path().filename().string().rfind("asm_", 0) != 0) {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            benchmark::RegisterBenchmark(("unfold/" + file).c_str(), unfoldFixture, file)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("unfold/staircase_20_bends_100_holes", unfoldStaircase)->Unit(benchmark::kMillisecond);
    // 0 unfold, 1 flat area, 2 flange overlap.
    benchmark::RegisterBenchmark("unfold/staircase_steps", staircaseSteps)
        ->DenseRange(0, 2)
        ->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = registerAll();

} // namespace
