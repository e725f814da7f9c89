/*
 * Reads the table storage host and its pinned authorities from the user's native settings store on
 * each call; trimming makes a missing or blank host empty, which means no remote service.
 */
#include "storagesettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace kelo::backend {

TableStorageSettings readTableStorageSettings()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    TableStorageSettings result;
    result.host = settings.value(QStringLiteral("TableStorage/host")).toString().trimmed();
    result.pinnedCertificates = settings.value(QStringLiteral("TableStorage/pinned_certificates")).toByteArray();
    return result;
}

} // namespace kelo::backend
