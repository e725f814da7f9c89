#pragma once
// Which script modules a client of the HTTP server may call: the modules
// written for it, not every module of the program (the library modules can
// change settings and tables for every later user).

#include <kelo/scripting/scriptenginelocations.h>

#include <QString>
#include <QStringList>

namespace kelo::cli {

// The program setting that lists further module paths (as a request names
// them, for example "lib/report.js") that clients may call; empty by default.
inline constexpr const char* serviceModulesSettingKey = "server/service_modules";

// True for a module of the custom script directory, the embedded
// "src/external_api_shop.js" and "opt/http_service/…", and the module paths
// listed in `extra`. `resolved` is what findScriptModule made of `modulePath`.
bool isServiceModule(const QString& modulePath, const QString& resolved, const kelo::ScriptLocations& locations,
    const QStringList& extra);

// The further service modules from the program settings.
QStringList configuredServiceModules();

} // namespace kelo::cli
