#pragma once
// Which faces of a detected part no element accounts for, and whether every
// element fits the side of the sheet a step works on.

#include <cstdint>
#include <vector>

namespace nkcad {
class Part;
}

namespace kelo::cam {

// Side 0 when the feature sits on the sheet's upper surface graph, side 1 otherwise.
std::int32_t singleSidedFeatureSide(const nkcad::Part& part, std::uint32_t elementIndex);
// Faces claimed neither by the sheet, the tube nor a single-sided feature of
// the given side; ascending, each once.
std::vector<std::uint32_t> unassignedFaces(const nkcad::Part& part, std::int32_t side);
bool allElementsOnSide(const nkcad::Part& part, std::int32_t side);

} // namespace kelo::cam
