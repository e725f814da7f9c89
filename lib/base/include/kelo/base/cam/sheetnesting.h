#pragma once
// The nesting of flat parts into a sheet outline with the nesting engine, and
// the sheet work step whose representation is that nesting.

#include <kelo/base/cam/nestorinput.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepresult.h>

#include <nknest/records.h>

#include <memory>
#include <optional>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam {

// Whether `timeout` may be a nesting's timeout: a finite number, not below 0.
bool validTimeout(double timeout);

// The time limit in milliseconds of a timeout in seconds (`seconds`) or in
// milliseconds: whole milliseconds, at least 1 for any time above 0, 0 (no
// limit) for 0, and the largest 64-bit value for a time beyond it. Throws
// cam::Exception for a timeout that validTimeout refuses.
std::int64_t timeoutMilliseconds(double timeout, bool seconds);

// The engine's settings for one nesting. Those of the sheet work step
// (`sheetWorkStep`) let the engine pre-nest blocks of parts that are needed
// many times and read the timeout in seconds; those of the script nesting
// read it in milliseconds. Throws cam::Exception for input the engine cannot
// work with (non-finite numbers, a negative timeout, negative or crossed
// counts, a degenerate outline).
nknest::api::GlobalSettings nestingSettings(const NestorInput& input, const NestorConfig& config, bool sheetWorkStep);

// One prepared part per input part, in input order: outer contour
// counter-clockwise, holes clockwise, the rotations in radians.
std::vector<nknest::api::InputIop> prepareNestingParts(
    const NestorInput& input, const nknest::api::GlobalSettings& settings);

NestingResult runNesting(const std::vector<nknest::api::InputIop>& parts, const nknest::api::GlobalSettings& settings,
    std::int32_t numRelevantNestings);

// One body per placement, the sheets laid out along +y, 10 apart, the last
// nesting at the bottom.
std::shared_ptr<const nkgeo::d3::Assembly> nestingAssembly(const NestingResult& result, double thickness);

// The sheet node's new step: its representation is the nesting.
WorkStepResult updateNestorInput(const WorkStep& workStep, const SheetUpdateInput& input);

namespace nest2 {

inline std::vector<nknest::api::InputIop> prepareParts(
    const NestorInput& input, const nknest::api::GlobalSettings& settings)
{
    return prepareNestingParts(input, settings);
}

// Empty when no nesting was found, also when the timeout, which bounds the
// whole call, ends before the parts' no-fit tables are made.
std::optional<TwoDimRepresentation> nest(const NestorInput& input, const NestorConfig& config);

} // namespace nest2

} // namespace kelo::cam
