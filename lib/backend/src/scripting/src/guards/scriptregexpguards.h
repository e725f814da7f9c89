#pragma once
// A check in the script engine's own call and construct entries of RegExp
// (which String.prototype.search and RegExp.prototype.compile call for a
// pattern that is no expression) and of String.prototype.match: a pattern
// the engine's expression compiler cannot hold (regexpnesting.h) is refused
// with a RangeError before the engine compiles it. The pattern is read once,
// as the constructor reads it, and the text measured is the one compiled.
// The expressions written in a source are measured with the rest of the code
// the compiler made of it, before it runs (scriptsourceguards.h).

class QJSEngine;

namespace kelo::backend {

void installRegExpGuards(QJSEngine& engine);

} // namespace kelo::backend
