#pragma once
// The laser machine types by their codes, and the data of each type.

#include <cstdint>
#include <optional>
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
// The type whose code equals the whole text exactly; none for any other text.
std::optional<MachineType> machineTypeFromString(std::string_view code);
MachineData machineData(MachineType type);
bool isMachineClass2(MachineType type);

} // namespace nkcam::manufacturer::trumpf
