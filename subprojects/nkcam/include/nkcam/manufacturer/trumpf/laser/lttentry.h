#pragma once
// The laser technology table (LTT) entry of one technology identifier, and
// the readers that turn one of its values into the unit of the cut
// technology record. A reader checks the unit and the plausibility of the
// value and falls back, with a warning, to a given or fixed value; it never
// fails.

#include <nkcam/manufacturer/trumpf/program.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nkcam::manufacturer::trumpf::laser {

struct LttData {
    program::Identifiers identifiers;
    program::DataMap values;
};

struct LttEntry {
    std::string identifier;
    // Present when an LTT_STAMM entry of this identifier was found.
    std::optional<LttData> data;
};

// Cell reads without messages: a value of another type, or none, gives none.
std::optional<std::string> stringEntry(const program::DataMap& values, std::uint32_t number);
inline std::optional<std::string> textEntry(const program::DataMap& values, std::uint32_t number)
{
    return stringEntry(values, number);
}
// An integer or a real.
std::optional<double> numericEntry(const program::DataMap& values, std::uint32_t number);
std::optional<std::int32_t> integerEntry(const program::DataMap& values, std::uint32_t number);

std::optional<std::string> lttUnit(const LttEntry& entry, std::uint32_t number);
// "in", "inch" and "inches".
bool isInchUnit(std::string_view unit);

// contourType names the contour kind, the kinds the acceleration (1 reduced,
// 2 high speed, else normal) or pierce time (1 reduced, 2 punching, else
// normal) in the messages. Results: kerf mm, speeds mm/s, acceleration mm/s²,
// gas pressure bar, time s.
double readCutSize(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number);
double readSpeed(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number);
double readReducedSpeed(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number);
double readAcceleration(const LttEntry& entry, std::int32_t kind, std::uint32_t number);
double readGasPressure(const LttEntry& entry, double fallback, std::int32_t contourType, std::uint32_t number);
double readTime(const LttEntry& entry, std::int32_t kind, std::uint32_t number);

} // namespace nkcam::manufacturer::trumpf::laser
