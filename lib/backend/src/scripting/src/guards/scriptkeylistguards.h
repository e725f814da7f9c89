#pragma once
// Checks in the script engine's own entries of the built-ins that list an
// object's own properties: Object.keys, Object.values, Object.entries,
// Object.getOwnPropertyNames, Object.getOwnPropertyDescriptors and
// Reflect.ownKeys. Each makes a value (a text, a pair, a descriptor) of every
// property in a native loop that neither the run's memory limit nor its time
// limit reaches, and an array or a text has a property for each element or
// character: the keys of a text of 200 million characters took minutes and
// gigabytes past the run's memory limit. An object of few properties is
// listed as the engine lists it; one of more is listed here, by the engine's
// own walk of its keys, step by step as the built-in takes them, and the
// list stops once the run is interrupted.

class QJSEngine;

namespace kelo::backend {

void installKeyListGuards(QJSEngine& engine);

} // namespace kelo::backend
