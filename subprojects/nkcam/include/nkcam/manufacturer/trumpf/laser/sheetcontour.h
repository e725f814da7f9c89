#pragma once
// What the cut technology gives for one contour of a sheet: its class, the
// distance of the beam path from it (kerf compensation) and its lead-in value.

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace nkcam::manufacturer::trumpf::laser {

struct ContourRecord {
    // 0, 1 or 2: the side of the contour the beam runs on, and whether the kerf is compensated.
    std::int32_t correctionSide = 0;
    std::uint32_t typeCode = 0;
    std::int32_t labelNumber = -2;
    // Negative: no bound.
    double leadInCap = -1.0;
};

struct OffsetRequest {
    double width = 0.0; // mm
    double additionalDistance = 0.0; // mm
    bool present = false;
};

// 0 for type codes 300..399, 1 for 200..299, 2 otherwise; an index into the
// per-class values of a cut technology.
std::int32_t contourClass(std::uint32_t typeCode);

// The signed distance of the beam path from the contour; none without a request.
std::optional<double> kerfOffset(const ContourRecord& contour, const LaserTechnology& technology,
    std::string_view cutTechnologyName, const OffsetRequest& request);

// The lead-in radius of the contour's class, bounded by the contour's cap.
double leadInValue(const ContourRecord& contour, const LaserTechnology& technology, std::string_view cutTechnologyName);

} // namespace nkcam::manufacturer::trumpf::laser
