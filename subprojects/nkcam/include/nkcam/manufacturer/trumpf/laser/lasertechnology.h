#pragma once
// The laser technology of a job: the sheet that is cut, the machine that cuts
// it and one record per cutting technology, with gas, kerfs, nozzle, speeds,
// accelerations, pierce times and gas pressures per kind of contour. Speeds
// are held in mm/s and accelerations in mm/s² whatever the source used.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

enum class GasType : std::int32_t { O2 = 0, N2 = 1, CUSTOM = 2, AIR = 3 };

enum class ContourType : std::int32_t {
    smallContour = 0,
    mediumContour = 1,
    bigContour = 2,
    evaporating = 3,
    engraving = 4,
    piercing = 5,
};

enum class MaterialClass : std::int32_t { stainlessSteel = 0, structuralSteel = 1, aluminium = 2 };

inline constexpr std::size_t contourTypeCount = 6;

// Indexes of cuttingAccelerations.
enum class AccelerationKind : std::int32_t { normal = 0, reduced = 1, highSpeed = 2 };
// Indexes of pierceTimes.
enum class PierceKind : std::int32_t { normal = 0, reduced = 1, punching = 2 };

struct SheetTechnology {
    double dimX = 0.0; // mm
    double dimY = 0.0; // mm
    double thickness = 0.0; // mm
    MaterialClass material = MaterialClass::stainlessSteel;
    double xSeparation = 0.0; // mm, support slats
    double ySeparation = 0.0; // mm
    bool hasSheetLoadData = false;
};

struct MachineTechnology {
    std::string name;
    std::int32_t laserPower = 0; // W
    double workAreaZ = 0.0; // mm
    std::array<double, 3> axisSpeeds {}; // mm/s
    std::array<double, 3> axisAccelerations {}; // mm/s²
};

struct ApproachSetting {
    double minLength = 0.0; // mm
    double maxLength = 0.0; // mm
    double radius = 0.0; // mm
    double fourthLength = 0.0; // mm
    std::int32_t type = 0;

    friend bool operator==(const ApproachSetting&, const ApproachSetting&) = default;
};

using ApproachSettings = std::array<ApproachSetting, contourTypeCount>;
using PerContourType = std::array<double, contourTypeCount>;

struct CutTechnology {
    std::string name;
    GasType gas = GasType::O2;
    ApproachSettings approach {};
    PerContourType kerfs {}; // mm
    PerContourType focusDiameters {};
    std::string nozzle;
    double nozzleRadius = 0.0; // mm
    double nozzleDistance = 0.0; // mm
    PerContourType cuttingSpeeds {}; // mm/s
    PerContourType reducedCuttingSpeeds {}; // mm/s
    std::array<double, 3> cuttingAccelerations {}; // mm/s², by AccelerationKind
    std::array<double, 3> pierceTimes {}; // s, by PierceKind
    PerContourType gasPressures {}; // bar
};

struct LaserTechnology {
    SheetTechnology sheet;
    MachineTechnology machine;
    std::vector<CutTechnology> cutTechnologies;
};

// "small contour" ... "piercing" for 0 to 5; any other value names a small contour.
std::string_view contourTypeName(std::int32_t type);
inline std::string_view contourTypeName(ContourType type)
{
    return contourTypeName(static_cast<std::int32_t>(type));
}
// "O2", "N2", "CUSTOM", "AIR"; empty for any other value.
std::string_view gasTypeName(GasType gas);
// "1.4301", "1.0038", "3.3535"; empty for any other value.
std::string_view materialNumber(MaterialClass material);

} // namespace nkcam::manufacturer::trumpf::laser
