#include "runtimelimits.h"

#include <QSettings>

#include <cstdint>

namespace kelo::cli {

std::optional<std::chrono::milliseconds> configuredTimeLimit(const char* key, int defaultSeconds)
{
    bool ok = false;
    double seconds = QSettings().value(QLatin1String(key)).toDouble(&ok);
    if (!ok || !(seconds >= 0.0) || seconds > 604'800.0) {
        seconds = defaultSeconds;
    }
    if (seconds == 0.0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

} // namespace kelo::cli
