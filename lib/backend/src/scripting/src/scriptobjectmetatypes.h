#pragma once
// Registers the types that the signals of the ui and internal objects carry
// across threads: Qt drops a queued signal whose argument types it does not
// know.

namespace kelo::backend {

// Safe to call more than once.
void registerScriptObjectMetaTypes();

} // namespace kelo::backend
