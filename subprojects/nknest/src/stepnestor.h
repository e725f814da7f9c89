#pragma once
// The general strategy without clusters: the prepared input of the steps and
// the step state that fills one sheet after another, each new sheet by one
// genetic search, the last one laid again while the parts' maxima allow.

#include "deadline.h"
#include "presteps.h"
#include "search.h"

#include <nknest/partcounter.h>
#include <nknest/records.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nknest::nesting {

struct PreparedInput {
    std::vector<api::InputIop> parts;
    api::GlobalSettings settings;
    PolygonInformation preStepResult;
    detail::Weights weights = detail::defaultWeights;
    // The end of the whole call's time, shared by the tables and every search.
    detail::Deadline deadline;
};

// How many more times a sheet holding `onSheet[p]` copies of each part can be
// laid while every part stays within its maximum: 0 as soon as one part is
// beyond it, unbounded for a sheet without copies.
std::int64_t repeatableTimes(const std::vector<api::InputIop>& parts, const std::vector<std::int32_t>& placed,
    const std::vector<std::int64_t>& onSheet);

// Computes the pre-steps of `parts` under `settings` (NestingInputError for
// refused input; TimeRanOut when `deadline` passes before they are done).
PreparedInput buildNestingProblem(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    const detail::Deadline& deadline = {});

class StepNestor;

} // namespace nknest::nesting

namespace nknest {

// The share of the boundary's area that a sheet leaves free: 1 for a sheet
// without placements, else the boundary's area less the area of every placed
// part, over the boundary's area. With `storedAreas` a part counts with its
// stored area, else with the area of its contour computed anew. The problem's
// boundary has area (the problem's build refuses one without).
double unusedAreaFraction(const nesting::PreparedInput& problem, const SheetNesting& entry, bool storedAreas);

} // namespace nknest

namespace nknest::nesting {

class StepNestor {
public:
    explicit StepNestor(PreparedInput input);

    // Adds sheets, at most `sheetsLeft` (at least 1): a new layout, or as many
    // more sheets of the last one as every part's maximum allows, counted at
    // once so that a count near the 32-bit limit does not mean as many rounds.
    // 0 when every part has reached its maximum, the demand is empty or the
    // search placed nothing.
    std::int64_t step(std::int64_t sheetsLeft);

    // The parts of the last angle concept in the settings that fit nowhere.
    std::vector<std::int32_t> unplaceableParts() const;

    PreparedInput input;
    PartCounter counter;
    // Placements refer to the input's parts.
    std::vector<api::Nesting> nestings;

private:
    const detail::Problem& layoutProblem() const;
    // One genetic search for one new sheet under `demand`; none when the
    // search places nothing.
    std::optional<api::Nesting> nestSheet(std::vector<std::pair<std::int32_t, std::int32_t>> demand);
    // The placed instances of a search result as a sheet laid once.
    api::Nesting decodeResult(const detail::SearchResult& result) const;
    // Counts `times` more copies of a sheet holding `onSheet` of each part.
    void recordNesting(const std::vector<std::int64_t>& onSheet, std::int64_t times);
    std::vector<std::int64_t> lastOnSheet_;
    std::vector<bool> maxReached_;
};

} // namespace nknest::nesting
