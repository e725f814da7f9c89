/*
 * Turns each LTT entry into a complete CutTechnology, whether or not the entry carries data. The
 * gas is determined first, because the default nozzle radius, kerf and pressure as well as the
 * approach settings depend on it. Each group of values is then read number by number with those
 * defaults as fallbacks, or filled with them as a whole when there is no data. The number arrays
 * are indexed by contour type or by kind, which links them to the result arrays and to the names
 * used in warnings.
 */
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>
#include <nkcam/manufacturer/trumpf/laser/nozzledata.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cmath>
#include <regex>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

constexpr std::uint32_t normalGasCode = 220;
constexpr std::uint32_t reducedGasCode = 230;
constexpr std::uint32_t nozzleDesignation = 130;
constexpr std::uint32_t nozzleDistanceNumber = 280;
// The position in these arrays is the contour type passed to the readers, so the numbers must not
// be sorted. Index 0 reads kerf 460, speed 490 and pressure 510.
constexpr std::array<std::uint32_t, 3> kerfNumbers { 460, 350, 240 };
constexpr std::array<std::uint32_t, 6> focusNumbers { 2990, 2980, 2970, 3020, 3030, 3000 };
constexpr std::array<std::uint32_t, 6> speedNumbers { 490, 380, 270, 770, 840, 910 };
constexpr std::array<std::uint32_t, 3> reducedSpeedNumbers { 540, 430, 320 };
constexpr std::array<std::uint32_t, 6> pressureNumbers { 510, 400, 290, 790, 860, 930 };
// Positions follow the kinds that readAcceleration and readTime name: normal, reduced and high
// speed here, then normal piercing, reduced piercing and punching below.
constexpr std::array<std::uint32_t, 3> accelerationNumbers { 190, 180, 1160 };
constexpr std::array<std::uint32_t, 3> pierceTimeNumbers { 2090, 2190, 940 };

constexpr double mPerMinToMmPerS = 1000.0 / 60.0;
constexpr double defaultNozzleDistance = 1.0;
constexpr double defaultAcceleration = 10000.0;
constexpr double defaultPierceTime = 1.0;

// Codes 3 and 4 are cut as N2 with a warning. An unknown code gives nullopt, which sends getGas on
// to the identifier.
std::optional<GasType> gasOfCode(std::int32_t code)
{
    switch (code) {
    case 1:
        return GasType::O2;
    case 2:
        return GasType::N2;
    case 3:
    case 4:
        spdlog::warn("Warning: got gas type {}, using N2 instead.", code == 3 ? "CUSTOM" : "AIR");
        return GasType::N2;
    default:
        return std::nullopt;
    }
}

// Reduces the two gas codes of an entry to one, as a cut technology has a single gas. Requires
// entry.data, which getGas checks before the call.
std::optional<std::int32_t> gasCode(const LttEntry& entry)
{
    const auto normal = integerEntry(entry.data->values, normalGasCode);
    const auto reduced = integerEntry(entry.data->values, reducedGasCode);
    if (normal && reduced) {
        if (*normal != *reduced) {
            spdlog::warn("Warning: {} lists different gas types for normal cutting ({}) and reduced cutting ({}).  "
                         "Assuming N2.",
                "LTT_STAMM", *normal, *reduced);
            // This is the code that gasOfCode maps to N2, so codes 1 and 3, for instance, end in
            // N2 although neither stands for it.
            return 2;
        }
        return normal;
    }
    if (normal) {
        spdlog::warn("Warning: \"{}\" only specifies the gas type for normal cutting ({}).  Using it for all cutting.",
            entry.identifier, *normal);
        return normal;
    }
    if (reduced) {
        spdlog::warn("Warning: \"{}\" only specifies the gas type for reduced cutting ({}).  Using it for all cutting.",
            entry.identifier, *reduced);
        return reduced;
    }
    return std::nullopt;
}

struct Nozzle {
    std::string designation;
    double radius = 0.0;
};

