#pragma once
// What a caller asks a two-dimensional nesting for: the flat parts with their
// counts, the sheet outline they go into, and the time the search may take.

#include <kelo/base/cam/worksteptype.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>

#include <cstdint>
#include <vector>

namespace kelo::cam {

struct NestorInput {
    struct Part {
        nkgeo::d2::InnerOuterPolygon iop;
        std::int32_t minCount = 0;
        std::int32_t maxCount = 0;
        // Degrees; empty lets the nesting choose from the part's shape.
        std::vector<double> fixedRotations;
    };

    std::vector<Part> parts;
    nkgeo::d2::Polygon targetBoundary;
    // Kept between nested parts, in drawing units.
    double nestingDistance = 0.;
};

struct NestorConfig {
    // The time a search may take: seconds per sheet search for the sheet work
    // step (a fraction of a second too), whole milliseconds for the whole call
    // of the script nesting. 0 leaves the search bounded by its generation
    // counts only.
    double timeout = 0.;
    // Below 1: as many sheets as the parts need.
    std::int32_t numRelevantNestings = 0;
};

// The update input of a sheet node.
struct SheetUpdateInput {
    NestorInput nestorInput;
    NestorConfig nestorConfig;
};

// The update input a node of the given work step type reads back from its
// pre-processing hook; only sheet nodes take one.
template <WorkStepType type> struct WorkStepUpdateInputOf;
template <> struct WorkStepUpdateInputOf<WorkStepType::sheet> {
    using Type = SheetUpdateInput;
};
template <WorkStepType type> using WorkStepUpdateInput = typename WorkStepUpdateInputOf<type>::Type;

} // namespace kelo::cam
