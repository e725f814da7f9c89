#pragma once
// The laser machine types by their codes, and the data of each type.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace nkcam::manufacturer::trumpf {

enum class MachineType : std::int32_t {
    L16,
    L18,
    L20,
    L3030S,
    L3050,
    L32,
    L41,
    L47,
    L49,
    L50,
    L52,
    L53,
    L54,
    L56,
    L57,
    L68,
    L69,
    L76,
    L66,
    L78,
    L81,
    L94,
    K02,
};

inline constexpr std::size_t machineTypeCount = 23;

// The codes, as nkenum's name conversion reads and writes them: a text that
// is no code exactly throws nkenum::BadString naming the text.
inline constexpr nkenum::Entry<MachineType> machineTypeCodes[] = {
    { MachineType::L16, "L16" },
    { MachineType::L18, "L18" },
    { MachineType::L20, "L20" },
    { MachineType::L3030S, "L3030S" },
    { MachineType::L3050, "L3050" },
    { MachineType::L32, "L32" },
    { MachineType::L41, "L41" },
    { MachineType::L47, "L47" },
    { MachineType::L49, "L49" },
    { MachineType::L50, "L50" },
    { MachineType::L52, "L52" },
    { MachineType::L53, "L53" },
    { MachineType::L54, "L54" },
    { MachineType::L56, "L56" },
    { MachineType::L57, "L57" },
    { MachineType::L68, "L68" },
    { MachineType::L69, "L69" },
    { MachineType::L76, "L76" },
    { MachineType::L66, "L66" },
    { MachineType::L78, "L78" },
    { MachineType::L81, "L81" },
    { MachineType::L94, "L94" },
    { MachineType::K02, "K02" },
};
static_assert(std::size(machineTypeCodes) == machineTypeCount);
constexpr std::span<const nkenum::Entry<MachineType>> enumEntries(MachineType)
{
    return machineTypeCodes;
}
constexpr std::string_view toString(MachineType type)
{
    return nkenum::nameIn(enumEntries(type), type);
}

struct MachineData {
    std::int32_t machineClass = 0;
    double workAreaX = 0.0; // mm
    double workAreaY = 0.0; // mm
    double workAreaZ = 0.0; // mm
    double maxSpeedX = 0.0; // m/min
    double maxSpeedY = 0.0; // m/min
    double maxSpeedZ = 0.0; // m/min
    double maxAccelerationX = 0.0; // m/s²
    double maxAccelerationY = 0.0; // m/s²
    double maxAccelerationZ = 0.0; // m/s²
    double axisValueX = 0.0;
    double axisValueY = 0.0;
    double axisValueZ = 0.0;
};

// The code text of a type, for example "L3030S".
std::string_view machineTypeCode(MachineType type);
// The type whose code equals the whole text exactly; none for any other text
// (the conversion's nkenum::BadString is caught, and nothing else).
std::optional<MachineType> machineTypeFromString(std::string_view code);
MachineData machineData(MachineType type);
bool isMachineClass2(MachineType type);

} // namespace nkcam::manufacturer::trumpf
