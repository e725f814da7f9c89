/*
 * Checks the ready layouts once on construction, so that step can use their part indices directly.
 * Each step moves nextLayout past layouts that are empty or no longer fit, books the first usable
 * one in placed and maxReached, and appends it to nestings with its repeat count.
 */
#include "precomputednestor.h"

#include "stepnestor.h"

#include <nknest/nestexception.h>

#include <algorithm>
#include <string>
#include <utility>

namespace nknest::nesting {

PrecomputedNestor::PrecomputedNestor(
    std::vector<api::InputIop> inputParts, api::GlobalSettings runSettings, std::vector<PrecomputedLayout> ready)
    : parts(std::move(inputParts))
    , settings(std::move(runSettings))
    , layouts(std::move(ready))
    , placed(parts.size(), 0)
    , maxReached(parts.size(), 0)
{
    for (std::size_t l = 0; l < layouts.size(); ++l) {
        if (layouts[l].count < 0) {
            throw NestingInputError("nesting layout " + std::to_string(l) + " has a negative count");
        }
        for (const auto& placement : layouts[l].placements) {
            if (placement.partIndex >= parts.size()) {
                throw NestingInputError("nesting layout " + std::to_string(l) + " places part "
                    + std::to_string(placement.partIndex) + " of " + std::to_string(parts.size()));
            }
        }
    }
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // A part with no instances wanted has reached its maximum before the first step.
        maxReached[p] = parts[p].maxCount <= 0 ? 1 : 0;
    }
}

std::int64_t PrecomputedNestor::step(std::int64_t sheetsLeft)
{
    while (nextLayout < layouts.size() && sheetsLeft > 0) {
        // The index moves on before the layout is tried, so each layout gets one turn: a count of
        // 5 with 3 sheets left lays at most 3.
        const PrecomputedLayout& layout = layouts[nextLayout++];
        if (layout.placements.empty()) {
            continue;
        }
        std::vector<std::int64_t> onSheet(parts.size(), 0);
        for (const auto& placement : layout.placements) {
            ++onSheet[placement.partIndex];
        }
        // The tightest limit wins: a count of 5, 4 sheets left and 2 possible repeats give 2.
        const std::int64_t times
            = std::min({ std::int64_t { layout.count }, sheetsLeft, repeatableTimes(parts, placed, onSheet) });
        if (times <= 0) {
            continue;
        }
        for (std::size_t p = 0; p < parts.size(); ++p) {
            // Within the maximum by repeatableTimes, so within 32 bits.
            placed[p] = static_cast<std::int32_t>(placed[p] + onSheet[p] * times);
            maxReached[p] = placed[p] >= parts[p].maxCount ? 1 : 0;
        }
        nestings.push_back({ 0, layout.placements, static_cast<std::int32_t>(times) });
        return times;
    }
    return 0;
}

} // namespace nknest::nesting
