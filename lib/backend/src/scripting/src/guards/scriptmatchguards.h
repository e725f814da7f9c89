#pragma once
// Checks in the script engine's own entries of RegExp.prototype[Symbol.match]
// and RegExp.prototype[Symbol.replace]. Both take their matches from the
// expression's `exec`: a script's own exec may answer a match for ever,
// which the engine's loop asks for without a stop, and a match of as many
// captures as it states, for each of which replace keeps a slot of the value
// stack without checking its room (String.prototype.match calls the first).
// With the engine's own exec, on a text of few characters, they run as the
// engine runs them (a replace refused with a RangeError where the
// expression's captures do not fit); with any other exec, or on a long text
// (a match for each of its characters is gigabytes past the run's memory
// limit), they are walked here as the engine walks them, stopping once the
// run is interrupted, a match of more captures than fit refused.

class QJSEngine;

namespace kelo::backend {

void installMatchGuards(QJSEngine& engine);

} // namespace kelo::backend
