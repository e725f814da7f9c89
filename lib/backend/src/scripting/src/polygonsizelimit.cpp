#include <kelo/scripting/polygonsizelimit.h>

#include <QCoreApplication>
#include <QSettings>

namespace kelo::backend {

std::size_t configuredMaxPolygonSegments()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    bool ok = false;
    const auto value = settings.value(QLatin1String(maxPolygonSegmentsSettingKey)).toULongLong(&ok);
    return ok && value > 0 ? static_cast<std::size_t>(value) : defaultMaxPolygonSegments;
}

QString polygonSizeRefusal(std::size_t count)
{
    const std::size_t limit = configuredMaxPolygonSegments();
    if (count <= limit) {
        return {};
    }
    return QStringLiteral("%1 segments are more than the %2 a region may have (program setting %3)")
        .arg(count)
        .arg(limit)
        .arg(QLatin1String(maxPolygonSegmentsSettingKey));
}

} // namespace kelo::backend
