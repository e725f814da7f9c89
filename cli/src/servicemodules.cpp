#include "servicemodules.h"

#include <QDir>
#include <QSettings>

#include <algorithm>

namespace kelo::cli {

bool isServiceModule(const QString& modulePath, const QString& resolved, const kelo::ScriptLocations& locations,
    const QStringList& extra)
{
    if (!locations.customScriptDir.isEmpty() && !resolved.startsWith(QLatin1Char(':'))
        && resolved.startsWith(locations.customScriptDir + QLatin1Char('/'))) {
        return true;
    }
    const QString cleaned = QDir::cleanPath(modulePath);
    if (cleaned == QLatin1String("src/external_api_shop.js")
        || cleaned.startsWith(QLatin1String("opt/http_service/"))) {
        return true;
    }
    return std::any_of(extra.begin(), extra.end(), [&cleaned](const QString& entry) {
        return !entry.trimmed().isEmpty() && QDir::cleanPath(entry.trimmed()) == cleaned;
    });
}

QStringList configuredServiceModules()
{
    QStringList modules = QSettings().value(QLatin1String(serviceModulesSettingKey)).toStringList();
    if (modules.size() == 1) {
        modules = modules.front().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return modules;
}

} // namespace kelo::cli
