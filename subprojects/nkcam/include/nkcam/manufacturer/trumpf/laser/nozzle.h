#pragma once
// The nozzles known by designation (for example "EAU30"), their tip radii,
// the radius of the cutting head by height above the sheet, and the step
// length by machine class, gas and sheet thickness. All lengths in mm.

#include <nkcam/manufacturer/trumpf/machinetype.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace nkcam::manufacturer::trumpf::laser {

bool isNozzleListed(std::string_view nozzle);
// The listed tip radius; else the head's own tip radius of the machine's class; else 0.
double nozzleTypeValue(std::string_view nozzle, std::optional<MachineType> machineType);
inline double nozzleTipRadius(std::string_view nozzle, std::optional<MachineType> machineType)
{
    return nozzleTypeValue(nozzle, machineType);
}
// 0 for a machine name that names no machine type.
double headProfileRadius(std::string_view machineName, std::string_view nozzle, double height);
// The clearance the head needs at that height: its profile radius there.
inline double tiltSafetyDistance(std::string_view machineName, std::string_view nozzle, double height)
{
    return headProfileRadius(machineName, nozzle, height);
}
// Half the diameter the designation gives; 0 when it cannot be read.
double nozzleRadiusFromDesignation(std::string_view nozzle);
// class2 and gasType are 0 or 1; a gas other than O2 reads the N2 table (with a warning when it is not N2).
double stepTableFactor(std::int32_t class2, std::int32_t gasType, double thickness);
inline double stepTableLength(std::int32_t class2, std::int32_t gasType, double thickness)
{
    return stepTableFactor(class2, gasType, thickness);
}

} // namespace nkcam::manufacturer::trumpf::laser
