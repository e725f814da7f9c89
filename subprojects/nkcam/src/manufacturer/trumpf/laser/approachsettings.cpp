/*
 * Chooses the lead-in settings of the small, medium and big contour from constant tables. Nozzle
 * and gas select the table, the sheet thickness selects the row, and the machine class may then
 * replace a type. contourDataMap builds a fresh map from the chosen table, and approachSettingsFor
 * changes a copy of the row it finds, so an adjusted result does not reach the tables.
 */
#include "manufacturer/trumpf/laser/thicknesskey.h"

#include <nkcam/manufacturer/trumpf/laser/approachsettings.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>

#include <iterator>
#include <span>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// One row: key, then minLength, maxLength, radius, fourthLength, type for the
// small, medium and big contour.
struct Row {
    double key;
    ApproachSetting small;
    ApproachSetting medium;
    ApproachSetting big;
};

// Read for O2 with a listed nozzle. From key 50 on, type 2 replaces type 1, so piercing and the
// final cut become separate moves.
constexpr Row tableA[] = {
    { 10, { 0.4, 4, 0, 0, 1 }, { 0.4, 4, 0, 0, 1 }, { 0.4, 4, 0, 0, 1 } },
    { 20, { 0.8, 4, 0, 0, 1 }, { 0.8, 4, 0, 0, 1 }, { 0.8, 4, 0, 0, 1 } },
    { 30, { 0.8, 4, 0, 0, 1 }, { 0.8, 4, 0, 0, 1 }, { 1.2, 4, 0, 0, 1 } },
    { 40, { 0.8, 4, 0, 0, 1 }, { 0.8, 4, 0, 0, 1 }, { 1.2, 4, 0, 0, 1 } },
    { 50, { 0.8, 3, 0.25, 0, 2 }, { 2.6, 6, 0.25, 0, 2 }, { 2, 4.5, 0.3, 0, 2 } },
    { 60, { 1, 3.5, 0.25, 0, 2 }, { 3, 5.5, 0.25, 0, 2 }, { 2.5, 5.25, 0.5, 0, 2 } },
    { 80, { 2.1, 4.4, 0, 0, 2 }, { 4, 7, 0.25, 0, 2 }, { 3, 6, 2, 1.5, 2 } },
    { 100, { 3, 5, 0, 0, 2 }, { 5, 6, 0.25, 0, 2 }, { 4, 7, 2, 3, 2 } },
};

constexpr Row tableB[] = {
    { 40, { 0.8, 2.5, 0.3, 0, 1 }, { 2.1, 2.5, 0.3, 0, 1 }, { 2.1, 2.5, 0.3, 0, 1 } },
    { 50, { 1.2, 2.5, 0.3, 0, 1 }, { 2.3, 2.5, 0.3, 0, 1 }, { 2.3, 2.5, 0.3, 0, 1 } },
    { 60, { 0.5, 2.5, 0.3, 0, 1 }, { 1.5, 2.5, 0.5, 0, 1 }, { 1.5, 2.5, 0.5, 0, 1 } },
};

// Lengths and radii equal those of tableB; what differs is type 2 in place of 1.
constexpr Row tableC[] = {
    { 40, { 0.8, 2.5, 0.3, 0, 2 }, { 2.1, 2.5, 0.3, 0, 2 }, { 2.1, 2.5, 0.3, 0, 2 } },
    { 50, { 1.2, 2.5, 0.3, 0, 2 }, { 2.3, 2.5, 0.3, 0, 2 }, { 2.3, 2.5, 0.3, 0, 2 } },
    { 60, { 0.5, 2.5, 0.3, 0, 2 }, { 1.5, 2.5, 0.5, 0, 2 }, { 1.5, 2.5, 0.5, 0, 2 } },
};

// Read for O2 with an unlisted nozzle. This is the one table with type 3, so the replacement in
// approachSettingsFor matters for it alone.
constexpr Row tableD[] = {
    { 10, { 0.09, 1, 0, 0, 1 }, { 1, 4, 0, 0, 1 }, { 0.6, 4, 0, 0, 2 } },
    { 15, { 0.3, 1, 0, 0, 1 }, { 1.2, 4, 0, 0, 1 }, { 1, 4, 0, 0, 2 } },
    { 20, { 0.4, 1.5, 0, 0, 1 }, { 1.5, 4, 0, 0, 2 }, { 1.5, 4, 0, 0, 1 } },
    { 25, { 0.6, 2, 0, 0, 1 }, { 2, 4, 0, 0, 2 }, { 2, 4, 0, 0, 1 } },
    { 30, { 0.6, 2, 0, 0, 1 }, { 2.5, 4, 0, 0, 2 }, { 2.5, 4, 0, 0, 1 } },
    { 40, { 0.9, 3, 0.3, 0, 1 }, { 3, 5, 0.3, 0, 2 }, { 3, 5, 0.3, 0, 1 } },
    { 50, { 1.2, 3, 0.3, 0, 1 }, { 3.5, 6, 0.3, 0, 2 }, { 3, 6, 0.3, 0, 1 } },
    { 60, { 0.8, 5, 0.3, 0, 1 }, { 4, 7, 0.5, 1, 3 }, { 4, 7, 0.5, 1, 3 } },
    { 80, { 1.1, 5, 0.3, 0, 1 }, { 4.5, 7, 0.5, 2, 3 }, { 4.5, 7, 0.5, 1.5, 3 } },
    { 100, { 1.4, 6, 0.3, 0, 1 }, { 5, 7, 1, 3, 3 }, { 5, 7, 1, 3, 3 } },
    { 120, { 1.8, 6, 0.3, 0, 1 }, { 5.5, 8, 1, 3.5, 3 }, { 7, 8, 1, 3.5, 3 } },
    { 150, { 1.8, 7, 0.3, 0, 1 }, { 6, 10, 1.5, 3.5, 3 }, { 7, 10, 1.5, 3.5, 3 } },
    { 200, { 3.9, 7, 0.3, 0, 1 }, { 6.5, 10, 2, 4, 3 }, { 7, 10, 2, 5, 3 } },
    { 250, { 7, 10, 0.3, 0, 1 }, { 7, 10, 2, 5, 3 }, { 7, 12, 2, 5, 3 } },
};

