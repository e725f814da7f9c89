#pragma once
// The laser technology stated directly in a JSON document: sheet, slats and
// the laser settings per contour size, read into one cut technology.

#include <boost/property_tree/ptree_fwd.hpp>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

#include <cstdint>
#include <optional>

namespace nkcam::manufacturer::trumpf::laser {

// None after any error, which has been logged.
std::optional<LaserTechnology> laserTechnologyFromJson(
    const boost::property_tree::ptree& document, std::optional<std::int32_t> laserPowerOverride);

} // namespace nkcam::manufacturer::trumpf::laser
