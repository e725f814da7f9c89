/*
 * Reads single values out of an LTT entry and converts them to mm, mm/s, mm/s^2, bar or s. The
 * plain lookups return nullopt on a missing number or an unexpected type, while the read functions
 * return a usable value by falling back to a default with a warning. These go through the same
 * steps: find the unit through lttUnit, choose a factor, fetch the number through numberOf, then
 * check the converted result against a range. A unit found by lttUnit also proves that the entry
 * has data, so it has to be asked for first.
 */
#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/lttentry.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <variant>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// 6 m/min times this factor is 100 mm/s, and mmPerSToMPerMin leads back to 6 for the messages.
constexpr double mPerMinToMmPerS = 1000.0 / 60.0;
constexpr double inchPerMinToMmPerS = 25.4 / 60.0;
constexpr double mmPerSToMPerMin = 0.06;
// Limits apply to converted values, in mm/s, mm, mm/s^2 and s. The speed range of 0.1 to 10000
// mm/s equals 0.006 to 600 m/min.
constexpr double minSpeed = 0.1;
constexpr double maxSpeed = 10000.0;
constexpr double minCutSize = 0.05;
constexpr double maxCutSize = 2.0;
constexpr double minAcceleration = 10.0;
constexpr double maxAcceleration = 100000.0;
constexpr double fallbackAcceleration = 10000.0;
constexpr double maxTime = 1000.0;
constexpr double fallbackTime = 1.0;

// Names a kind for warnings only. The kind is the position in the caller's list of entry numbers,
// so 0, 1 and 2 must keep matching that list; other values read as normal.
std::string_view accelerationKindName(std::int32_t kind)
{
    switch (kind) {
    case 1:
        return "reduced acceleration";
    case 2:
        return "high speed acceleration";
    default:
        return "normal acceleration";
    }
}

std::string_view timeKindName(std::int32_t kind)
{
    switch (kind) {
    case 1:
        return "reduced piercing";
    case 2:
        return "punching";
    default:
        return "normal piercing";
    }
}

// Both ends belong to the range. A NaN fails both comparisons and is therefore outside.
bool inRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

// The number under the identifier; when there is none (no value, a text, or a
// real that is not finite) the warning names the entry and what it holds.
std::optional<double> numberOf(const LttEntry& entry, std::uint32_t number, std::string_view fallbackText)
{
    // Requires entry.data to be set. The callers ensure this by returning early when lttUnit finds
    // no unit.
    const auto& values = entry.data->values;
    if (const auto value = numericEntry(values, number); value && std::isfinite(*value)) {
        return value;
    }
    // Tells the failures apart for the message: text is shown in quotes, a number that gets this
    // far is a non-finite real, and "nothing" remains for an absent value.
    std::string held = "nothing";
    if (const auto text = stringEntry(values, number)) {
        held = "\"" + *text + "\"";
    } else if (const auto value = numericEntry(values, number)) {
        held = fmt::format("{}", *value);
    }
    spdlog::warn("Warning: entry {} in \"{}\" holds {} instead of a number.  Using {}.", number, entry.identifier, held,
        fallbackText);
    return std::nullopt;
}

// Selects the wording of the warnings; the conversion and the limits are the same for both kinds.
enum class SpeedKind { normal, reduced };

