#pragma once
// The registration of the value types that cross threads in queued signals.
// main calls both, in this order, once, before any object that sends or
// receives such a signal exists.

namespace kelo::backend {

// Types that the signals of several subsystems carry.
void registerSharedMetaTypes();

// The backend's own types.
void registerMetaTypes();

} // namespace kelo::backend
