#include <kelo/scripting/scriptapihelp.h>
#include <kelo/scripting/scriptapimoduledocs.h>

#include <algorithm>

namespace kelo::backend {

std::string scriptApiModuleOverview(const ScriptApiModuleDoc& module)
{
    std::size_t longest = 0;
    for (const ScriptApiFunctionDoc& function : module.functions) {
        longest = std::max(longest, function.name.size());
    }
    const std::size_t width = longest + 4;
    std::string text = "\nAvailable functions:\n\n";
    for (const ScriptApiFunctionDoc& function : module.functions) {
        text += "  ";
        text += function.name;
        text.append(width - function.name.size(), ' ');
        text += function.brief;
        text += '\n';
    }
    return text;
}

std::string scriptApiFunctionTopic(
    const std::string& root, const std::string& modulePath, const ScriptApiFunctionDoc& function)
{
    std::string parameters;
    for (const ScriptApiParameterDoc& parameter : function.parameters) {
        parameters += parameter.type;
        parameters += ' ';
        parameters += parameter.name;
        parameters += ", ";
    }
    while (!parameters.empty() && (parameters.back() == ',' || parameters.back() == ' ')) {
        parameters.pop_back();
    }
    return root + '.' + modulePath + '.' + function.name + '(' + parameters + ')';
}

std::vector<ScriptApiHelpEntry> scriptApiHelp()
{
    const std::string root = scriptApiRootName;
    std::vector<ScriptApiHelpEntry> entries;
    for (const ScriptApiModuleDoc& module : scriptApiModuleDocs()) {
        entries.push_back({ root + '.' + module.path, module.description, scriptApiModuleOverview(module), true });
        for (const ScriptApiFunctionDoc& function : module.functions) {
            entries.push_back(
                { scriptApiFunctionTopic(root, module.path, function), function.brief, function.details, false });
        }
    }
    return entries;
}

} // namespace kelo::backend