// The fallback and the result are in mm/s, whereas messages give m/min. A missing unit, an unknown
// unit, a missing number and an implausible speed each return the fallback unchanged, without
// clamping it.
double readAnySpeed(
    const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number, SpeedKind kind)
{
    const auto unit = lttUnit(entry, number);
    const double fallbackMPerMin = fallback * mmPerSToMPerMin;
    if (!unit) {
        if (kind == SpeedKind::normal) {
            spdlog::warn("Warning: could not determine speed of {} in \"{}\".  Using {}m/min.",
                contourTypeName(contourType), entry.identifier, fallbackMPerMin);
        } else {
            spdlog::warn("Warning: could not determine reduced speed of {} in \"{}\".  Using {}m/min.",
                contourTypeName(contourType), entry.identifier, fallbackMPerMin);
        }
        return fallback;
    }
    // The unit must match one of the spellings exactly. For example, 100 with "in/min" gives 100 *
    // 25.4 / 60, about 42.3 mm/s.
    double factor = 0.0;
    if (*unit == "m/min") {
        factor = mPerMinToMmPerS;
    } else if (*unit == "in/min" || *unit == "inch/min" || *unit == "inches/min") {
        factor = inchPerMinToMmPerS;
    } else {
        if (kind == SpeedKind::normal) {
            spdlog::warn("Warning: got unknown unit \"{}\" for {} in \"{}\".  Using a speed of {}m/min.", *unit, number,
                entry.identifier, fallbackMPerMin);
        } else {
            spdlog::warn("Warning: got unknown unit \"{}\" for entry {} in \"{}\".  Using a reduced speed of {}m/min.",
                *unit, number, entry.identifier, fallbackMPerMin);
        }
        if (!inRange(fallback, minSpeed, maxSpeed)) {
            spdlog::warn("Warning: found a value of {}m/min at entry {} in \"{}\".  Assuming {}m/min.", fallbackMPerMin,
                number, entry.identifier, fallbackMPerMin);
        }
        return fallback;
    }
    const auto value = numberOf(entry, number, fmt::format("{}m/min", fallbackMPerMin));
    if (!value) {
        return fallback;
    }
    // The range is tested after the conversion, so one pair of limits serves both unit systems.
    // Zero and negative speeds fall below minSpeed and are replaced too.
    const double speed = *value * factor;
    if (!inRange(speed, minSpeed, maxSpeed)) {
        spdlog::warn("Warning: found a value of {}m/min at entry {} in \"{}\".  Assuming {}m/min.",
            speed * mmPerSToMPerMin, number, entry.identifier, fallbackMPerMin);
        return fallback;
    }
    return speed;
}

} // namespace

// Returns text only if the value is stored as a string; numbers are not formatted into one.
std::optional<std::string> stringEntry(const program::DataMap& values, std::uint32_t number)
{
    const auto found = values.find(number);
    if (found == values.end()) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&found->second)) {
        return *text;
    }
    return std::nullopt;
}

// Accepts integers and reals alike and widens the integer, which a double represents exactly.
// Non-finite reals pass through, so callers must test for them.
std::optional<double> numericEntry(const program::DataMap& values, std::uint32_t number)
{
    const auto found = values.find(number);
    if (found == values.end()) {
        return std::nullopt;
    }
    if (const auto* integer = std::get_if<std::int32_t>(&found->second)) {
        return static_cast<double>(*integer);
    }
    if (const auto* real = std::get_if<double>(&found->second)) {
        return *real;
    }
    return std::nullopt;
}

// Strict counterpart of numericEntry: a real such as 3000.0 gives nullopt and is not rounded.
std::optional<std::int32_t> integerEntry(const program::DataMap& values, std::uint32_t number)
{
    const auto found = values.find(number);
    if (found == values.end()) {
        return std::nullopt;
    }
    if (const auto* integer = std::get_if<std::int32_t>(&found->second)) {
        return *integer;
    }
    return std::nullopt;
}

// Returns nullopt for an entry without data as well as for a number the block does not declare. A
// result therefore guarantees entry.data, but not that the row holds a value under that number.
std::optional<std::string> lttUnit(const LttEntry& entry, std::uint32_t number)
{
    if (!entry.data) {
        return std::nullopt;
    }
    const auto found = entry.data->identifiers.find(number);
    if (found == entry.data->identifiers.end()) {
        return std::nullopt;
    }
    return found->second.unit;
}

bool isInchUnit(std::string_view unit)
{
    return unit == "in" || unit == "inch" || unit == "inches";
}

// Returns the kerf in mm. The contour type appears only in a message; the entry number alone
// decides what is read.
double readCutSize(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number)
{
    const auto unit = lttUnit(entry, number);
    if (!unit) {
        spdlog::warn("Warning: could not determine cutting size of {} in \"{}\".  Using {}mm.",
            contourTypeName(contourType), entry.identifier, fallback);
        return fallback;
    }
    double factor = 0.0;
    if (isInchUnit(*unit)) {
        factor = 25.4;
    } else if (*unit == "mm") {
        factor = 1.0;
    } else {
        spdlog::warn("Warning: cut size uses unknown unit \"{}\".  Using {}mm as cut size.", *unit, fallback);
        return fallback;
    }
    const auto value = numberOf(entry, number, fmt::format("{}mm", fallback));
    if (!value) {
        return fallback;
    }
    // Inch values are checked like millimetre values: a kerf of 0.1 in is as implausible as one of 2.54 mm.
    const double size = *value * factor;
    // With "in", a value of 0.01 becomes 0.254 mm and is accepted, while 0.1 becomes 2.54 mm,
    // exceeds the 2 mm limit and yields the fallback.
    if (!inRange(size, minCutSize, maxCutSize)) {
        spdlog::warn("Warning: received illegal cut size {}mm from \"{}\".  Using {}mm instead.", size,
            entry.identifier, fallback);
        return fallback;
    }
    return size;
}

