// The nesting of a 50-part job on sheets as a sheet work step runs it: 50 part
// kinds (plates with holes, L brackets, discs) with 1 to 4 copies each on
// 3000 x 1500 sheets, 10 apart. The search time per sheet is
// KELO_SHEET_NEST_S seconds (60 unless set); sheets used, placed
// copies and the independent layout check are printed.
#include "layoutchecker.h"

#include <kelo/base/cam/sheetnesting.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace {

// Builds a fixed job of 50 part kinds, has the work-step code nest it under a time limit, and then
// checks the layout apart from the timing. The last reply is translated into the nesting engine's
// own result type, because the layout checker reads that type. The checker gets parts and settings
// prepared afresh from the same input and configuration, so both must stay unchanged between the
// nesting and the check.
nkgeo::d2::Polygon closedPath(const std::vector<nkgeo::Point2d>& points)
{
    nkgeo::d2::Path path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        path.emplace_back(points[i], points[(i + 1) % points.size()]);
    }
    return nkgeo::d2::Polygon(path);
}

// Sizes follow from the index, so each run gets the same job. Widths go from 80 to 250 and heights
// from 40 to 178; as 11 and 7 share no factor, no pair of width and height repeats within 50
// parts.
kelo::cam::NestorInput fiftyPartJob()
{
    kelo::cam::NestorInput input;
    input.targetBoundary = nkgeo::d2::createRectangle({ 0, 0 }, { 3000, 1500 });
    input.nestingDistance = 10;
    for (int i = 0; i < 50; ++i) {
        const double w = 80 + 17 * (i % 11);
        const double h = 40 + 23 * (i % 7);
        const int count = 1 + i % 4;
        nkgeo::d2::InnerOuterPolygon iop;
        switch (i % 3) {
        case 0:
            iop.outerPolygon = nkgeo::d2::createRectangle({ 0, 0 }, { w, h });
            // The arguments are opposite corners, so the hole sits off centre: for i = 0 the plate
            // is 80 x 40 and the hole runs from (20, 10) to (40, 20).
            iop.innerPolygons.push_back(nkgeo::d2::createRectangle({ w / 4, h / 4 }, { w / 2, h / 2 }));
            break;
        case 1:
            iop.outerPolygon
                = closedPath({ { 0, 0 }, { w, 0 }, { w, h / 3 }, { w / 3, h / 3 }, { w / 3, h }, { 0, h } });
            break;
        default: {
            // The disc uses the height alone, and two half arcs close the circle.
            const double r = h / 2;
            nkgeo::d2::Path path { nkgeo::d2::Segment({ r, 0 }, { -r, 0 }, { 0, 0 }, nkgeo::d2::Segment::Type::arcCcw),
                nkgeo::d2::Segment({ -r, 0 }, { r, 0 }, { 0, 0 }, nkgeo::d2::Segment::Type::arcCcw) };
            iop.outerPolygon = nkgeo::d2::Polygon(path);
        }
        }
        // Both counts are the same. Over the 50 kinds they add up to 123 copies: twelve rounds of
        // 1 + 2 + 3 + 4, then 1 + 2.
        input.parts.push_back({ std::move(iop), count, count, {} });
    }
    return input;
}

void BM_SheetWorkStepFiftyParts(benchmark::State& state)
{
    const char* seconds = std::getenv("KELO_SHEET_NEST_S");
    // A value that is set but is not a number becomes 0 through atof, not 60.
    const kelo::cam::NestorConfig config { seconds ? std::atof(seconds) : 60., 0 };
    const auto input = fiftyPartJob();
    kelo::cam::WorkStep step;
    step.type = kelo::cam::WorkStepType::sheet;
    step.content = kelo::cam::WorkStepDataContent<kelo::cam::WorkStepType::sheet> { 2. };
    kelo::cam::WorkStepResult reply;
    for (auto _ : state) {
        reply = kelo::cam::updateNestorInput(step, { input, config });
        benchmark::DoNotOptimize(reply);
    }
    if (!reply.workStep.twoDimRep) {
        std::cout << "no nesting\n";
        return;
    }
    const auto& result = reply.workStep.twoDimRep->nestingResult;
    nknest::api::Result engine;
    long long sheets = 0;
    long long placed = 0;
    // The order of the parts is kept, since the partIndex of each placed copy is carried over
    // unchanged below.
    for (const auto& part : result.parts) {
        engine.parts.parts.push_back({ part.iop, part.area, 0., part.inputIndex });
    }
    for (const auto& nesting : result.nestings) {
        nknest::api::Nesting n;
        n.multiplicity = nesting.multiplicity;
        for (const auto& p : nesting.nestedParts) {
            n.nestedParts.push_back({ p.partIndex, p.transformation });
        }
        // One nesting stands for multiplicity equal sheets: 12 copies with multiplicity 3 count as
        // 3 sheets and 36 placed copies.
        sheets += nesting.multiplicity;
        placed += static_cast<long long>(nesting.nestedParts.size()) * nesting.multiplicity;
        engine.nestings.push_back(std::move(n));
    }
    const auto settings = kelo::cam::nestingSettings(input, config, true);
    const auto checked
        = nknest::testing::checkLayout(kelo::cam::prepareNestingParts(input, settings), settings, engine, true);
    long long asked = 0;
    for (const auto& part : input.parts) {
        asked += part.maxCount;
    }
    std::cout << "sheets " << sheets << ", placed " << placed << " of " << asked << ", layout "
              << (checked.errors.empty() ? "valid" : checked.errors) << "\n";
}

BENCHMARK(BM_SheetWorkStepFiftyParts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
