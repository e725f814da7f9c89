#pragma once
// Small lookups of the laser technology: the size class of a contour from its
// area and the sheet thickness, pierce times by pierce type, speeds and
// accelerations by technology code, and the machine class test.

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

#include <cstdint>
#include <string_view>

namespace nkcam::manufacturer::trumpf::laser {

// smallContour, mediumContour or bigContour; area in mm², thickness in mm.
ContourType contourType(double area, double thickness);
// Pierce types 10 normal, 11 reduced, 20 punching; 0 gives 0 s.
double pierceTime(std::int32_t pierceType, const CutTechnology& technology);
double cuttingSpeedForCode(std::int32_t code, const CutTechnology& technology);
double cuttingAccelerationForCode(std::int32_t code, const CutTechnology& technology);
// True for class-2 machines and for a text that names no machine type.
bool machineTypeIsClass2(std::string_view machineName);

} // namespace nkcam::manufacturer::trumpf::laser
