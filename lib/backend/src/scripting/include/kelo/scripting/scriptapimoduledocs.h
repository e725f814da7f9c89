#pragma once
// The documentation of the 23 script API modules, in the order of their
// classes' names (the order in which the main engine creates them).

#include <kelo/scripting/scriptapidoc.h>

#include <vector>

namespace kelo::backend {

const std::vector<ScriptApiModuleDoc>& scriptApiModuleDocs();

// One per module, defined with the documentation of its subsystem.
ScriptApiModuleDoc assemblyModuleDoc();
ScriptApiModuleDoc bendModuleDoc();
ScriptApiModuleDoc brepModuleDoc();
ScriptApiModuleDoc camLaserModuleDoc();
ScriptApiModuleDoc camUtilModuleDoc();
ScriptApiModuleDoc classifierModuleDoc();
ScriptApiModuleDoc documentCreatorModuleDoc();
ScriptApiModuleDoc documentGraphModuleDoc();
ScriptApiModuleDoc documentGraphManipulatorModuleDoc();
ScriptApiModuleDoc fileSystemModuleDoc();
ScriptApiModuleDoc geometryUtilModuleDoc();
ScriptApiModuleDoc graphNodeModuleDoc();
ScriptApiModuleDoc httpModuleDoc();
ScriptApiModuleDoc internalModuleDoc();
ScriptApiModuleDoc localeModuleDoc();
ScriptApiModuleDoc nest2ModuleDoc();
ScriptApiModuleDoc nest3ModuleDoc();
ScriptApiModuleDoc settingsModuleDoc();
ScriptApiModuleDoc sharedDataModuleDoc();
ScriptApiModuleDoc sqlModuleDoc();
ScriptApiModuleDoc tablesModuleDoc();
ScriptApiModuleDoc uiModuleDoc();
ScriptApiModuleDoc utilModuleDoc();

} // namespace kelo::backend
