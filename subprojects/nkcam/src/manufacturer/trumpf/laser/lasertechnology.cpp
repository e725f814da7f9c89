/*
 * Plain switches that turn contour types, gases and materials into fixed names; the views point to
 * string literals and stay valid for the whole run.
 */
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

namespace nkcam::manufacturer::trumpf::laser {

std::string_view contourTypeName(std::int32_t type)
{
    switch (type) {
    case 1:
        return "medium contour";
    case 2:
        return "big contour";
    case 3:
        return "evaporating";
    case 4:
        return "engraving";
    case 5:
        return "piercing";
    // 0 and any unknown number count as a small contour.
    default:
        return "small contour";
    }
}

std::string_view gasTypeName(GasType gas)
{
    switch (gas) {
    case GasType::O2:
        return "O2";
    case GasType::N2:
        return "N2";
    case GasType::CUSTOM:
        return "CUSTOM";
    case GasType::AIR:
        return "AIR";
    }
    // Reached only by a value without a case above.
    return "";
}

std::string_view materialNumber(MaterialClass material)
{
    switch (material) {
    case MaterialClass::stainlessSteel:
        return "1.4301";
    case MaterialClass::structuralSteel:
        return "1.0038";
    case MaterialClass::aluminium:
        return "3.3535";
    }
    return "";
}

} // namespace nkcam::manufacturer::trumpf::laser
