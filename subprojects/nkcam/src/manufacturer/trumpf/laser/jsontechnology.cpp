/*
 * Reads a laser technology from a parsed JSON document and gives up with a logged error and
 * nullopt at the first value it cannot do without. laserTechnologyFromJson takes the sheet first,
 * because the cut settings start from defaults for its thickness, then the laser power and last
 * the cut settings. The small readers report a missing key or an unreadable number as absent, so
 * the extract functions decide whether that is an error, a warning or a default. The power and the
 * cut settings both walk the contour sizes in table order and compare later sizes with earlier
 * values.
 */
#include <boost/property_tree/ptree.hpp>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/jsontechnology.h>
#include <spdlog/spdlog.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

using boost::property_tree::ptree;

struct Size {
    std::string_view key;
    ContourType type;
};

// LARGE must stay first: extractCutTechnology takes the gas and the nozzle radius from it, and
// compares MEDIUM and SMALL with these.
constexpr std::array<Size, 3> sizes { { { "LARGE", ContourType::bigContour }, { "MEDIUM", ContourType::mediumContour },
    { "SMALL", ContourType::smallContour } } };

constexpr std::int32_t assumedLaserPower = 3000;

// The result points into the text passed in, which must outlive it. Text of blanks alone becomes
// empty, which the number readers then treat as absent.
std::string_view trimmed(std::string_view text)
{
    const auto isBlank
        = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Looks among the direct children only and does not split a key at dots. The pointer is into the
// tree and is valid as long as the tree is.
const ptree* child(const ptree& tree, std::string_view key)
{
    const auto found = tree.find(std::string(key));
    return found == tree.not_found() ? nullptr : &found->second;
}

// The tree keeps JSON numbers and strings alike as text, so 3 and "3" read the same.
std::optional<std::string> text(const ptree& tree, std::string_view key)
{
    const ptree* value = child(tree, key);
    return value ? std::optional<std::string>(value->data()) : std::nullopt;
}

// The whole text, blanks around it allowed, as a finite number; anything else counts as absent.
std::optional<double> number(const ptree& tree, std::string_view key)
{
    const auto value = text(tree, key);
    if (!value) {
        return std::nullopt;
    }
    const std::string_view t = trimmed(*value);
    double result = 0.0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), result);
    // from_chars reads a prefix, so the end must be checked: "1.5mm" counts as absent. It also
    // accepts "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

// Stricter than number: "3000.0" stops at the point and counts as absent, and so does a value
// outside the 32-bit range.
std::optional<std::int32_t> integer(const ptree& tree, std::string_view key)
{
    const auto value = text(tree, key);
    if (!value) {
        return std::nullopt;
    }
    const std::string_view t = trimmed(*value);
    std::int32_t result = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), result);
    if (error != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return result;
}

// The match is exact, without trimming. Only aluminium differs from materialOfName: 3.3535 here,
// AlMg3 there.
std::optional<MaterialClass> materialOfNumber(const std::string& value)
{
    if (value == "1.4301") {
        return MaterialClass::stainlessSteel;
    }
    if (value == "1.0038") {
        return MaterialClass::structuralSteel;
    }
    if (value == "3.3535") {
        return MaterialClass::aluminium;
    }
    return std::nullopt;
}

std::optional<MaterialClass> materialOfName(const std::string& value)
{
    if (value == "1.4301") {
        return MaterialClass::stainlessSteel;
    }
    if (value == "1.0038") {
        return MaterialClass::structuralSteel;
    }
    if (value == "AlMg3") {
        return MaterialClass::aluminium;
    }
    return std::nullopt;
}

