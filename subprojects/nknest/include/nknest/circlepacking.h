#pragma once
// Equal or two-sized circles packed into an axis-parallel box by closed-form
// arrangements: square grids, staggered columns, large grids with small
// circles in their gaps, alternating columns. No search, no state.

#include <cstdint>
#include <vector>

namespace nknest {

struct CircleItem {
    double radius = 0.0;
    std::int32_t count = 0;
    double load = 0.0;
    std::uint32_t partIndex = 0;
};

struct CirclePlacement {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    double load = 0.0;
};

struct CircleBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

// The loads of one call's circles never add up to more than `budget`; loads
// and budget of 0 never limit.
std::vector<CirclePlacement> packSquareGrid(const CircleItem& item, const CircleBox& box, double budget);
std::vector<CirclePlacement> packStaggered(const CircleItem& item, const CircleBox& box, double budget);
std::vector<CirclePlacement> transposePlacements(bool transposed, std::vector<CirclePlacement> placements);
std::vector<CirclePlacement> packOneSize(const CircleItem& item, const CircleBox& box, double budget);
// Works on the box moved to the origin and moves the circles back. Every
// circle is checked against those already placed, so that no arrangement
// ever returns overlapping circles.
std::vector<CirclePlacement> packTwoSizes(
    const CircleItem& first, const CircleItem& second, const CircleBox& box, double budget);

} // namespace nknest
