#pragma once
// What the laser program generation keeps for a whole nested sheet besides its
// contours: the names of the sheet-load and sheet-technology sub-programs and
// further values that the sheet input leaves at their starting values.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser::polygonHandling {

struct VendorExtraData {
    std::string sheetLoadProgram;
    std::string sheetTechProgram;
    std::string text3;
    std::string text4;
    std::array<std::vector<std::int32_t>, 3> lists;
    std::uint64_t value64 = 0;
    bool flag = false;
    std::uint16_t value16 = 0;
};

} // namespace nkcam::manufacturer::trumpf::laser::polygonHandling