std::optional<SheetTechnology> extractSheetTechnology(const ptree& root)
{
    const ptree* material = child(root, "material");
    if (!material) {
        spdlog::error("Error: no \"material\" present in input.");
        return std::nullopt;
    }
    SheetTechnology sheet;
    // The number takes precedence: if it is unknown, the sheet is rejected even when the name
    // would be known. The name is looked at only when the number is missing.
    if (const auto value = text(*material, "materialNumber")) {
        const auto m = materialOfNumber(*value);
        if (!m) {
            spdlog::error("Error: material.materialNumber contains unknown value \"{}\".", *value);
            return std::nullopt;
        }
        sheet.material = *m;
    } else if (const auto name = text(*material, "name")) {
        const auto m = materialOfName(*name);
        if (!m) {
            spdlog::error("Error: material.name contains unknown value \"{}\".", *name);
            return std::nullopt;
        }
        sheet.material = *m;
    } else {
        spdlog::warn("Warning: \"materialNumber\" and \"name\" missing from material\nFallback to \"1.0038\".");
        sheet.material = MaterialClass::structuralSteel;
    }
    // An unreadable thickness counts as missing too, as number gives nullopt for both.
    const auto thickness = number(*material, "thickness");
    if (!thickness) {
        spdlog::error("Error: \"thickness\" missing from technology.");
        return std::nullopt;
    }
    // Every default of the technology is keyed by the thickness.
    if (!(*thickness > 0.0)) {
        spdlog::error("Error: \"thickness\" must be a positive number of millimetres, got {}.", *thickness);
        return std::nullopt;
    }
    sheet.thickness = *thickness;
    const ptree* slats = child(root, "slats");
    if (!slats) {
        spdlog::error("Error: no \"slats\" present in input.");
        return std::nullopt;
    }
    const auto x = number(*slats, "xSeparation");
    if (!x) {
        spdlog::error("Error: \"xSeparation\" missing from technology.");
        return std::nullopt;
    }
    const auto y = number(*slats, "ySeparation");
    if (!y) {
        spdlog::error("Error: \"ySeparation\" missing from technology.");
        return std::nullopt;
    }
    for (const auto& [key, value] : { std::pair { "xSeparation", *x }, std::pair { "ySeparation", *y } }) {
        if (!(value > 0.0)) {
            spdlog::error("Error: \"{}\" must be a positive number of millimetres, got {}.", key, value);
            return std::nullopt;
        }
    }
    sheet.xSeparation = *x;
    sheet.ySeparation = *y;
    // An absent or unreadable size is 0, the sheet record's "none given".
    sheet.dimX = number(*material, "dimX").value_or(0.0);
    sheet.dimY = number(*material, "dimY").value_or(0.0);
    // 0 passes as none given; negative sizes are rejected, though an unreadable one became 0
    // above.
    for (const auto& [key, value] : { std::pair { "dimX", sheet.dimX }, std::pair { "dimY", sheet.dimY } }) {
        if (value < 0.0) {
            spdlog::error("Error: \"{}\" must not be negative, got {}.", key, value);
            return std::nullopt;
        }
    }
    sheet.hasSheetLoadData = false;
    return sheet;
}

// An override is returned unchanged and before the sizes are read, so then a missing size is first
// noticed by extractCutTechnology. Without it, LARGE at 4000, MEDIUM at 0 and SMALL at 5000 give
// 4000 and one warning: 0 is skipped, and 5000 is only reported as different.
std::optional<std::int32_t> extractMachineTechnology(const ptree& laser, std::optional<std::int32_t> laserPowerOverride)
{
    if (laserPowerOverride) {
        return laserPowerOverride;
    }
    // A size that gives no power leaves the power as it was: the first size
    // that gives one sets it, and the others may only agree.
    std::optional<std::int32_t> power;
    for (const Size& size : sizes) {
        const ptree* settings = child(laser, size.key);
        if (!settings) {
            spdlog::error("Error: laser data missing for contour size {}", size.key);
            return std::nullopt;
        }
        // A laser does not cut at 0 W or less: such a value says nothing about the power.
        const auto value = integer(*settings, "laserPower");
        if (!value || *value <= 0) {
            continue;
        }
        if (!power) {
            power = value;
        } else if (*value != *power) {
            spdlog::warn("Warning: laser power changed from {} to {} in contour size {}", *power, *value, size.key);
        }
    }
    // Unlike a missing section, a power given nowhere is not an error.
    if (!power) {
        spdlog::warn("Warning: could not determine laser power.  Assuming {}W", assumedLaserPower);
        power = assumedLaserPower;
    }
    return power;
}

