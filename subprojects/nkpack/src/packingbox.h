#pragma once
// The packer's own box record and the orders it sorts by.

#include <cstdint>

namespace kelo::cam::nest3 {

struct PackingBox {
    std::int32_t number = 0; // input position + 1; unique, so every order below is total
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::int32_t d = 0;
    std::int32_t weight = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t bin = 0; // 0 = not assigned
    std::int32_t mark = 0; // layer number in the layer heuristic, 1 = placed in a stored solution
    // 64 bits: a 1300 mm cube or a pallet of 1200 x 1000 x 2000 mm already exceeds 2^31.
    std::int64_t volume = 0;
};

inline bool byVolume(const PackingBox& a, const PackingBox& b)
{
    return a.volume != b.volume ? a.volume > b.volume : a.number > b.number;
}

inline bool byDepth(const PackingBox& a, const PackingBox& b)
{
    return a.d != b.d ? a.d > b.d : a.number > b.number;
}

inline bool byHeight(const PackingBox& a, const PackingBox& b)
{
    return a.h != b.h ? a.h > b.h : a.number > b.number;
}

} // namespace kelo::cam::nest3
