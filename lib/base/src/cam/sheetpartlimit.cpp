#include <kelo/base/cam/sheetpartlimit.h>

#include <QCoreApplication>
#include <QSettings>

#include <limits>

namespace kelo::cam {

std::int64_t configuredMaxSheetParts()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    bool ok = false;
    const auto value = settings.value(QLatin1String(maxSheetPartsSettingKey)).toULongLong(&ok);
    if (!ok || value == 0) {
        return defaultMaxSheetParts;
    }
    return value > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())
        ? std::numeric_limits<std::int64_t>::max()
        : static_cast<std::int64_t>(value);
}

} // namespace kelo::cam
