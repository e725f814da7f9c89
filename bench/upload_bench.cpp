// One sheet-metal upload with the shipped hooks beside the library's own read,
// sheet detection, unfolding and flat pattern of the same file, per fixture
// model, run alternately in one process so that both see the same load. The
// upload is measured inside the program from the add to the processed graph;
// the yardstick in this process from the file's text to the flat area. Each
// side keeps its fastest of seven runs, so that a burst of load on a shared
// machine seldom reaches every run of one side; `over_unfolding` is the
// upload's time over the yardstick's. Skipped without the fixtures.
#include "programrun.h"
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* uploadModule = R"(
export function run() {
  var file = kelo.sharedData.positionalArguments()[0];
  var input = { type: 'assembly', content: { data: kelo.io.fs.readFile(file), id: file } };
  var start = Date.now();
  kelo.graphManipulator.add([input]);
  var ms = Date.now() - start, types = {};
  kelo.graph.vertices().forEach(function (v) {
    var t = String(kelo.node.processType(v));
    types[t] = (types[t] || 0) + 1;
  });
  return { ms: ms, types: types };
}
)";

class Home : public kelo::bench::ProgramHome {
public:
    Home()
        : ProgramHome("kelo-upload-bench", { { "upload.js", uploadModule } })
    {
    }
};

const char* const sheetFixtures[] = { "step/sm_base_tray_t2.step", "step/sm_center_bracket_t2.step",
    "step/sm_cover_t0p8.step", "step/sm_front_panel_t2.step", "step/sm_hat_bracket_t2.step",
    "step/sm_lidar_support_t1p2.step", "step/sm_side_panel_t0p8.step", "step/sm_support_bracket_t1p2.step",
    "step/sm_wheel_bracket_inner_t2.step", "step/sm_wheel_bracket_outer_t2.step" };

struct Upload {
    double ms = 0;
    std::string label;
};

std::optional<Upload> upload(const std::string& path, std::string& error)
{
    const Home home;
    const std::vector<std::string> arguments { "--script-dir", home.scripts(), "-c", "-m", "upload.js", "--function",
        "run", path };
    const std::string out = kelo::bench::runProgram(KELOCLI_PATH, arguments).out;
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    const QJsonObject result = answer.value("return").toObject();
    if (answer.value("type").toString() != "Success" || !result.contains("ms")) {
        error = "the upload failed: " + out.substr(0, 2000);
        return std::nullopt;
    }
    Upload run { result.value("ms").toDouble(), {} };
    const QJsonObject types = result.value("types").toObject();
    for (auto it = types.begin(); it != types.end(); ++it) {
        run.label += (run.label.empty() ? "" : " ") + it.key().toStdString() + "=" + std::to_string(it.value().toInt());
    }
    return run;
}

// Milliseconds from the file to the flat area; none when the model is no
// bent sheet the library unfolds.
std::optional<double> unfoldingMs(const std::string& relative, double& bends)
{
    const auto start = std::chrono::steady_clock::now();
    const auto brep = sheetbodies::fixtureBrep(relative);
    if (!brep) {
        return std::nullopt;
    }
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty()) {
        return std::nullopt;
    }
    const auto part = std::make_shared<const nkcad::Part>(std::move(parts.front()));
    const auto graph = nkcad::bendgraph::unfold(part, true);
    if (graph.numEdges() < graph.numVertices()) {
        benchmark::DoNotOptimize(nkcad::bendgraph::flatArea(graph, nkcad::bendgraph::flatLayout(graph)));
    }
    bends = static_cast<double>(graph.numEdges());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_UploadBesideUnfolding(benchmark::State& state, const char* relative)
{
    const auto path = kelo::testing::fixturePath(relative);
    if (path.empty()) {
        state.SkipWithError(kelo::testing::fixtureAbsent(relative).c_str());
        return;
    }
    double fastestUpload = std::numeric_limits<double>::infinity();
    double fastestUnfolding = std::numeric_limits<double>::infinity();
    double bends = 0;
    std::string label;
    for (auto _ : state) {
        const auto unfolding = unfoldingMs(relative, bends);
        if (!unfolding) {
            state.SkipWithError("the library does not unfold the model");
            return;
        }
        std::string error;
        const auto run = upload(path.string(), error);
        if (!run) {
            state.SkipWithError(error.c_str());
            return;
        }
        fastestUnfolding = std::min(fastestUnfolding, *unfolding);
        fastestUpload = std::min(fastestUpload, run->ms);
        label = run->label;
        state.SetIterationTime(run->ms / 1000.0);
    }
    state.counters["unfolding_ms"] = fastestUnfolding;
    state.counters["upload_ms"] = fastestUpload;
    state.counters["over_unfolding"] = fastestUpload / fastestUnfolding;
    state.counters["bends"] = bends;
    state.SetLabel(label);
}

const bool registered = [] {
    for (const char* relative : sheetFixtures) {
        std::string name = relative;
        name = name.substr(name.find('/') + 1);
        name = name.substr(0, name.find('.'));
        benchmark::RegisterBenchmark(("BM_UploadBesideUnfolding/" + name).c_str(), BM_UploadBesideUnfolding, relative)
            ->Iterations(7)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
