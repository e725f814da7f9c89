#pragma once
// The engine's console functions that write their arguments (log, debug,
// info, warn, error, exception) write an array as the text of its elements,
// "[" ... "]" with arrays inside written the same way, recursing on the
// native stack once per level without a check: an array nested deeply enough
// ends the program. Each gets the text of its array arguments from the guard
// instead,
// written without recursion as the engine writes it (a getter or an element's
// toString runs once, in the same order), and an array nested deeper than the
// limit is refused with a RangeError "console.<name>: a value nested deeper
// than <limit> levels".

class QJSEngine;

namespace kelo::backend {

// After installStackGuards and the console extension, before any script.
void installConsoleGuards(QJSEngine& engine, int maxDepth);

} // namespace kelo::backend