double readSpeed(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number)
{
    return readAnySpeed(entry, fallback, contourType, number, SpeedKind::normal);
}

double readReducedSpeed(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number)
{
    return readAnySpeed(entry, fallback, contourType, number, SpeedKind::reduced);
}

// Takes no fallback parameter, unlike the speed and cut size readers: every failure gives the
// fixed 10000 mm/s^2, shown in messages as 10 m/s^2.
double readAcceleration(const LttEntry& entry, std::int32_t kind, std::uint32_t number)
{
    const double fallbackMPerS2 = fallbackAcceleration * 0.001;
    const auto unit = lttUnit(entry, number);
    if (!unit) {
        spdlog::warn("Warning: could not determine {} in \"{}\", assuming {}m/s^2.", accelerationKindName(kind),
            entry.identifier, fallbackMPerS2);
        return fallbackAcceleration;
    }
    double factor = 0.0;
    if (*unit == "m/s2") {
        factor = 1000.0;
    } else if (*unit == "in/s2" || *unit == "inch/s2" || *unit == "inches/s2") {
        factor = 25.4;
    } else {
        spdlog::warn("Warning: got unknown unit \"{}\" for entry {} in \"{}\".  Using an acceleration of {}m/s^2.",
            *unit, number, entry.identifier, fallbackMPerS2);
        return fallbackAcceleration;
    }
    const auto value = numberOf(entry, number, fmt::format("{}m/s^2", fallbackMPerS2));
    if (!value) {
        return fallbackAcceleration;
    }
    // A value of 5 in m/s2 becomes 5000 mm/s^2. Zero lies below the minimum and is replaced, so
    // the result is always positive.
    const double acceleration = *value * factor;
    if (!inRange(acceleration, minAcceleration, maxAcceleration)) {
        spdlog::warn("Warning: found an illegal value of {}m/s^2 at entry {} in \"{}\".  Assuming {}m/s^2.",
            acceleration * 0.001, number, entry.identifier, fallbackMPerS2);
        return fallbackAcceleration;
    }
    return acceleration;
}

// Only "bar" is accepted and nothing is converted. There is a lower limit but no upper one, so a
// large finite pressure is passed on as it stands.
double readGasPressure(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number)
{
    const auto unit = lttUnit(entry, number);
    if (!unit) {
        spdlog::warn("Warning: could not determine gas pressure of {} in \"{}\".  Using {}bar.",
            contourTypeName(contourType), entry.identifier, fallback);
        return fallback;
    }
    if (*unit != "bar") {
        spdlog::warn(
            "Invalid unit \"{}\" for entry {} in \"{}\".  Using {}bar,", *unit, number, entry.identifier, fallback);
        return fallback;
    }
    const auto value = numberOf(entry, number, fmt::format("{}bar", fallback));
    if (!value) {
        return fallback;
    }
    // No gas (0 bar) is a setting; a pressure below it is none.
    if (*value < 0.0) {
        spdlog::warn("Warning: found an illegal value of {}bar at entry {} in \"{}\".  Assuming {}bar.", *value, number,
            entry.identifier, fallback);
        return fallback;
    }
    return *value;
}

// Returns seconds, with 1 s for anything unusable. Zero is within the range and is kept as a real
// setting.
double readTime(const LttEntry& entry, std::int32_t kind, std::uint32_t number)
{
    const auto unit = lttUnit(entry, number);
    if (!unit) {
        spdlog::warn("Warning: could not determine time for {} in \"{}\", assuming {}s.", timeKindName(kind),
            entry.identifier, fallbackTime);
        return fallbackTime;
    }
    if (*unit != "s") {
        spdlog::warn(
            "Invalid unit \"{}\" for entry {} in \"{}\".  Using {}s.", *unit, number, entry.identifier, fallbackTime);
        return fallbackTime;
    }
    const auto value = numberOf(entry, number, fmt::format("{}s", fallbackTime));
    if (!value) {
        return fallbackTime;
    }
    // The value -1 takes the fallback without a warning. This test must precede the range check,
    // which would report it as illegal like other negative times.
    if (*value == -1.0) {
        return fallbackTime;
    }
    if (!inRange(*value, 0.0, maxTime)) {
        spdlog::warn("Warning: found an illegal value of {}s at entry {} in \"{}\".  Assuming {}s.", *value, number,
            entry.identifier, fallbackTime);
        return fallbackTime;
    }
    return *value;
}

} // namespace nkcam::manufacturer::trumpf::laser
