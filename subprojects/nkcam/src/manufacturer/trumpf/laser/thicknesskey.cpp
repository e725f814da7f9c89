/*
 * Turns a sheet thickness into an integer key in tenths of a millimetre, looks up stepped tables
 * by it and maps gases without settings to N2.
 */
#include "manufacturer/trumpf/laser/thicknesskey.h"

#include <fmt/format.h>
#include <nkcam/nkcamexception.h>
#include <spdlog/spdlog.h>

#include <cmath>

namespace nkcam::manufacturer::trumpf::laser::detail {

namespace {

constexpr double largestKey = 2.0e9;

} // namespace

std::int32_t thicknessKey(double thickness)
{
    // Written as a negation so that NaN is rejected along with negative values.
    if (!(thickness >= 0.0)) {
        throw nkcam::Exception(fmt::format("Invalid sheet thickness {}mm", thickness));
    }
    const double key = thickness * 10 + 0.5;
    return key >= largestKey ? static_cast<std::int32_t>(largestKey) : static_cast<std::int32_t>(key);
}

double stepLookup(std::span<const KeyedValue> table, double thickness)
{
    const std::int32_t key = thicknessKey(thickness);
    // Entries must ascend by key: 1.5 mm gives key 15 and takes the first entry at 15 or above.
    // Thicker sheets use the last entry, so the table must not be empty.
    for (const KeyedValue& entry : table) {
        if (entry.key >= key) {
            return entry.value;
        }
    }
    return table.back().value;
}

GasType tableGas(GasType gas)
{
    if (gas == GasType::O2 || gas == GasType::N2) {
        return gas;
    }
    spdlog::warn("Warning: do not have approach settings for gas type {}.  Using N2 instead.", gasTypeName(gas));
    return GasType::N2;
}

} // namespace nkcam::manufacturer::trumpf::laser::detail
