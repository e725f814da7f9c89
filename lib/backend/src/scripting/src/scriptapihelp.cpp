/*
 * Flattens the module docs into one list of help entries, each module's entry directly followed by
 * those of its functions, in the order of the docs. collectScriptApiHelp() drives this through
 * addModuleHelp(), and the helpers append to the string or vector passed in, so call order decides
 * the output order. No state is kept between calls.
 */
#include <kelo/scripting/scriptapihelp.h>
#include <kelo/scripting/scriptapimoduledocs.h>

#include <algorithm>

namespace kelo::backend {

namespace {

// An empty list gives 0.
std::size_t longestName(const std::vector<ScriptApiFunctionDoc>& functions)
{
    std::size_t longest = 0;
    for (const ScriptApiFunctionDoc& function : functions) {
        longest = std::max(longest, function.name.size());
    }
    return longest;
}

} // namespace

void addOverviewLine(std::string& overview, const ScriptApiFunctionDoc& function, std::size_t width)
{
    overview += "  ";
    overview += function.name;
    // The comparison guards the unsigned subtraction, which would wrap to a huge count for a name
    // longer than width.
    overview.append(width > function.name.size() ? width - function.name.size() : 0, ' ');
    overview += function.brief;
    overview += '\n';
}

std::string buildModuleOverview(std::size_t longestName, const std::vector<ScriptApiFunctionDoc>& functions)
{
    std::string overview = "\nAvailable functions:\n\n";
    for (const ScriptApiFunctionDoc& function : functions) {
        addOverviewLine(overview, function, longestName + 4);
    }
    return overview;
}

void appendParameterText(std::string& parameters, const ScriptApiParameterDoc& parameter)
{
    parameters += parameter.type;
    parameters += ' ';
    parameters += parameter.name;
    parameters += ", ";
}

// Without parameters the text stays empty and the topic ends in (). The trimming loop tests
// empty() first because back() on an empty string is undefined.
std::string scriptApiFunctionTopic(
    const std::string& prefix, const std::string& modulePath, const ScriptApiFunctionDoc& function)
{
    std::string parameters;
    for (const ScriptApiParameterDoc& parameter : function.parameters) {
        appendParameterText(parameters, parameter);
    }
    // No type text ends in a blank or a comma, so this takes the separator
    // after the last parameter only.
    while (!parameters.empty() && (parameters.back() == ',' || parameters.back() == ' ')) {
        parameters.pop_back();
    }
    return prefix + '.' + modulePath + '.' + function.name + '(' + parameters + ')';
}

void addFunctionHelpEntry(const std::string& prefix, const std::string& modulePath,
    std::vector<ScriptApiHelpEntry>& help, const ScriptApiFunctionDoc& function)
{
    help.push_back({ scriptApiFunctionTopic(prefix, modulePath, function), function.brief, function.details, false });
}

void addModuleHelp(std::vector<ScriptApiHelpEntry>& help, const ScriptApiModuleDoc& module)
{
    const std::string prefix = scriptApiRootName;
    // The module entry carries the flag true, function entries false.
    help.push_back({ prefix + '.' + module.path, module.description,
        buildModuleOverview(longestName(module.functions), module.functions), true });
    for (const ScriptApiFunctionDoc& function : module.functions) {
        addFunctionHelpEntry(prefix, module.path, help, function);
    }
}

// The pieces are only viewed, so they must outlive the call; the returned string owns its copy.
std::string concatTypeText(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

std::vector<ScriptApiHelpEntry> collectScriptApiHelp()
{
    std::vector<ScriptApiHelpEntry> help;
    for (const ScriptApiModuleDoc& module : scriptApiModuleDocs()) {
        addModuleHelp(help, module);
    }
    return help;
}

} // namespace kelo::backend
