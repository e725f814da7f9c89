#pragma once
// Checks in the script engine's own entries of the built-ins that keep a slot
// of its value stack for every element they walk, without checking the
// stack's room: Array.prototype.copyWithin (an element copied), Object.assign
// (two a property of a source), String.prototype.split by a regular
// expression (a match), %TypedArray%.prototype.includes (an element looked
// at) and String.prototype.replace by a regular expression and a function
// (an argument a capture). The built-ins that keep a value for each call of
// a callback need no check of their own: every call is checked
// (scriptstackguards.h). The stack has a fixed size: what does not fit
// would be written past its end and end the program. A call that would keep
// more than the stack holds is refused with a RangeError naming what did not
// fit (scriptstackcheck.h: valuesFit); any other runs as the engine runs it.
// String.prototype.split by a text splits a long text in a loop that stops
// once the run is interrupted (builtinwalk.h).

class QJSEngine;

namespace kelo::backend {

void installElementGuards(QJSEngine& engine);

} // namespace kelo::backend
