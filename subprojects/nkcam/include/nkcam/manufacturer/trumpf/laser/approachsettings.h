#pragma once
// The built-in approach (lead-in) settings per sheet thickness, cutting gas
// and nozzle, for the three contour size classes.

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

#include <cstdint>
#include <map>
#include <string_view>

namespace nkcam::manufacturer::trumpf::laser {

// Thickness key (tenths of a millimetre) to the six settings.
using ContourDataMap = std::map<double, ApproachSettings>;

// A gas without settings of its own (CUSTOM, AIR) gets the N2 settings, with a warning.
ContourDataMap contourDataMap(std::string_view nozzle, GasType gasType);
// class2 1 turns every setting of type 3 into type 2.
ApproachSettings approachSettingsFor(double thickness, std::string_view nozzle, GasType gasType, std::int32_t class2);

} // namespace nkcam::manufacturer::trumpf::laser
