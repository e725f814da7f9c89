// The feature passes of sheet detection on a 2 mm plate with a grid of
// countersunk holes (25 and 100 of them, so that the growth with the hole
// count shows). The sheet is detected once; one iteration copies it with no
// face distances measured yet, as the detection hands it over, and runs the
// feature search, the pocket pass and the countersinking pass.

#include <nkcad/features/surfacefeatures.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

namespace kit = nkgeo::kit;
using nkgeo::Point3d;

std::shared_ptr<nkgeo::d3::Brep> countersunkPlate(int columns, int rows)
{
    kit::Body plate = kit::makeBox(Point3d(0, 0, 0), 10.0 * columns, 10.0 * rows, 2.0);
    // Tools of one cut must not overlap: the cones first, then the holes.
    std::vector<kit::Body> cones;
    std::vector<kit::Body> holes;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const double x = 10.0 * i + 5.0;
            const double y = 10.0 * j + 5.0;
            cones.push_back(kit::makeCone(Point3d(x, y, 1.0), 1.6, 3.6, 2.0));
            holes.push_back(kit::makeCylinder(Point3d(x, y, -1.0), 1.6, 2.5));
        }
    }
    for (auto* tools : { &cones, &holes }) {
        if (!kit::solidBooleanOperation(plate, kit::makeCompound(*tools), kit::BooleanType::subtract)) {
            throw std::runtime_error("holes not cut");
        }
    }
    return nkgeo::d3::Brep::fromKitBody(std::move(plate));
}

void BM_CountersinkFeatures(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    const auto brep = countersunkPlate(columns, 5);
    const auto sheet = nkcad::detectSheet(*brep, true);
    if (!sheet) {
        state.SkipWithError("no sheet detected");
        return;
    }
    std::size_t elements = 0;
    std::vector<int> kinds;
    for (auto _ : state) {
        // A sheet of its own each time: copies share their face distances.
        nkcad::Sheet fresh(*sheet);
        fresh.faceDistances = nkcad::SheetFaceDistances();
        auto features = nkcad::detectSheetFeatures(std::move(fresh));
        elements = features.size();
        kinds.assign(6, 0);
        for (const auto& f : features) {
            ++kinds[f.index()];
        }
        benchmark::DoNotOptimize(features.data());
    }
    state.counters["holes"] = columns * 5;
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["faces"] = brep->faceCount();
    state.counters["countersinkings"] = kinds.at(4);
    state.counters["protrusions"] = kinds.at(1);
    state.counters["beadings"] = kinds.at(2);
    state.counters["pockets"] = kinds.at(3);
}
BENCHMARK(BM_CountersinkFeatures)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
