#pragma once
// The outcome of one script run.

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace kelo {

struct ScriptResult {
    enum class Type : std::int32_t {
        Success = 0,
        Error = 1,
        // A syntax error that more input may complete (interactive shell).
        Incomplete = 2,
        // Arguments were given but the script text is no function.
        ScriptInvalid = 3,
        // The module did not load or has no such function.
        ModuleInvalid = 4,
    };

    Type type = Type::Success;
    QString runId;
    // Empty for Success and Incomplete.
    QString error;
    // Invalid for every status but Success.
    QVariant returnValue;
    // Names the graph state that vertex references in returnValue belong to.
    QString documentGraphId;
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::ScriptResult)
