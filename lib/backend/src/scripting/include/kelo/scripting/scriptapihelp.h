#pragma once
// The help list of the script API: one entry per module, each followed by one
// entry per function of the module, built from the constant documentation.

#include <kelo/scripting/scriptapidoc.h>

#include <string>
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

// Newly built on every call: 23 module entries and 260 function entries.
std::vector<ScriptApiHelpEntry> scriptApiHelp();

// "\nAvailable functions:\n\n" and one line per function: two blanks, the name
// padded to the longest name plus four, the brief.
std::string scriptApiModuleOverview(const ScriptApiModuleDoc& module);

// root.modulePath.name(Type name, ...)
std::string scriptApiFunctionTopic(
    const std::string& root, const std::string& modulePath, const ScriptApiFunctionDoc& function);

} // namespace kelo::backend
