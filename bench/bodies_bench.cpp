// Bodies end to end: a STEP import against the kit's own read and transfer,
// stored bodies shared by many nodes, face distances of a large body, and a
// sheet part drawn as one polygon of many edges (the region from its loose
// segments, its prism, the prism's glTF and STEP files).
#include <kelo/testing/fixtures.h>
#include <nkcore/deadline.h>
#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/facedistancematrix.h>
#include <nkgeo/d3/gltf/glb.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/sheetassembly.h>
#include <nkgeo/d3/stepexport.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/step.h>
#include <nkgeo/kit/stepinprocess.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::string fixture(const std::string& relative)
{
    return kelo::testing::readFixture(relative);
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The whole import (read, bodies, topology index, tessellation) and the kit's
// read and transfer alone, in the same iteration; "ratio" is whole / kit.
void BM_ImportLargestFixture(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::off);
    const std::string text = fixture("step/tube_square_perforated_1to48.step");
    if (text.empty()) {
        state.SkipWithError("fixture absent");
        return;
    }
    double whole = 0.0;
    double kitOnly = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(kit::transferStepOnly(text));
        kitOnly += seconds(start);
        start = std::chrono::steady_clock::now();
        const auto root = readStep(text);
        for (const auto& pre : root->collectPreBreps()) {
            benchmark::DoNotOptimize(pre->brep());
        }
        whole += seconds(start);
    }
    state.counters["kit_s"] = kitOnly / state.iterations();
    state.counters["whole_s"] = whole / state.iterations();
    state.counters["ratio"] = whole / kitOnly;
}
BENCHMARK(BM_ImportLargestFixture)->Unit(benchmark::kMillisecond)->Iterations(3);

// An assembly of 200 instances of one imported part, with its mesh and mass values computed.
void BM_AssemblySaveLoad200Instances(benchmark::State& state)
{
    const std::string text = fixture("step/sm_hat_bracket_t2.step");
    if (text.empty()) {
        state.SkipWithError("fixture absent");
        return;
    }
    const auto brep = readStep(text)->collectPreBreps().at(0)->brep();
    brep->sharedData()->areaVolumeCentroid.get();
    auto root = Assembly::create();
    for (int i = 0; i < 200; ++i) {
        auto leaf = Assembly::create();
        leaf->setBrep(brep);
        leaf->name = "instance " + std::to_string(i);
        leaf->coordinateSystem.origin = Vector3d(100.0 * i, 0, 0);
        root->addSubAssembly(leaf);
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::stringstream ss;
        if (!saveAssembly(root, ss)) {
            state.SkipWithError("save failed");
            return;
        }
        bytes = ss.str().size();
        benchmark::DoNotOptimize(loadAssembly(ss));
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AssemblySaveLoad200Instances)->Unit(benchmark::kMillisecond);

// 1667 separate boxes: 10,002 faces; every box's top against its bottom.
void BM_FaceDistanceMatrix10000Faces(benchmark::State& state)
{
    std::vector<kit::Body> boxes;
    for (int i = 0; i < 1667; ++i) {
        boxes.push_back(kit::makeBox(Point3d(2.0 * (i % 41), 2.0 * (i / 41), 0), 1, 1, 1));
    }
    const auto brep
        = Brep::create(std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeCompound(boxes))));
    const PolyBrep& mesh = brep->sharedData()->polyBrep.get();
    std::vector<std::pair<FaceDescriptor, FaceDescriptor>> pairs;
    for (std::uint32_t f = 0; f + 1 < brep->faceCount(); f += 6) {
        pairs.emplace_back(FaceDescriptor(f), FaceDescriptor(f + 1));
    }
    benchmark::DoNotOptimize(mesh);
    for (auto _ : state) {
        FaceDistanceMatrix matrix(brep, 1e-3);
        for (const auto& [a, b] : pairs) {
            benchmark::DoNotOptimize(matrix.distance(a, b));
            benchmark::DoNotOptimize(matrix.distance(a, b));
        }
    }
    state.counters["faces"] = brep->faceCount();
    state.counters["pairs"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_FaceDistanceMatrix10000Faces)->Unit(benchmark::kMillisecond);

