#pragma once
// The pieces cut free held close round their outlines, so that a travel the
// obstacles' wide margins leave no way for can pass through the gaps between
// them.

#include <nkcam/manufacturer/trumpf/laser/sheetobstacles.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

struct GapObstacles {
    // A piece grown by `margin` is what travel through a gap keeps off; its
    // nodes lie `nodeMargin` from it, in the middle of a gap of twice that.
    static constexpr std::int32_t margin = 3;
    static constexpr std::int32_t nodeMargin = 6;
    // Next steps the route search offers from each node, the most travel
    // planning offers: among pieces held this close, the nearest nodes are
    // often the ones a piece hides.
    static constexpr std::int32_t candidates = 64;

    // One per obstacle of the builder, in its order, as far as taken.
    std::vector<Obstacle> pieces;
    std::vector<IntegerPoint> nodes;
    std::vector<bool> nodeActive;
    std::unordered_set<IntegerPoint, IntegerPointHash> nodeIndex;
    // Obstacles of the builder looked at so far (a piece whose outline
    // grows to nothing has none here).
    std::size_t taken = 0;

    // Per pair of nodes: how many pieces were checked and whether the nodes
    // saw each other past all of them.
    struct Visibility {
        std::size_t checked = 0;
        bool visible = true;
    };
    std::unordered_map<std::uint64_t, Visibility> visibility;
};

} // namespace nkcam::manufacturer::trumpf::laser
