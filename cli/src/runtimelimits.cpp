/*
 * Reads the limits of a script run from the program settings, each with a default and a permitted
 * range.
 */
#include "runtimelimits.h"

#include <nkqtbase/numericsetting.h>

#include <limits>

namespace kelo::cli {

std::int64_t configuredRunMemoryLimit()
{
    return nkqtbase::wholeNumberSetting(
        runMemorySettingKey, defaultRunMemoryBytes, 1, std::numeric_limits<std::int64_t>::max());
}

std::optional<std::chrono::milliseconds> configuredTimeLimit(const char* key, int defaultSeconds)
{
    const double seconds = nkqtbase::numberSetting(key, defaultSeconds, 0.0, 604'800.0);
    if (seconds == 0.0) {
        return std::nullopt;
    }
    // Fractions of a second count: a setting of 1.5 gives 1500 ms.
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

} // namespace kelo::cli
