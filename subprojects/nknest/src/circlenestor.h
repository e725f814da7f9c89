#pragma once
// Parts that are circles or nearly so, on a rectangular sheet: each part
// stands for its smallest enclosing circle grown by half the distance, and
// every sheet packs at most two circle sizes.

#include <nknest/records.h>

#include <cstdint>
#include <vector>

namespace nknest::detail {

// `maxSheets` as for nest(); parts in the result's order.
std::vector<api::Nesting> nestCircles(
    const std::vector<api::InputIop>& parts, const api::GlobalSettings& settings, std::int64_t maxSheets);

} // namespace nknest::detail
