// A nested sheet of 400 parts with 3 holes each (1,600 contours): the part
// handler's pass over it, and the lead-ins and lead-outs of all its contours.
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segment.h>

#include <benchmark/benchmark.h>
#include <nkcam/manufacturer/trumpf/laser/approach.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/parthandler.h>

#include <memory>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

// 20 x 20 parts of four widths, each with a round hole, a square hole and a
// slot with round ends; hints 1 for the parts, 0 for the holes.
nkcam::manufacturer::trumpf::laser::PartHandler sheetOf400Parts()
{
    nkcam::manufacturer::trumpf::laser::PartHandler h;
    for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 20; ++col) {
            const double x = 10.0 + 150.0 * col;
            const double y = 10.0 + 70.0 * row;
            const double w = 100.0 + 10.0 * ((row + col) % 4);
            h.contours.push_back(nkgeo::d2::createRectangle(Point2d { x, y }, Point2d { x + w, y + 50.0 }));
            h.contours.emplace_back(Polygon({ Segment(Point2d { x + 20.0, y + 25.0 }, Point2d { x + 20.0, y + 25.0 },
                Point2d { x + 14.0, y + 25.0 }, Segment::Type::arcCw) }));
            h.contours.push_back(
                nkgeo::d2::createRectangle(Point2d { x + 30.0, y + 15.0 }, Point2d { x + 50.0, y + 35.0 }));
            const double sx = x + 60.0;
            h.contours.emplace_back(Polygon({ Segment(Point2d { sx, y + 20.0 }, Point2d { sx + 20.0, y + 20.0 }),
                Segment(Point2d { sx + 20.0, y + 20.0 }, Point2d { sx + 20.0, y + 30.0 },
                    Point2d { sx + 20.0, y + 25.0 }, Segment::Type::arcCcw),
                Segment(Point2d { sx + 20.0, y + 30.0 }, Point2d { sx, y + 30.0 }),
                Segment(Point2d { sx, y + 30.0 }, Point2d { sx, y + 20.0 }, Point2d { sx, y + 25.0 },
                    Segment::Type::arcCcw) }));
            h.declaredKinds.insert(h.declaredKinds.end(), { 1, 0, 0, 0 });
        }
    }
    return h;
}

void PartHandlerProcess400Parts(benchmark::State& state)
{
    const nkcam::manufacturer::trumpf::laser::PartHandler input = sheetOf400Parts();
    for (auto _ : state) {
        state.PauseTiming();
        nkcam::manufacturer::trumpf::laser::PartHandler h;
        h.contours = input.contours;
        h.declaredKinds = input.declaredKinds;
        // Derived polygon data is computed lazily; a real sheet has it ready.
        for (const auto& c : h.contours) {
            benchmark::DoNotOptimize(c.boundarySamples());
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(h.process());
    }
}
BENCHMARK(PartHandlerProcess400Parts)->Unit(benchmark::kMillisecond);

// A normal lead-in, the longest settings lead-in and a lead-out at the first
// sample of every contour, on a fresh builder each time.
void ApproachesFor1600Contours(benchmark::State& state)
{
    using namespace nkcam::manufacturer::trumpf::laser;
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>(sheetOf400Parts());
    handler->process();
    handler->contourData.resize(handler->contours.size());
    for (auto& d : handler->contourData) {
        d.contourTypeCode = 100;
        d.kindCode = 1;
    }
    LaserTechnology technology;
    technology.sheet = { 3020.0, 1420.0, 2.0 };
    technology.machine.name = "L20";
    technology.cutTechnologies.push_back(defaultCutTechnology(2.0, "L20"));
    technology.cutTechnologies.back().name = "T1";
    for (auto _ : state) {
        const Approach approach(technology, handler, nullptr);
        for (std::uint32_t c = 0; c < handler->contours.size(); ++c) {
            const nkgeo::d1::IntervalIndex start { 0 };
            benchmark::DoNotOptimize(approach.normalLeadIn("T1", c, start, true));
            benchmark::DoNotOptimize(approach.longestSettingsLeadIn("T1", c, start, true, false));
            benchmark::DoNotOptimize(
                approach.leadOut("T1", c, handler->contours[c].boundarySamples().points[start], 0.0));
        }
    }
}
BENCHMARK(ApproachesFor1600Contours)->Unit(benchmark::kMillisecond);

} // namespace
