/*
 * Holds fixed nozzle and cutting head geometry and answers radius and factor queries from it.
 * Nozzle designations are compared exactly with a table of tip radii, and a listed radius
 * overrides the start of the second segment in the head profile of the machine class. The radius
 * encoded in a designation is a separate quantity, parsed from its digits.
 */
#include "manufacturer/trumpf/laser/thicknesskey.h"

#include <boost/lexical_cast.hpp>
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>

#include <algorithm>
#include <array>
#include <regex>
#include <string>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

struct NozzleRow {
    std::string_view designation;
    double tipRadius;
};

constexpr std::array<NozzleRow, 16> nozzles { {
    { "CAU25", 3.4695 },
    { "EAU25", 3.4695 },
    { "CAU30", 3.4695 },
    { "EAU30", 3.4695 },
    { "CAU40", 3.4695 },
    { "EAU40", 3.4695 },
    { "CAU60", 4.4695 },
    { "EAU60", 4.4695 },
    { "CAU100", 6.6095 },
    { "EAU100", 6.6095 },
    { "CAV30", 8.0 },
    { "EAV30", 8.0 },
    { "EAK40", 3.4695 },
    { "EAQ60", 6.6095 },
    { "EAQ75", 6.6095 },
    { "EAQ95", 6.6095 },
} };

// One section of the head outline, whose radius runs linearly from startRadius to endRadius
// between the two heights.
struct ProfileSegment {
    double startHeight;
    double endHeight;
    double startRadius;
    double endRadius;
};

using Profile = std::array<ProfileSegment, 5>;

// One profile per machine class. Segments must stay in rising order with each start equal to the
// previous end, since the search in headProfileRadius looks at endHeight alone. Radii may jump
// between segments.
constexpr std::array<Profile, 3> profiles { {
    { { { 0, 1.2, 0, 0 }, { 1.2, 19, 3.5, 14 }, { 19, 27, 14, 17.5 }, { 27, 127, 90, 90 }, { 127, 1e16, 90, 90 } } },
    { { { 0, 1.2, 0, 0 }, { 1.2, 16, 2, 14 }, { 16, 36, 14, 17.5 }, { 36, 46, 30, 30 }, { 46, 1e16, 55, 55 } } },
    { { { 0, 1.2, 0, 0 }, { 1.2, 16, 2, 14 }, { 16, 31, 14, 16.5 }, { 31, 41, 32.5, 32.5 }, { 41, 1e16, 40, 40 } } },
} };

const Profile& profileOf(MachineType type)
{
    // The clamp maps classes outside 0 to 2 to the nearest profile, so at() does not throw.
    return profiles.at(static_cast<std::size_t>(std::clamp(machineData(type).machineClass, 0, 2)));
}

std::optional<double> listedTipRadius(std::string_view nozzle)
{
    for (const NozzleRow& row : nozzles) {
        if (row.designation == nozzle) {
            return row.tipRadius;
        }
    }
    return std::nullopt;
}

constexpr detail::KeyedValue stepO2[] = { { 10, 0.9 }, { 30, 0.9 }, { 50, 0.9 }, { 100, 0.9 }, { 250, 1.0 } };
constexpr detail::KeyedValue stepN2[] = { { 10, 0.8 }, { 20, 0.8 }, { 30, 0.8 }, { 40, 0.75 }, { 250, 0.8 } };
constexpr detail::KeyedValue stepO2Class2[] = { { 10, 0.7 }, { 30, 0.7 }, { 50, 0.8 }, { 100, 0.9 }, { 250, 1.0 } };
constexpr detail::KeyedValue stepN2Class2[]
    = { { 10, 0.8 }, { 20, 0.8 }, { 30, 0.8 }, { 40, 0.75 }, { 50, 0.8 }, { 60, 1.0 }, { 250, 0.4 } };

} // namespace

bool isNozzleListed(std::string_view nozzle)
{
    return listedTipRadius(nozzle).has_value();
}

// A listed nozzle decides even without a machine type. Otherwise the profile's own value is used,
// and 0 results when neither is known.
double nozzleTypeValue(std::string_view nozzle, std::optional<MachineType> machineType)
{
    if (const auto listed = listedTipRadius(nozzle)) {
        return *listed;
    }
    if (machineType) {
        return profileOf(*machineType)[1].startRadius;
    }
    return 0.0;
}

double headProfileRadius(std::string_view machineName, std::string_view nozzle, double height)
{
    const auto type = machineTypeFromString(machineName);
    if (!type) {
        return 0.0;
    }
    // A copy is needed because the tip radius is replaced below, while the shared profiles are
    // constant.
    Profile profile = profileOf(*type);
    if (const auto listed = listedTipRadius(nozzle)) {
        profile[1].startRadius = *listed;
    }
    // The last segment is the default for heights that no earlier one ends above. At exactly 1.2
    // the second segment applies, because the comparison is strict.
    const ProfileSegment* segment = &profile[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (profile[i].endHeight > height) {
            segment = &profile[i];
            break;
        }
    }
    // For class 0, an unlisted nozzle and height 10, this gives 3.5 + 10.5 / 17.8 * 8.8, about
    // 8.69.
    return segment->startRadius
        + (segment->endRadius - segment->startRadius) / (segment->endHeight - segment->startHeight)
        * (height - segment->startHeight);
}

double nozzleRadiusFromDesignation(std::string_view nozzle)
{
    if (nozzle == "EAV30") {
        return 5.5;
    }
    // The last digit is the decimal place of the diameter: "EAU25" gives 2.5 and radius 1.25,
    // "EAU100" gives 10.0 and radius 5. Other text is tried as a plain number, and 0 signals that
    // it could not be read.
    static const std::regex pattern("[CE][A-Z][A-Z]([0-9]+)([0-9])", std::regex::ECMAScript);
    const std::string text(nozzle);
    std::smatch match;
    std::string number = text;
    if (std::regex_match(text, match, pattern)) {
        number = match[1].str() + "." + match[2].str();
    }
    double diameter = 0.0;
    if (!boost::conversion::try_lexical_convert(number, diameter)) {
        return 0.0;
    }
    return diameter / 2;
}

// Any gas other than O2 after tableGas uses the N2 table, and any non-zero class2 selects the
// class 2 tables.
double stepTableFactor(std::int32_t class2, std::int32_t gasType, double thickness)
{
    const GasType gas = detail::tableGas(static_cast<GasType>(gasType));
    std::span<const detail::KeyedValue> table;
    if (class2 != 0) {
        table = gas == GasType::O2 ? std::span<const detail::KeyedValue>(stepO2Class2) : stepN2Class2;
    } else {
        table = gas == GasType::O2 ? std::span<const detail::KeyedValue>(stepO2) : stepN2;
    }
    return detail::stepLookup(table, thickness);
}

} // namespace nkcam::manufacturer::trumpf::laser
