#pragma once
// Depth checks in front of the JavaScript engine's built-ins that walk nested
// values recursively on the native stack (JSON.stringify, Array.prototype.join
// and its relatives): a value nested deeper than the limit is refused with a
// RangeError before the built-in recurses, where it would overflow the script
// thread's stack and end the program.

class QJSEngine;

namespace kelo::backend {

// Replaces the built-ins on the engine's global objects by guarded versions
// that measure without recursion and then call the originals. maxDepth: the
// deepest nesting of objects and arrays that is let through.
void installDepthGuards(QJSEngine& engine, int maxDepth);

} // namespace kelo::backend
