#include <kelo/base/cam/sumcrossinglimit.h>
#include <nkgeo/nest/sumtoolarge.h>

#include <QCoreApplication>
#include <QSettings>

namespace kelo::cam {

std::size_t configuredMaxSumCrossings()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    bool ok = false;
    const auto value = settings.value(QLatin1String(maxSumCrossingsSettingKey)).toULongLong(&ok);
    return ok && value > 0 ? static_cast<std::size_t>(value) : nkgeo::d2::defaultMaxSumCrossings;
}

} // namespace kelo::cam
