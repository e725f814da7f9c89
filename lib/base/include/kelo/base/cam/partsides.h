#pragma once
// Which faces of a detected part no element accounts for, whether every
// element fits the side of the sheet a step works on, and what of the part
// keeps it from a sheet step.

#include <cstdint>
#include <string>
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
// What a sheet step does not make of a detected sheet-metal part, in words:
// its features by kind and count ("4 countersinkings"), and faces that lie
// on no sheet surface; empty when there is none.
std::string featuresBeyondTheSheet(const nkcad::Part& part);

} // namespace kelo::cam
