/*
 * Gathers the documentation records of the script modules into one constant list, which every
 * caller shares by reference.
 */
#include <kelo/scripting/scriptapimoduledocs.h>

namespace kelo::backend {

const std::vector<ScriptApiModuleDoc>& scriptApiModuleDocs()
{
    // The builders run once, at the first call, even when several threads make it together; later
    // calls only return the finished list.
    static const std::vector<ScriptApiModuleDoc> modules {
        assemblyModuleDoc(),
        bendModuleDoc(),
        brepModuleDoc(),
        camLaserModuleDoc(),
        camUtilModuleDoc(),
        classifierModuleDoc(),
        documentCreatorModuleDoc(),
        documentGraphModuleDoc(),
        documentGraphManipulatorModuleDoc(),
        fileSystemModuleDoc(),
        geometryUtilModuleDoc(),
        graphNodeModuleDoc(),
        httpModuleDoc(),
        internalModuleDoc(),
        localeModuleDoc(),
        nest2ModuleDoc(),
        nest3ModuleDoc(),
        settingsModuleDoc(),
        sharedDataModuleDoc(),
        sqlModuleDoc(),
        tablesModuleDoc(),
        uiModuleDoc(),
        utilModuleDoc(),
    };
    return modules;
}

} // namespace kelo::backend
