#pragma once
// The passes in which a sheet program cuts the contours of its cut order:
// evaporating the sheet's coating first, over all contours or before each
// one, then cutting.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

enum class LstEvaporateMode : std::int32_t { none = 0, early = 1, beforeEachPart = 2 };

// The order names each of n contours exactly once: a contour left out would
// stay uncut, one named twice would be cut twice.
bool namesEachContourOnce(const std::vector<std::uint32_t>& order, std::size_t n);

// Calls pass(contour, evaporation) for every pass of the mode in order; every
// pass runs, and the result is false when one of them was.
bool runCutPasses(const std::vector<std::uint32_t>& order, LstEvaporateMode mode,
    const std::function<bool(std::uint32_t, bool)>& pass);

} // namespace nkcam::manufacturer::trumpf::laser
