#pragma once
// The laser technology of an LST program: machine, sheet, material, laser
// power and one cut technology per laser technology identifier the program
// names. Failures are logged and give no technology; nothing throws.

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/lttentry.h>
#include <nkcam/manufacturer/trumpf/program.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

// The overrides replace what the program says.
std::optional<LaserTechnology> extractLaserTechnology(const Program& program,
    std::optional<MaterialClass> materialOverride, std::optional<std::int32_t> laserPowerOverride,
    std::optional<GasType> gasOverride);

// Sorted by bytes, without duplicates.
std::vector<std::string> collectLttIdentifiers(const Program& program);
LttEntry lttEntry(const std::string& identifier, const Program& program);
// None when no entry gives one, or when two entries disagree.
std::optional<std::int32_t> getLaserPower(std::span<const LttEntry> entries);
std::optional<MaterialClass> materialFromText(std::string_view text);

} // namespace nkcam::manufacturer::trumpf::laser