// The loose segments of an irregular star-shaped outline of n edges (radius
// waving between 60 and 140 mm, every other vertex pulled in: spiky), with a
// round hole in its middle, in a shuffled order as a client may send them.
std::vector<d2::Segment> spikyOutline(int n)
{
    std::vector<d2::Segment> segments;
    const double pi = std::acos(-1.0);
    auto vertex = [&](int i) {
        const double t = 2.0 * pi * (i % n) / n;
        const double r = (100.0 + 40.0 * std::sin(7.0 * t)) * ((i % 2 == 0) ? 1.0 : 0.97);
        return Point2d(r * std::cos(t), r * std::sin(t));
    };
    for (int i = 0; i < n; ++i) {
        segments.emplace_back(vertex(i), vertex(i + 1));
    }
    for (int i = 0; i < n; i += 2) {
        std::swap(segments[static_cast<std::size_t>(i)], segments[static_cast<std::size_t>((i * 7919) % n)]);
    }
    segments.emplace_back(Point2d(10, 0), Point2d(-10, 0), Point2d(0, 0), d2::Segment::Type::arcCw);
    segments.emplace_back(Point2d(-10, 0), Point2d(10, 0), Point2d(0, 0), d2::Segment::Type::arcCw);
    return segments;
}

d2::InnerOuterPolygon spikyRegion(int n)
{
    return *d2::buildInnerOuterPolygons(spikyOutline(n), 1e-4, nullptr);
}

// The region of a drawn part from its loose segments, as the scripts' createIop.
void BM_RegionFromSegments(benchmark::State& state)
{
    const auto segments = spikyOutline(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto region = d2::buildInnerOuterPolygons(segments, 1e-4, nullptr);
        if (!region) {
            state.SkipWithError("no region");
            return;
        }
        benchmark::DoNotOptimize(region);
    }
    state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_RegionFromSegments)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The part's prism with its topology index, as the scripts' fromIop.
void BM_SheetPrismOfPolygon(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    const auto region = spikyRegion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto node = createSheetAssembly(region, 2.0, "part");
        if (node->brep()->faceCount() == 0) {
            state.SkipWithError("no faces");
            return;
        }
        benchmark::DoNotOptimize(node);
    }
}
BENCHMARK(BM_SheetPrismOfPolygon)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same part's area by the search for loops and their nesting, which a
// region takes that its check refuses (and which every region took before).
void BM_AreaByLoopSearch(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    const auto region = spikyRegion(static_cast<int>(state.range(0)));
    std::vector<kit::Curve> curves;
    for (const auto& segment : region.outerPolygon.segments) {
        curves.push_back(kit::segmentCurve(segment));
    }
    for (const auto& hole : region.innerPolygons) {
        for (const auto& segment : hole.segments) {
            curves.push_back(kit::segmentCurve(segment));
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(d2::createAreaFromCurves(curves, 1e-4));
    }
}
BENCHMARK(BM_AreaByLoopSearch)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The glTF file of a fresh prism (meshing and draco compression included).
void BM_GlbOfPolygonPrism(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    const auto region = spikyRegion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const auto node = createSheetAssembly(region, 2.0, "part");
        state.ResumeTiming();
        benchmark::DoNotOptimize(gltf::createGlb(*node, {}));
    }
}
BENCHMARK(BM_GlbOfPolygonPrism)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same file under a run limit of 100 ms: the time until the run's stop
// ends the meshing (the part of the meshing that does not look at the stop).
void BM_GlbOfPolygonPrismStopped(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    const auto region = spikyRegion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const auto node = createSheetAssembly(region, 2.0, "part");
        auto stop
            = std::make_shared<nkcore::RunStop>(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        const nkcore::ScopedRunStop scoped(stop);
        state.ResumeTiming();
        try {
            benchmark::DoNotOptimize(gltf::createGlb(*node, {}));
            state.SkipWithError("the file was made within the limit");
            return;
        } catch (const nkcore::DeadlineExceeded&) {
        }
    }
}
BENCHMARK(BM_GlbOfPolygonPrismStopped)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The STEP file of a fresh prism.
void BM_StepOfPolygonPrism(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    const auto region = spikyRegion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<const Assembly> node = createSheetAssembly(region, 2.0, "part");
        state.ResumeTiming();
        const auto text = createStep(node, {});
        if (!text) {
            state.SkipWithError("no STEP text");
            return;
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StepOfPolygonPrism)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
