#pragma once
// The built-ins that make one long string in a single step would ask for more
// memory than the engine can have and end the program (the engine does not
// survive a failed allocation): String.prototype.repeat, padStart and padEnd,
// Array.prototype.join and %TypedArray%.prototype.join refuse a result above
// the value limit with a RangeError before they make it. The check sits in the
// engine's own entry of each (scriptstackguards.h: guardBuiltin), so a call
// costs no script frame and answers on a nearly full stack as the engine
// does. Strings that grow step by step are watched by the caller
// (ScriptEngineBase::interruptRun).

#include <QtGlobal>

class QJSEngine;

namespace kelo::backend {

// limitBytes: the value limit of the engine's runs, two bytes a character.
void installResultSizeGuards(QJSEngine& engine, qint64 limitBytes);

} // namespace kelo::backend
