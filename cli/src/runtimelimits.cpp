#include "runtimelimits.h"

#include <QSettings>

namespace kelo::cli {

std::int64_t configuredRunMemoryLimit()
{
    bool ok = false;
    const qint64 value = QSettings().value(QLatin1String(runMemorySettingKey)).toLongLong(&ok);
    return ok && value > 0 ? value : defaultRunMemoryBytes;
}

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
