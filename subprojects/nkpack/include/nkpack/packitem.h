#pragma once
// The boxes that go into and come out of the bin packer.

#include <array>
#include <cstdint>

namespace kelo::cam::nest3 {

// An input box: only its size counts, not where it lies.
struct PackItem {
    std::int32_t lowerX = 0;
    std::int32_t lowerY = 0;
    std::int32_t lowerZ = 0;
    std::int32_t upperX = 0;
    std::int32_t upperY = 0;
    std::int32_t upperZ = 0;
    std::int32_t weight = 0;

    // (0, 0, 0) when the box is inverted in some axis, so an inverted item
    // never passes the size check of the packer.
    std::array<std::int32_t, 3> size() const;

    friend bool operator==(const PackItem& a, const PackItem& b);
};

// A packed box: the input position and the lower corner measured from the bin's
// lower corner. The rotation is always the identity; it is kept so that callers
// can place parts without knowing that.
struct PlacedBox {
    std::int32_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t r1 = 1;
    std::int32_t r2 = 0;
    std::int32_t r3 = 0;
    std::int32_t r4 = 0;
    std::int32_t r5 = 1;
    std::int32_t r6 = 0;
    std::int32_t r7 = 0;
    std::int32_t r8 = 0;
    std::int32_t r9 = 1;

    friend bool operator==(const PlacedBox&, const PlacedBox&) = default;
};

} // namespace kelo::cam::nest3
