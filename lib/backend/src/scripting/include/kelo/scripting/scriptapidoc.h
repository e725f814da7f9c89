#pragma once
// The constant documentation of the script API: one record per module below
// the root object and one per script-visible function.

#include <optional>
#include <string>
#include <vector>

namespace kelo::backend {

struct ScriptApiParameterDoc {
    std::string name;
    // May be empty.
    std::string description;
    // The parameter's script type name as it appears in signatures, e.g.
    // "Vertex", "readonly Readonly<Segment>[]" or "Polygon|Assembly". Not
    // written in the records: it comes from the native type the method
    // reads the argument as.
    std::string type;
};

struct ScriptApiFunctionDoc {
    std::string name;
    // In declaration order.
    std::vector<ScriptApiParameterDoc> parameters;
    // Only for functions that can return undefined: when they do.
    std::optional<std::string> undefinedIf;
    // Empty without a result; one description per kind for a result of
    // several kinds.
    std::vector<std::string> result;
    // One line.
    std::string brief;
    // Free text, usually ending with a line feed; may be empty.
    std::string details;
};

struct ScriptApiModuleDoc {
    // Dotted path below the root, e.g. "geo.assembly".
    std::string path;
    // One line; may be empty.
    std::string description;
    // In the order of the module's script-visible methods, which declare
    // their methods in this order too.
    std::vector<ScriptApiFunctionDoc> functions;
};

} // namespace kelo::backend
