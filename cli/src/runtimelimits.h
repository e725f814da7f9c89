#pragma once
// How long one script run may take, and how much memory it may add, before
// it is interrupted: program settings.

#include <chrono>
#include <cstdint>
#include <optional>

namespace kelo::cli {

inline constexpr const char* serverTimeLimitSettingKey = "script/server_time_limit_seconds";
inline constexpr const char* moduleTimeLimitSettingKey = "script/module_time_limit_seconds";
inline constexpr int defaultServerTimeLimitSeconds = 300;
inline constexpr int defaultModuleTimeLimitSeconds = 0;

// What one run may add to the memory of the program before it is stopped:
// the script engine cannot refuse an allocation, and one that fails ends the
// engine for good. A string that doubles step by step passes 1 GiB within a
// second.
inline constexpr const char* runMemorySettingKey = "script/max_run_memory_bytes";
inline constexpr std::int64_t defaultRunMemoryBytes = std::int64_t(1) << 30;

// The run memory limit from the program settings (a positive number of bytes).
std::int64_t configuredRunMemoryLimit();

// The limit under `key`: a number of seconds from 0 (no limit) to a week;
// anything else leaves `defaultSeconds`.
std::optional<std::chrono::milliseconds> configuredTimeLimit(const char* key, int defaultSeconds);

} // namespace kelo::cli
