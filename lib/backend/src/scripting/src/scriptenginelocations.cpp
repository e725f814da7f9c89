#include <kelo/scripting/scriptenginelocations.h>

#include <QFileInfo>

#include <array>
#include <utility>

namespace kelo {

namespace {

// Database names are matched exactly and case-sensitively.
constexpr std::array<std::pair<const char*, const char*>, 4> customerFolders { {
    { "lumbo-erp-test", "lumbo" },
    { "lumbo-erp-live", "lumbo" },
    { "fenra-blech", "fenra" },
    { "fenra-gruppe", "fenra" },
} };

const char* customerFolder(const QString& databaseName)
{
    for (const auto& [name, folder] : customerFolders) {
        if (databaseName == QLatin1String(name)) {
            return folder;
        }
    }
    return nullptr;
}

} // namespace

std::optional<QString> findScriptModule(const QString& modulePath, const ScriptLocations& locations)
{
    if (!locations.customScriptDir.isEmpty()) {
        QString candidate = locations.customScriptDir + QLatin1Char('/') + modulePath;
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    if (const char* folder = customerFolder(locations.databaseName)) {
        QString candidate = QStringLiteral(":/js/usr/") + QLatin1String(folder) + QLatin1Char('/') + modulePath;
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    QString candidate = QStringLiteral(":/js/") + modulePath;
    if (QFileInfo::exists(candidate)) {
        return candidate;
    }
    return std::nullopt;
}

} // namespace kelo
