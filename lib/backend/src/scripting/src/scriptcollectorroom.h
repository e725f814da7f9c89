#pragma once
// The engine counts the text of its strings as memory held outside its heap
// and runs a collection once the count passes a limit, at least 128 KiB,
// which it doubles only where what stays after a collection fills three
// quarters of it. The guards' and the API's own strings (their sources,
// names) stay for the engine's life and fill about two thirds of the least
// limit: the strings a script makes and drops would set a collection off
// every 40 KiB or so, where the engine without them has nearly 128 KiB, and
// each collection marks the whole heap (a script's large array included).

class QJSEngine;

namespace kelo::backend {

// Raises the limit by what the engine's strings hold now, so that a script's
// strings have the room they have in an engine without the program's own.
// Once the guards and the API are in place, before any script runs.
void leaveCollectorRoom(QJSEngine& engine);

} // namespace kelo::backend
