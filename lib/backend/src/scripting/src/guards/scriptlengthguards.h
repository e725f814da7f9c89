#pragma once
// Checks in the script engine's own entries of the built-ins that walk a
// length in a native loop that the run's time limit and stop do not reach:
// the engine checks its interrupt in some loops and not in these, and a
// length is a number a script states ({ length: 1e10 }, new Array(2 ** 32 -
// 1)), so such a walk held the thread for minutes after its run was
// interrupted. A walk of few steps runs as the engine runs it; a longer one
// is walked here, step by step as the built-in walks it, and stops once the
// run is interrupted: Array.prototype.includes, fill, every, some, forEach,
// map, filter, reduce, reduceRight, splice, unshift, concat and
// toLocaleString, and String.raw; sort without a comparator compares by a
// comparator of the program's that stops comparing once the run is
// interrupted.

class QJSEngine;

namespace kelo::backend {

void installLengthGuards(QJSEngine& engine);

} // namespace kelo::backend
