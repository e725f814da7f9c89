#pragma once
// The order in which the contours of a nested sheet are cut: each part's
// holes first (short travel between them), its outer contour last, and the
// parts so that none is cut before the parts nested in its holes, with short
// travel between them. A fixed-seeded search: one sheet, one order.

#include <nkgeo/point.h>

#include <cstdint>
#include <vector>

namespace kelo::cam {

// What the cut order needs of a sheet's contours, indexed by contour.
struct CutOrderContours {
    // The start point of each contour's first segment.
    std::vector<nkgeo::Point2d> startPoints;
    // The outer contours, ascending.
    std::vector<std::uint32_t> parts;
    // The contours directly inside each contour.
    std::vector<std::vector<std::uint32_t>> children;
    // The outer contours that lie anywhere inside each contour.
    std::vector<std::vector<std::uint32_t>> enclosedParts;
};

// Every contour of the parts once: empty when the search found no complete order.
std::vector<std::uint32_t> cutOrder(const CutOrderContours& contours);
// The given contours in a short travel order; empty for an empty list.
std::vector<std::uint32_t> orderGroup(const CutOrderContours& contours, const std::vector<std::uint32_t>& group);

} // namespace kelo::cam
