#pragma once
// The nesting kind that lays ready layouts instead of searching: one layout
// per step, as many sheets of it as its count, the sheets left and every
// part's maximum allow.

#include <nknest/records.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nknest::nesting {

struct PrecomputedLayout {
    // Part indices refer to the nestor's parts.
    std::vector<api::NestedPart> placements;
    // How many sheets of this layout are wanted at most.
    std::int32_t count = 0;
};

class PrecomputedNestor {
public:
    // Throws NestingInputError for a layout that names a part not in `parts`
    // or has a negative count.
    PrecomputedNestor(
        std::vector<api::InputIop> parts, api::GlobalSettings settings, std::vector<PrecomputedLayout> layouts);

    // Sheets added (at most `sheetsLeft`) with the next layout that can still
    // be laid once; 0 when none is left.
    std::int64_t step(std::int64_t sheetsLeft);

    std::vector<api::InputIop> parts;
    api::GlobalSettings settings;
    std::vector<PrecomputedLayout> layouts;
    std::size_t nextLayout = 0;
    // Instances laid so far per part.
    std::vector<std::int32_t> placed;
    std::vector<std::uint8_t> maxReached;
    // The layouts handed out, in order; placements refer to `parts`.
    std::vector<api::Nesting> nestings;
};

} // namespace nknest::nesting