constexpr Row tableE[] = {
    { 10, { 0.09, 1, 0, 0, 1 }, { 0.6, 4, 0, 0, 2 }, { 1, 4, 0, 0, 1 } },
    { 15, { 0.14, 1, 0, 0, 1 }, { 1, 4, 0, 0, 2 }, { 1.2, 4, 0, 0, 1 } },
    { 20, { 0.29, 1.5, 0, 0, 2 }, { 1.5, 4, 0, 0, 2 }, { 1.5, 4, 0, 0, 2 } },
    { 25, { 0.4, 2, 0, 0, 2 }, { 2, 4, 0, 0, 2 }, { 2, 4, 0, 0, 2 } },
    { 30, { 0.5, 2, 0, 0, 2 }, { 2.5, 4, 0, 0, 2 }, { 2.5, 4, 0, 0, 2 } },
    { 40, { 0.7, 3, 0.3, 0, 2 }, { 3, 5, 0.3, 0, 2 }, { 3, 5, 0.3, 0, 2 } },
    { 50, { 1.1, 3, 0.3, 0, 2 }, { 3.5, 6, 0.3, 0, 2 }, { 3.5, 6, 0.3, 0, 2 } },
    { 60, { 1.5, 5, 0.3, 0, 2 }, { 4, 7, 0.5, 0, 2 }, { 4, 7, 0.5, 0, 2 } },
    { 80, { 1.4, 5, 0.3, 0, 2 }, { 4.5, 7, 0.5, 0, 2 }, { 4.5, 7, 0.5, 0, 2 } },
    { 100, { 1.7, 6, 0.3, 0, 2 }, { 5, 7, 1, 0, 2 }, { 5, 7, 1, 0, 2 } },
    { 120, { 3.4, 6, 0.3, 0, 2 }, { 5.5, 8, 1, 0, 2 }, { 5.5, 8, 1, 0, 2 } },
    { 150, { 4.2, 7, 0.3, 0, 2 }, { 6, 10, 1.5, 0, 2 }, { 6, 10, 1.5, 0, 2 } },
    { 200, { 4.2, 7, 0.3, 0, 2 }, { 6.5, 10, 2, 0, 2 }, { 6.5, 10, 2, 0, 2 } },
    { 250, { 7, 10, 0.3, 0, 2 }, { 7, 10, 2, 0, 2 }, { 7, 10, 2, 0, 2 } },
};

ContourDataMap mapOf(std::span<const Row> rows)
{
    ContourDataMap map;
    for (const Row& row : rows) {
        ApproachSettings settings {};
        // From here on the position in the array is what tells the contour sizes apart.
        settings[0] = row.small;
        settings[1] = row.medium;
        settings[2] = row.big;
        map.emplace(row.key, settings);
    }
    return map;
}

} // namespace

ContourDataMap contourDataMap(std::string_view nozzle, GasType gasType)
{
    // Settings exist for O2 and N2 only; tableGas names any other gas in its warning.
    const GasType gas = detail::tableGas(gasType);
    if (!isNozzleListed(nozzle)) {
        return mapOf(gas == GasType::O2 ? std::span<const Row>(tableD) : tableE);
    }
    // This nozzle differs from the other listed ones for N2, while O2 reads tableA either way.
    if (nozzle == "EAV30") {
        // Arrays of different lengths have no common type, so one side is made a span and the
        // other converts to it.
        return mapOf(gas == GasType::O2 ? std::span<const Row>(tableA) : tableB);
    }
    return mapOf(gas == GasType::O2 ? std::span<const Row>(tableA) : tableC);
}

ApproachSettings approachSettingsFor(double thickness, std::string_view nozzle, GasType gasType, std::int32_t class2)
{
    const ContourDataMap map = contourDataMap(nozzle, gasType);
    const double key = detail::thicknessKey(thickness);
    // The first key not below the thickness is taken, so a sheet between two rows gets the thicker
    // one's settings: 35 in tableA reads row 40, and 10 in tableB also reads row 40.
    auto found = map.lower_bound(key);
    // Beyond the last row the last one serves: 120 in tableA reads row 100. Stepping back is valid
    // because no table is empty.
    if (found == map.end()) {
        found = std::prev(map.end());
    }
    ApproachSettings settings = found->second;
    if (class2 == 1) {
        for (ApproachSetting& setting : settings) {
            // Lengths and radius stay as they are: for key 60 in tableD the medium setting keeps 4
            // to 7 and radius 0.5 and changes from type 3 to 2.
            if (setting.type == 3) {
                setting.type = 2;
            }
        }
    }
    return settings;
}

} // namespace nkcam::manufacturer::trumpf::laser