// Always delivers a usable radius in mm. The designation is kept even if its radius was replaced,
// since the approach settings look at the designation; it is empty only if the entry has none or
// holds an empty text.
Nozzle nozzleOf(const LttEntry& entry, double defaultRadius)
{
    const auto designation = entry.data ? stringEntry(entry.data->values, nozzleDesignation) : std::nullopt;
    if (!designation) {
        spdlog::warn("Warning: could not determine nozzle diameter for \"{}\".  Assuming {}mm.", entry.identifier,
            2 * defaultRadius);
        return { "", defaultRadius };
    }
    const double radius = nozzleRadiusFromDesignation(*designation);
    // Zero is the failure value of nozzleRadiusFromDesignation, so the exact comparison is
    // intended and no rounding is involved.
    if (radius == 0.0) {
        spdlog::warn("Warning: could not interpret nozzle diameter value \"{}\".  Assuming {}mm.", *designation,
            2 * defaultRadius);
        return { *designation, defaultRadius };
    }
    // The limits apply to the radius, while messages state the diameter. "EAU25" gives 1.25 and
    // passes; "EAU300" would give 15 and is replaced by the default.
    if (radius >= 0.3 && radius <= 10.0) {
        return { *designation, radius };
    }
    spdlog::warn("Warning: illegal nozzle diameter {} in \"{}\".  Assuming {}mm.", 2 * radius, entry.identifier,
        2 * defaultRadius);
    return { *designation, defaultRadius };
}

// Works through the value groups one after another and never fails: what cannot be read gets a
// default and usually a warning.
CutTechnology technologyOf(const Program& program, const LttEntry& entry, double thickness, MaterialClass material,
    bool class2, std::optional<GasType> gasOverride)
{
    CutTechnology t;
    // Must stay ahead of the defaults below, which take t.gas as an argument.
    t.gas = getGas(entry, material, gasOverride);
    const double defaultRadius = defaultNozzleRadius(thickness, class2, t.gas);
    const double kerf = defaultKerf(thickness, t.gas, class2);
    // Named in the warnings as the table gives it: converting back from mm/s is off in the last digit.
    const double speedMPerMin = defaultCuttingSpeed(thickness);
    const double speed = speedMPerMin * mPerMinToMmPerS;
    // The default pressure is 1 bar for O2 and 20 bar for any other gas.
    const double pressure = t.gas == GasType::O2 ? 1.0 : 20.0;
    const Nozzle nozzle = nozzleOf(entry, defaultRadius);
    t.name = entry.identifier;
    t.approach = programApproachSettings(program, thickness, nozzle.designation, t.gas, class2);
    // The readers reach into entry.data, so each block below calls them only when this is true.
    const bool hasData = entry.data.has_value();

    if (hasData) {
        for (std::size_t i = 0; i < kerfNumbers.size(); ++i) {
            // Only contour types 0 to 2 have a kerf number. The branch without data likewise gives
            // the default to these three and stores 0 for the rest.
            t.kerfs[i] = readCutSize(entry, kerf, static_cast<std::int32_t>(i), kerfNumbers[i]);
        }
    } else {
        t.kerfs = { kerf, kerf, kerf, 0, 0, 0 };
        spdlog::warn("Warning: could not determine cut sizes for \"{}\", using {}mm instead.", entry.identifier, kerf);
    }

    if (hasData) {
        for (std::size_t i = 0; i < focusNumbers.size(); ++i) {
            // A focus number that is absent or holds text counts as 0 without a warning; only a
            // non-finite real is reported.
            const double focus = numericEntry(entry.data->values, focusNumbers[i]).value_or(0.0);
            if (std::isfinite(focus)) {
                t.focusDiameters[i] = focus;
            } else {
                spdlog::warn("Warning: found an illegal focus diameter {} at entry {} in \"{}\".  Assuming 0.", focus,
                    focusNumbers[i], entry.identifier);
            }
        }
    } else {
        spdlog::warn("Warning: could not determine focus diameters in \"{}\".", entry.identifier);
    }

    t.nozzle = nozzle.designation;
    t.nozzleRadius = nozzle.radius;

    const auto distance = hasData ? numericEntry(entry.data->values, nozzleDistanceNumber) : std::nullopt;
    // Three outcomes are kept apart: a positive finite distance is used, an unusable one is
    // reported with its value, and an absent one is reported as undetermined. The last two both
    // give 1 mm.
    if (distance && *distance > 0.0 && std::isfinite(*distance)) {
        t.nozzleDistance = *distance;
    } else if (distance) {
        // The nozzle stands above the sheet: a distance is a positive length.
        t.nozzleDistance = defaultNozzleDistance;
        spdlog::warn("Warning: found an illegal nozzle distance {}mm at entry {} in \"{}\".  Assuming {}mm.", *distance,
            nozzleDistanceNumber, entry.identifier, defaultNozzleDistance);
    } else {
        t.nozzleDistance = defaultNozzleDistance;
        spdlog::warn("Warning: could not determine nozzle distance in \"{}\".  Assuming {}mm.", entry.identifier,
            defaultNozzleDistance);
    }

    if (hasData) {
        for (std::size_t i = 0; i < speedNumbers.size(); ++i) {
            // The fallback is passed in mm/s, the unit of the result. readSpeed converts it back
            // to m/min for its own warnings.
            t.cuttingSpeeds[i] = readSpeed(entry, speed, static_cast<std::int32_t>(i), speedNumbers[i]);
        }
    } else {
        t.cuttingSpeeds.fill(speed);
        spdlog::warn("Warning: could not determine cutting speeds for \"{}\", using {}m/min instead.", entry.identifier,
            speedMPerMin);
    }

    if (hasData) {
        for (std::size_t i = 0; i < reducedSpeedNumbers.size(); ++i) {
            t.reducedCuttingSpeeds[i]
                = readReducedSpeed(entry, speed, static_cast<std::int32_t>(i), reducedSpeedNumbers[i]);
        }
    } else {
        t.reducedCuttingSpeeds.fill(speed);
        spdlog::warn("Warning: could not determine reduced cutting speeds in \"{}\", using {}m/min instead.",
            entry.identifier, speedMPerMin);
    }

    if (hasData) {
        for (std::size_t i = 0; i < accelerationNumbers.size(); ++i) {
            t.cuttingAccelerations[i] = readAcceleration(entry, static_cast<std::int32_t>(i), accelerationNumbers[i]);
        }
    } else {
        t.cuttingAccelerations.fill(defaultAcceleration);
        spdlog::warn("Warning: could not determine accelerations in\"{}\", using {}m/s^2 instead.", entry.identifier,
            defaultAcceleration * 0.001);
    }

    if (hasData) {
        for (std::size_t i = 0; i < pierceTimeNumbers.size(); ++i) {
            t.pierceTimes[i] = readTime(entry, static_cast<std::int32_t>(i), pierceTimeNumbers[i]);
        }
    } else {
        t.pierceTimes.fill(defaultPierceTime);
        spdlog::warn("Warning: could not determine pierce times in \"{}\", using {}s instead.", entry.identifier,
            defaultPierceTime);
    }

    if (hasData) {
        for (std::size_t i = 0; i < pressureNumbers.size(); ++i) {
            t.gasPressures[i] = readGasPressure(entry, pressure, static_cast<std::int32_t>(i), pressureNumbers[i]);
        }
    } else {
        t.gasPressures.fill(pressure);
        spdlog::warn(
            "Warning: could not determine gas pressures in \"{}\", using {} bar instead.", entry.identifier, pressure);
    }
    return t;
}

} // namespace

