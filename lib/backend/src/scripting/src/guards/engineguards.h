#pragma once
// The guards of the script engine: every place the engine enters native code
// or runs a job is checked where the engine enters it (the call and construct
// entries of its kinds of function and of its built-ins, the operations of
// its kinds of object, its compilers, its job queue), not in front of the
// objects a script reaches it by. This is the one entry by which an engine is
// given them; a new guard is installed here.

#include <QtGlobal>

class QJSEngine;

namespace kelo::backend {

struct EngineGuardSettings {
    // The largest string a built-in makes in one step.
    qint64 maxValueBytes = 0;
    // The deepest value handed to a native function or a proxy's operation.
    int maxConversionDepth = 0;
    // The widest source compiled at run time.
    qint64 maxSourceWidth = 0;
};

// Installs every guard, in the order they build on one another. After the
// console extension, before any script runs.
void installEngineGuards(QJSEngine& engine, const EngineGuardSettings& settings);

} // namespace kelo::backend
