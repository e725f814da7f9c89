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

QStringList scriptModuleCandidates(const QString& modulePath, const ScriptLocations& locations)
{
    QStringList candidates;
    if (!locations.customScriptDir.isEmpty()) {
        candidates.append(locations.customScriptDir + QLatin1Char('/') + modulePath);
    }
    if (const char* folder = customerFolder(locations.databaseName)) {
        candidates.append(QStringLiteral(":/js/usr/") + QLatin1String(folder) + QLatin1Char('/') + modulePath);
    }
    candidates.append(QStringLiteral(":/js/") + modulePath);
    return candidates;
}

std::optional<QString> findScriptModule(const QString& modulePath, const ScriptLocations& locations)
{
    for (QString& candidate : scriptModuleCandidates(modulePath, locations)) {
        if (QFileInfo::exists(candidate)) {
            return std::move(candidate);
        }
    }
    return std::nullopt;
}

} // namespace kelo