std::optional<CutTechnology> extractCutTechnology(const ptree& root, const ptree& laser, double thickness)
{
    // Start from the defaults for the thickness; the loop replaces the pressures and kerfs of the
    // three sizes, and what the document does not give keeps its default.
    CutTechnology t = defaultCutTechnology(thickness, "");
    for (const Size& size : sizes) {
        // The contour type's numeric value is the slot in gasPressures and kerfs, so the order of
        // the table above does not matter for these.
        const auto index = static_cast<std::size_t>(size.type);
        const ptree* settings = child(laser, size.key);
        if (!settings) {
            spdlog::error("Error: laser data missing for contour size {}.", size.key);
            return std::nullopt;
        }
        const auto pressure = number(*settings, "gasPressure");
        if (!pressure) {
            spdlog::error("Error: \"gasPressure\" missing in contour size {}.", size.key);
            return std::nullopt;
        }
        if (!(*pressure > 0.0)) {
            spdlog::error("Error: \"gasPressure\" must be a positive number of bar in contour size {}, got {}.",
                size.key, *pressure);
            return std::nullopt;
        }
        t.gasPressures[index] = *pressure;
        const auto gasText = text(*settings, "gas");
        if (!gasText) {
            spdlog::error("Error: \"gas\" is missing in contour size {}.", size.key);
            return std::nullopt;
        }
        // Gas names must match exactly. N2 and Ai both leave the initial N2, and a name such as
        // AIR is an error.
        GasType gas = GasType::N2;
        if (*gasText == "O2") {
            gas = GasType::O2;
        } else if (*gasText != "N2" && *gasText != "Ai") {
            spdlog::error("Error: \"gas\" set to unknown value \"{}\".", *gasText);
            return std::nullopt;
        }
        // The technology holds a single gas, that of LARGE. Another gas in a later size is logged
        // and does not change it.
        if (size.type == ContourType::bigContour) {
            t.gas = gas;
        } else if (gas != t.gas) {
            if (t.gas == GasType::O2) {
                spdlog::warn("Warning: gas type changed to 02 in contour size {}.", size.key);
            } else {
                spdlog::warn("Warning: gas type changed to N2 in contour size {}.", size.key);
            }
        }
        const auto kerf = number(*settings, "kerf");
        if (!kerf) {
            spdlog::error("Error: \"kerf\" missing in contour size {}.", size.key);
            return std::nullopt;
        }
        if (!(*kerf > 0.0)) {
            spdlog::error("Error: \"kerf\" must be a positive number of millimetres in contour size {}, got {}.",
                size.key, *kerf);
            return std::nullopt;
        }
        // Unlike the gas, pressures and kerfs are kept per size.
        t.kerfs[index] = *kerf;
        const auto radius = number(*settings, "nozzleRadius");
        if (!radius) {
            spdlog::error("Error: \"nozzleRadius\" missing in contour size {}.", size.key);
            return std::nullopt;
        }
        if (!(*radius > 0.0)) {
            spdlog::error(
                "Error: \"nozzleRadius\" must be a positive number of millimetres in contour size {}, got {}.",
                size.key, *radius);
            return std::nullopt;
        }
        // The nozzle radius works like the gas: one value for all sizes, taken from LARGE, with
        // differences only logged.
        if (size.type == ContourType::bigContour) {
            t.nozzleRadius = *radius;
        } else if (*radius != t.nozzleRadius) {
            spdlog::warn("Warning: nozzle radius changed in contour size {}.", size.key);
        }
    }
    // The nozzle comes from the top level of the document and is optional.
    if (const auto nozzle = text(root, "nozzle")) {
        t.nozzle = *nozzle;
    }
    // Needs the final gas and nozzle, so it must follow the loop and the nozzle above.
    t.approach = programApproachSettings(Program {}, thickness, t.nozzle, t.gas, machineTypeIsClass2(""));
    return t;
}

} // namespace

std::optional<LaserTechnology> laserTechnologyFromJson(
    const ptree& document, std::optional<std::int32_t> laserPowerOverride)
{
    const auto sheet = extractSheetTechnology(document);
    if (!sheet) {
        return std::nullopt;
    }
    const ptree* laser = child(document, "laser");
    if (!laser) {
        spdlog::error("Error: no \"laser\" present in input.");
        return std::nullopt;
    }
    const auto power = extractMachineTechnology(*laser, laserPowerOverride);
    if (!power) {
        return std::nullopt;
    }
    // Not const, so that the contents can be moved into the result below.
    auto cut = extractCutTechnology(document, *laser, sheet->thickness);
    if (!cut) {
        return std::nullopt;
    }
    LaserTechnology result;
    result.sheet = *sheet;
    result.machine.laserPower = *power;
    result.cutTechnologies.push_back(*std::move(cut));
    return result;
}

} // namespace nkcam::manufacturer::trumpf::laser
