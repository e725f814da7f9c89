#pragma once
// How long one script run may take before it is interrupted: program
// settings, in seconds; 0 means no limit.

#include <chrono>
#include <optional>

namespace kelo::cli {

inline constexpr const char* serverTimeLimitSettingKey = "script/server_time_limit_seconds";
inline constexpr const char* moduleTimeLimitSettingKey = "script/module_time_limit_seconds";
inline constexpr int defaultServerTimeLimitSeconds = 300;
inline constexpr int defaultModuleTimeLimitSeconds = 0;

// The limit under `key`: a number of seconds from 0 (no limit) to a week;
// anything else leaves `defaultSeconds`.
std::optional<std::chrono::milliseconds> configuredTimeLimit(const char* key, int defaultSeconds);

} // namespace kelo::cli