// The gas codes of the entry come first, then the identifier, and only then the override. The
// override thus does not replace a gas that was found, and it counts for structural steel alone.
// In all remaining cases N2 is assumed.
GasType getGas(const LttEntry& entry, MaterialClass material, std::optional<GasType> gasOverride)
{
    if (entry.data) {
        if (const auto code = gasCode(entry)) {
            if (const auto gas = gasOfCode(*code)) {
                return *gas;
            }
        }
    }
    // The expressions match anywhere in the identifier and are case-sensitive. The order of the
    // tests decides if several match: N2 goes before O2, and both go before AI. Being static, they
    // are compiled only once.
    static const std::regex n2("N2", std::regex::ECMAScript);
    static const std::regex o2("O2", std::regex::ECMAScript);
    static const std::regex air("AI", std::regex::ECMAScript);
    if (std::regex_search(entry.identifier, n2)) {
        return GasType::N2;
    }
    if (std::regex_search(entry.identifier, o2)) {
        return GasType::O2;
    }
    if (std::regex_search(entry.identifier, air)) {
        // Air is cut as N2, as the gas codes have it: there are no defaults for air.
        spdlog::warn("Warning: got gas type {}, using N2 instead.", "AIR");
        return GasType::N2;
    }
    if (material == MaterialClass::structuralSteel && gasOverride) {
        spdlog::warn("Warning: could not determine gas type.  Assuming {}.", gasTypeName(*gasOverride));
        return *gasOverride;
    }
    spdlog::warn("Warning: could not determine gas type.  Assuming {}.", "N2");
    return GasType::N2;
}

// The result has one element per entry, in the same order, so positions in both sequences
// correspond. No entries give an empty result.
std::vector<CutTechnology> nozzleData(const Program& program, std::span<const LttEntry> entries, double thickness,
    MaterialClass material, bool class2, std::optional<GasType> gasOverride)
{
    std::vector<CutTechnology> result;
    result.reserve(entries.size());
    for (const LttEntry& entry : entries) {
        result.push_back(technologyOf(program, entry, thickness, material, class2, gasOverride));
    }
    return result;
}

} // namespace nkcam::manufacturer::trumpf::laser
