/*
 * Sorts contours into small, medium or big by area and sheet thickness, and reads pierce times,
 * speeds and accelerations out of a CutTechnology by numeric code. The area thresholds come from a
 * table searched by thickness key. The code lookups keep no state, and an unknown code gets a
 * fallback value instead of an error.
 */
#include "manufacturer/trumpf/laser/thicknesskey.h"

#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/machinetype.h>
#include <spdlog/spdlog.h>

#include <array>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// Rows must stay sorted by ascending key, because the lookup stops at the first one that fits.
struct SizeRow {
    std::int32_t key;
    double minimumArea;
    double mediumFrom;
    double bigFrom;
};

constexpr std::array<SizeRow, 14> sizeRows { {
    { 10, 0.2, 3, 3 },
    { 15, 0.3, 3, 3 },
    { 20, 0.4, 4, 4 },
    { 25, 1, 6, 6 },
    { 30, 1, 8, 8 },
    { 40, 2.5, 18, 18 },
    { 50, 3, 28, 28 },
    { 60, 4, 38, 38 },
    { 80, 6, 50, 95 },
    { 100, 10, 60, 120 },
    { 120, 16, 100, 170 },
    { 150, 35, 200, 400 },
    { 200, 80, 300, 600 },
    { 250, 200, 1000, 1000 },
} };

const SizeRow& sizeRow(double thickness)
{
    const std::int32_t key = detail::thicknessKey(thickness);
    // Rounds up to the next tabulated key: key 90 uses row 100, and a key above 250 falls through
    // to the last row.
    for (const SizeRow& row : sizeRows) {
        if (row.key >= key) {
            return row;
        }
    }
    return sizeRows.back();
}

std::size_t index(ContourType type)
{
    // The enumerator values double as positions in the speed arrays, so reordering them changes
    // which speed is read.
    return static_cast<std::size_t>(type);
}

} // namespace

ContourType contourType(double area, double thickness)
{
    const SizeRow& row = sizeRow(thickness);
    if (area < row.minimumArea + 0.01) {
        spdlog::warn("Warning: Trying to cut a contour of area {}, which is less than the minimum area for small "
                     "contours ({}) for sheets of thickness {}mm.  Still using a small contour.",
            area, row.minimumArea, thickness);
        return ContourType::smallContour;
    }
    const double a = area + 0.01;
    // Big is tested first because a big area also passes the medium limit. In row 80 an area of 60
    // is medium (50 to 95). Where both limits are equal, as in row 40, medium cannot occur.
    if (a >= row.bigFrom) {
        return ContourType::bigContour;
    }
    if (a >= row.mediumFrom) {
        return ContourType::mediumContour;
    }
    return ContourType::smallContour;
}

double pierceTime(std::int32_t pierceType, const CutTechnology& technology)
{
    switch (pierceType) {
    case 0:
        return 0.0;
    case 10:
        return technology.pierceTimes[0];
    case 11:
        return technology.pierceTimes[1];
    case 20:
        return technology.pierceTimes[2];
    default:
        spdlog::warn("Warning: cannot determine pierce time for pierce type {}.", pierceType);
        return 0.0;
    }
}

double cuttingSpeedForCode(std::int32_t code, const CutTechnology& technology)
{
    // Without this exit, code 0 would reach the default case and get the big contour speed.
    if (code == 0) {
        return 0.0;
    }
    // The last digit is dropped here and picks the acceleration instead: 312 gives the reduced
    // small contour speed and acceleration entry 2.
    switch (code / 10) {
    case 10:
        return technology.cuttingSpeeds[index(ContourType::bigContour)];
    case 11:
        return technology.reducedCuttingSpeeds[index(ContourType::bigContour)];
    case 20:
        return technology.cuttingSpeeds[index(ContourType::mediumContour)];
    case 21:
        return technology.reducedCuttingSpeeds[index(ContourType::mediumContour)];
    case 30:
        return technology.cuttingSpeeds[index(ContourType::smallContour)];
    case 31:
        return technology.reducedCuttingSpeeds[index(ContourType::smallContour)];
    case 40:
        return technology.cuttingSpeeds[index(ContourType::evaporating)];
    case 50:
        return technology.cuttingSpeeds[index(ContourType::engraving)];
    case 60:
        return technology.cuttingSpeeds[index(ContourType::piercing)];
    default:
        return technology.cuttingSpeeds[index(ContourType::bigContour)];
    }
}

double cuttingAccelerationForCode(std::int32_t code, const CutTechnology& technology)
{
    if (code == 0) {
        return 0.0;
    }
    switch (code % 10) {
    case 1:
        return technology.cuttingAccelerations[1];
    case 2:
        return technology.cuttingAccelerations[2];
    default:
        return technology.cuttingAccelerations[0];
    }
}

bool machineTypeIsClass2(std::string_view machineName)
{
    const auto type = machineTypeFromString(machineName);
    // A name that is not recognised counts as class 2.
    return !type || isMachineClass2(*type);
}

} // namespace nkcam::manufacturer::trumpf::laser
