#pragma once
// What the laser program generation keeps per contour of a nested sheet, in
// the order the sheet input fills it (outer contour / hole values in comments).

#include <nkcore/classversions.h>

#include <cereal/cereal.hpp>

#include <array>
#include <cstdint>

namespace nkcam::manufacturer::trumpf::laser::polygonHandling {

struct VendorPolygonData {
    // 2 counter-clockwise / 1 clockwise for outer contours, the other way round for holes.
    std::int32_t orientationCode = 1;
    // 0 none, 1 left, 2 right; any other value counts as none.
    std::int32_t laserCorrectionSide = -1;
    // 1..12; selects the laser-on mode.
    std::int32_t kindCode = -1;
    // 100..399 and others; -1 while not set.
    std::int32_t contourTypeCode = -1;
    std::array<std::uint8_t, 32> reserved {};
    // 1 outer, 0 inner, any other value no hint.
    std::int32_t hint = 2;
    std::int32_t value7 = 0;
    std::int32_t value8 = -1;
    std::int32_t value9 = 0;
    double value10 = -1.0;
    std::int32_t partNumber = -2;
    std::int32_t value12 = 0;
    // The largest radius of a lead-in arc; negative for no limit.
    double leadInArcRadiusLimit = -1.0;
};

} // namespace nkcam::manufacturer::trumpf::laser::polygonHandling

NK_CLASS_VERSION(nkcam::manufacturer::trumpf::laser::polygonHandling::VendorPolygonData)
