// The unbend volume on the unfolding road: one curve mapped through it, a bend
// face with holes developed flat, and part detection of the largest model.
#include "support/sheetbodies.h"

#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/facearea.h>
#include <nkgeo/kit/bspline.h>
#include <nkgeo/volume/unbendvolume.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

using namespace nkgeo;
using d3::BodyBuilder;
using d3::BuilderFrame;

void mapCurve(benchmark::State& state)
{
    const volume::IwUnbendVolume v(Point3d(0, 0, 5), Vector3d { 0, 1, 0 }, Vector3d { 0, 0, -1 }, 5.0, 0.01);
    // A curve on the bend cylinder, as a bend face's edges are.
    std::vector<Point3d> poles;
    for (int i = 0; i <= 6; ++i) {
        const double a = -0.8 + 1.6 * i / 6.0;
        poles.emplace_back(5.0 * std::sin(a), 3.0 * i, 5.0 - 5.0 * std::cos(a));
    }
    const kit::Curve curve = kit::makeBsplineCurve(3, poles, { 0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1 });
    for (auto _ : state) {
        benchmark::DoNotOptimize(d3tod2::mappedCurve(curve, v));
    }
}
BENCHMARK(mapCurve)->Unit(benchmark::kMicrosecond);

// The upper half of a tube of radius 20 and length 200 with 20 radial holes.
void unbentFaceWithHoles(benchmark::State& state)
{
    auto body = BodyBuilder::cylinder(200, 20, BuilderFrame {});
    auto bore = BodyBuilder::cylinder(220, 18, BuilderFrame { Point3d(0, 0, -10) });
    BodyBuilder::merge(2, body, bore);
    auto lower = BodyBuilder::box(60, 30, 240, BuilderFrame { Point3d(-30, -30, -20) });
    BodyBuilder::merge(2, body, lower);
    for (int i = 0; i < 20; ++i) {
        const double a = (i % 2 == 0 ? 0.6 : 2.5);
        auto hole = BodyBuilder::cylinder(30, 2,
            BuilderFrame {
                Point3d(0, 0, 5.0 + 9.5 * i), Vector3d { -std::sin(a), std::cos(a), 0 }, Vector3d { 0, 0, 1 } });
        BodyBuilder::merge(2, body, hole);
    }
    const auto brep = BodyBuilder::toBrep(body);
    d3::FaceDescriptor face(0);
    double best = 0.0;
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        const auto shape = d3::surfaceShape(*brep, d3::FaceDescriptor(f), 1e-4);
        const double a = d3::faceArea(*brep, d3::FaceDescriptor(f));
        if (shape && shape->index() == 1 && a > best) {
            best = a;
            face = d3::FaceDescriptor(f);
        }
    }
    CoordinateSystem3d frame;
    frame.origin = Vector3d { 0, 20, 100 };
    const Vector3d x { -1, 0, 0 }, y { 0, 0, 1 }, z { 0, -1, 0 };
    for (std::size_t r = 0; r < 3; ++r) {
        frame.rotationMatrix(r, 0) = x[r];
        frame.rotationMatrix(r, 1) = y[r];
        frame.rotationMatrix(r, 2) = z[r];
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(d3tod2::unbendFace(*brep, face, frame, 20.0));
    }
    state.counters["inner loops"] = static_cast<double>(brep->loopUses(d3::FaceUseDescriptor(2 * face.value())).size());
}
BENCHMARK(unbentFaceWithHoles)->Unit(benchmark::kMillisecond);

// The largest fixture model, read afresh for every run so that its tessellation
// is part of the time, as it is for a newly imported body.
void detectLargestModel(benchmark::State& state)
{
    const char* file = "step/tube_square_perforated_1to48.step";
    for (auto _ : state) {
        state.PauseTiming();
        const auto brep = sheetbodies::fixtureBrep(file);
        if (!brep) {
            state.SkipWithError("shared fixtures absent");
            return;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(nkcad::detectParts(*brep, true));
    }
}
BENCHMARK(detectLargestModel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
