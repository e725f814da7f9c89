#pragma once
// Sheet after sheet of the general strategy: each sheet one genetic search, a
// layout repeated as long as its parts allow; the cluster form first
// pre-nests blocks of copies of parts needed many times.

#include "deadline.h"

#include <nknest/records.h>

#include <cstdint>
#include <vector>

namespace nknest::detail {

// Placements refer to `parts` as given. Parts that fit nowhere on the
// boundary are logged, unless the boundary is only a probe (`probe`): that a
// part does not fit a probe says nothing about the sheet. Tables and searches
// end with `deadline`: no layout when it passes before the tables are made.
std::vector<api::Nesting> sequentialSheets(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    std::int64_t sheetLimit, const Deadline& deadline = {}, bool probe = false);
// The most copies of a part of `partArea` that fit on a sheet of `sheetArea`:
// their material never overlaps. Without an area to go by, no bound.
std::int32_t copiesThatFit(double sheetArea, double partArea);
std::vector<api::Nesting> clusterSheets(const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings,
    std::int64_t sheetLimit, const Deadline& deadline = {});

// Runs a nestor's steps (each makes a sheet or repeats one) until `sheetLimit`
// sheets are made or a step makes none.
template <class Nestor> void stepUpTo(Nestor& nestor, std::int64_t sheetLimit)
{
    std::int64_t sheets = 0;
    while (sheets < sheetLimit) {
        const std::int64_t added = nestor.step(sheetLimit - sheets);
        if (added == 0) {
            break;
        }
        sheets += added;
    }
}

} // namespace nknest::detail
