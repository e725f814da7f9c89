/*
 * Answers questions about a machine type from one constant table, indexed by the enumerator's
 * value. Names are converted in both directions by the enumeration helpers, while measurements and
 * class go through row, which checks the index. The order of the table therefore carries meaning:
 * a machine added in the wrong place would shift the data of those after it.
 */
#include <nkcam/manufacturer/trumpf/machinetype.h>

#include <array>
#include <cstddef>

namespace nkcam::manufacturer::trumpf {

namespace {

// In the order of MachineType; the codes are its enumerator names.
constexpr std::array<MachineData, machineTypeCount> rows { {
    { 1, 3000, 1500, 115, 200, 200, 200, 20, 20, 15, 600, 600, 1200 }, // L16
    { 0, 4000, 2000, 115, 200, 200, 200, 18, 18, 15, 600, 600, 1200 }, // L18
    { 1, 3000, 1500, 115, 100, 100, 80, 10, 10, 15, 600, 600, 1200 }, // L20
    { 0, 3000, 1500, 115, 60, 60, 40, 9, 9, 10, 0, 0, 0 }, // L3030S
    { 0, 3000, 1500, 115, 200, 200, 200, 17, 17, 15, 300, 300, 1200 }, // L3050
    { 1, 4000, 2000, 115, 100, 100, 80, 10, 10, 15, 600, 600, 1200 }, // L32
    { 2, 3000, 1500, 115, 120, 200, 80, 15, 20, 17, 600, 600, 1200 }, // L41
    { 2, 4000, 2000, 115, 120, 200, 80, 15, 20, 17, 600, 600, 1200 }, // L47
    { 2, 3000, 1500, 115, 100, 100, 80, 10, 10, 17, 600, 600, 1200 }, // L49
    { 2, 4000, 2000, 115, 100, 100, 80, 10, 10, 17, 600, 600, 1200 }, // L50
    { 1, 3000, 1500, 115, 200, 200, 200, 20, 20, 15, 600, 600, 1200 }, // L52
    { 1, 4000, 2000, 115, 200, 200, 200, 18, 18, 15, 600, 600, 1200 }, // L53
    { 1, 6000, 2000, 115, 200, 200, 200, 18, 18, 15, 600, 600, 1200 }, // L54
    { 2, 3000, 1500, 115, 120, 200, 80, 15, 20, 17, 600, 600, 1200 }, // L56
    { 2, 4000, 2000, 115, 120, 200, 80, 15, 20, 17, 600, 600, 1200 }, // L57
    { 2, 3000, 1500, 115, 140, 200, 80, 18, 20, 17, 600, 600, 1200 }, // L68
    { 2, 4000, 2000, 115, 140, 200, 80, 18, 20, 17, 600, 600, 1200 }, // L69
    { 2, 3000, 1500, 110, 140, 200, 80, 14, 14, 14, 700, 700, 1200 }, // L76
    { 2, 6000, 2500, 110, 100, 100, 80, 10, 10, 17, 600, 600, 1200 }, // L66
    { 2, 4000, 2500, 110, 100, 100, 80, 10, 10, 17, 600, 600, 1200 }, // L78
    { 2, 6000, 2500, 110, 100, 100, 80, 10, 10, 17, 600, 600, 1200 }, // L81
    { 2, 6000, 2500, 110, 100, 100, 80, 10, 10, 17, 600, 600, 1200 }, // L94
    { 1, 2500, 1250, 115, 200, 200, 200, 18, 18, 15, 600, 600, 1200 }, // K02
} };

// The reference points into a constant with static lifetime, so it stays valid. A value outside
// the enumeration makes at() throw std::out_of_range.
const MachineData& row(MachineType type)
{
    return rows.at(static_cast<std::size_t>(type));
}

} // namespace

std::string_view machineTypeCode(MachineType type)
{
    return toString(type);
}

std::optional<MachineType> machineTypeFromString(std::string_view code)
{
    try {
        // An unknown code is an expected input here, so the BadString exception becomes an empty
        // optional; other exceptions pass through.
        return nkenum::fromString<MachineType>(code);
    } catch (const nkenum::BadString&) {
        return std::nullopt;
    }
}

MachineData machineData(MachineType type)
{
    // Hands out a copy, so callers can adjust their data without touching the table.
    return row(type);
}

bool isMachineClass2(MachineType type)
{
    // Class 1 is not enough: the result is true from 2 upwards.
    return row(type).machineClass > 1;
}

} // namespace nkcam::manufacturer::trumpf
