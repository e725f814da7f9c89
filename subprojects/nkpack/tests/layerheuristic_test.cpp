// The layer heuristic alone: layers across the depth, strips in each layer, and
// the layers shared out over bins by their depths.
#include "binpacker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kelo::cam::nest3::BinPacker;
using kelo::cam::nest3::PackingBox;

struct Box {
    std::array<int, 3> size;
    int weight = 0;
};

// Bin and position of every box, by input position.
struct Placed {
    int bin = 0;
    std::array<int, 3> position {};
    friend bool operator==(const Placed&, const Placed&) = default;
};

std::vector<Placed> layersOf(
    const std::array<int, 3>& bin, const std::vector<Box>& boxes, std::int32_t capacity, std::int32_t& bins)
{
    BinPacker packer(bin[0], bin[1], bin[2], capacity);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        packer.boxes.push_back(PackingBox {
            static_cast<std::int32_t>(i) + 1, boxes[i].size[0], boxes[i].size[1], boxes[i].size[2], boxes[i].weight });
    }
    packer.prepareBoxes();
    packer.bestBins = static_cast<std::int32_t>(boxes.size()) + 1;
    packer.layerHeuristic();
    bins = packer.bestBins;
    std::vector<Placed> placed(boxes.size());
    for (const PackingBox& box : packer.best) {
        placed.at(static_cast<std::size_t>(box.number - 1)) = Placed { box.bin, { box.x, box.y, box.z } };
    }
    return placed;
}

TEST(LayerHeuristic, LayersFillStripsAndShareBinsByTheirDepths)
{
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::int32_t capacity;
        std::int32_t bins;
        // Left empty where only the number of bins is checked.
        std::vector<Placed> placed;
    };
    const std::vector<Box> eightCubes(8, Box { { 5, 5, 5 } });
    const Case cases[] = {
        { "one box", { { { 3, 4, 5 } } }, 0, 1, { { 1, { 0, 0, 0 } } } },
        // Four per layer in two strips of width 5; two layers of depth 5 share the bin.
        { "eight cubes of half the side", eightCubes, 0, 1,
            { { 1, { 5, 5, 5 } }, { 1, { 5, 0, 5 } }, { 1, { 0, 5, 5 } }, { 1, { 0, 0, 5 } }, { 1, { 5, 5, 0 } },
                { 1, { 5, 0, 0 } }, { 1, { 0, 5, 0 } }, { 1, { 0, 0, 0 } } } },
        // Three layers of depth 4, one slab each, the last-numbered slab in the
        // first layer. Equal depths go by the higher layer number, so layers 3
        // and 2 share bin 1 (layer 2 in front) and layer 1 gets bin 2.
        { "three slabs", { { { 10, 10, 4 } }, { { 10, 10, 4 } }, { { 10, 10, 4 } } }, 0, 2,
            { { 1, { 0, 0, 4 } }, { 1, { 0, 0, 0 } }, { 2, { 0, 0, 0 } } } },
        { "layers 6, 5, 5 and 4 deep", { { { 10, 10, 6 } }, { { 10, 10, 5 } }, { { 10, 10, 5 } }, { { 10, 10, 4 } } },
            0, 2, {} },
        { "three small boxes each over half the weight", { { { 1, 1, 1 }, 6 }, { { 1, 1, 1 }, 6 }, { { 1, 1, 1 }, 6 } },
            10, 3, {} },
        { "the same boxes without the weight limit", { { { 1, 1, 1 }, 6 }, { { 1, 1, 1 }, 6 }, { { 1, 1, 1 }, 6 } }, 0,
            1, {} },
        // The second box opens a strip as wide as the rest of the width, does not
        // fit it and goes into the next layer.
        { "a candidate wider than the rest", { { { 6, 10, 5 } }, { { 6, 10, 5 } } }, 0, 1,
            { { 1, { 0, 0, 5 } }, { 1, { 0, 0, 0 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t bins = 0;
        const std::vector<Placed> placed = layersOf({ 10, 10, 10 }, c.boxes, c.capacity, bins);
        EXPECT_EQ(bins, c.bins);
        if (!c.placed.empty()) {
            EXPECT_EQ(placed, c.placed);
        }
    }
}

} // namespace
