#pragma once
// The help list of the script API: one entry per module, each followed by one
// entry per function of the module, built from the constant documentation.

#include <kelo/scripting/scriptapidoc.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::backend {

struct ScriptApiHelpEntry {
    // "kelo.geo.assembly" for a module; "kelo.graph.sources(Vertex vertex)"
    // for a function.
    std::string topic;
    std::string brief;
    // The module overview, or the function's details.
    std::string text;
    bool isModule = false;
};

// The name of the root object that every topic starts with.
inline constexpr const char* scriptApiRootName = "kelo";

// Newly built on every call: the 23 modules in their fixed order, each
// module's entry directly before the entries of its functions. Only exhausted
// memory makes it fail, and then nothing of the list is kept.
std::vector<ScriptApiHelpEntry> collectScriptApiHelp();
inline std::vector<ScriptApiHelpEntry> helpDatabase()
{
    return collectScriptApiHelp();
}
// The name the interactive shell asks for the list by.
inline std::vector<ScriptApiHelpEntry> scriptApiHelp()
{
    return collectScriptApiHelp();
}

// Appends the module's entry and then one entry per function.
void addModuleHelp(std::vector<ScriptApiHelpEntry>& help, const ScriptApiModuleDoc& module);
inline void appendObjectHelp(std::vector<ScriptApiHelpEntry>& help, const ScriptApiModuleDoc& module)
{
    addModuleHelp(help, module);
}

// Appends one line: two blanks, the name padded with blanks to `width`, the
// brief and a line feed.
void addOverviewLine(std::string& overview, const ScriptApiFunctionDoc& function, std::size_t width);
inline void appendOverviewLine(std::string& overview, const ScriptApiFunctionDoc& function, std::size_t width)
{
    addOverviewLine(overview, function, width);
}

// "\nAvailable functions:\n\n" and one line per function, padded to the
// longest name plus four.
std::string buildModuleOverview(std::size_t longestName, const std::vector<ScriptApiFunctionDoc>& functions);

// Appends the entry of one function: its topic is
// prefix.modulePath.name(Type name, ...).
void addFunctionHelpEntry(const std::string& prefix, const std::string& modulePath,
    std::vector<ScriptApiHelpEntry>& help, const ScriptApiFunctionDoc& function);

// Appends "Type name, " for one parameter of a signature.
void appendParameterText(std::string& parameters, const ScriptApiParameterDoc& parameter);

// prefix.modulePath.name(Type name, ...)
std::string scriptApiFunctionTopic(
    const std::string& prefix, const std::string& modulePath, const ScriptApiFunctionDoc& function);

// The pieces joined in order with nothing between them.
std::string concatTypeText(std::initializer_list<std::string_view> pieces);
inline std::string joinTypeName(std::initializer_list<std::string_view> pieces)
{
    return concatTypeText(pieces);
}

} // namespace kelo::backend
