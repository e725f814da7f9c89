#pragma once
// Where script modules are looked up: a custom directory on disk, a customer
// folder of the embedded tree chosen by the database name, the embedded tree.

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelo {

struct ScriptLocations {
    // Option db-name; empty when not given.
    QString databaseName;
    // Option script-dir; empty when not given.
    QString customScriptDir;
};

// The path of the file to run for a module path relative to a script
// location: the custom directory first, then the customer folder, then the
// embedded tree (":/js"). Nothing when no location holds it. The path is
// joined as text and not normalised.
std::optional<QString> findScriptModule(const QString& modulePath, const ScriptLocations& locations);

// The paths findScriptModule looks at for a module path, in its order.
QStringList scriptModuleCandidates(const QString& modulePath, const ScriptLocations& locations);

} // namespace kelo

Q_DECLARE_METATYPE(kelo::ScriptLocations)
