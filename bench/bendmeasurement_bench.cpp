// Bend drawings: the synthetic part of 20 bends (plain, and with 100 holes),
// and every sheet model of the shared fixtures.
#include "support/sheetbodies.h"

#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

std::shared_ptr<const nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    if (!brep) {
        return nullptr;
    }
    auto parts = nkcad::detectSheetParts(*brep, true);
    return parts.empty() || !parts.front().isSheet() ? nullptr
                                                     : std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

// 21 flanges 30 long (t 2, r 2, width 100) joined by 20 bends of alternately
// `angle` and -`angle` degrees; with `holes`, five holes of radius 3 through
// each of the first 20 flanges.
std::shared_ptr<const nkgeo::d3::Brep> corrugated(double angle, bool holes)
{
    const double t = 2;
    const double r = 2;
    const double length = 30;
    std::vector<double> lengths(21, length);
    std::vector<double> angles;
    for (int i = 0; i < 20; ++i) {
        angles.push_back(i % 2 == 0 ? angle : -angle);
    }
    nkgeo::kit::Body body = sheetbodies::profile(t, r, 100, lengths, angles);
    double px = 0;
    double py = 0;
    double heading = 0;
    for (int i = 0; holes && i < 20; ++i) {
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
        const double phi0 = bend > 0 ? heading - 90 + bend : heading + 90 + bend;
        const double radius = bend > 0 ? r + t : r;
        const double cx = bend > 0 ? px + (r + t) * nx : px - r * nx;
        const double cy = bend > 0 ? py + (r + t) * ny : py - r * ny;
        px = cx + radius * std::cos(phi0 * std::numbers::pi / 180);
        py = cy + radius * std::sin(phi0 * std::numbers::pi / 180);
        heading += bend;
    }
    return sheetbodies::brepOf(std::move(body));
}

void drawPart(benchmark::State& state, const std::shared_ptr<const nkcad::Part>& part)
{
    if (!part) {
        state.SkipWithError("no sheet part");
        return;
    }
    for (auto _ : state) {
        const auto views = nkcad::bendMeasurementScenes(*part, 30);
        std::uint64_t objects = 0;
        for (const auto& view : views) {
            objects += view.scene.objectCount();
        }
        state.counters["views"] = static_cast<double>(views.size());
        state.counters["objects"] = static_cast<double>(objects);
    }
}

void drawCorrugated(benchmark::State& state, double angle, bool holes)
{
    drawPart(state, sheetPart(corrugated(angle, holes)));
}

void drawFixture(benchmark::State& state, const std::string& file)
{
    drawPart(state, sheetPart(sheetbodies::fixtureBrep(file)));
}

int registerAll()
{
    spdlog::set_level(spdlog::level::err);
    benchmark::RegisterBenchmark("bendmeasurement/synthetic_20_bends_60deg", drawCorrugated, 60.0, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bendmeasurement/synthetic_20_bends_90deg", drawCorrugated, 90.0, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bendmeasurement/synthetic_20_bends_90deg_100_holes", drawCorrugated, 90.0, true)
        ->Unit(benchmark::kMillisecond);
    const auto root = sheetbodies::fixturesRoot();
    for (const char* folder : { "step", "generated" }) {
        if (!std::filesystem::exists(root / folder)) {
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            const std::string name = entry.path().filename().string();
            const bool sheet
                = name.rfind("sm_", 0) == 0 || (std::string(folder) == "generated" && name.rfind("tube", 0) != 0);
            if (entry.path().extension() == ".step" && sheet) {
                files.push_back(std::string(folder) + "/" + name);
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            benchmark::RegisterBenchmark(("bendmeasurement/" + file).c_str(), drawFixture, file)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}

const int registered = registerAll();

} // namespace
