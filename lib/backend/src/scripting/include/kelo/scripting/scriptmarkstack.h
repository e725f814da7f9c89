#pragma once
// The script engine marks the objects of its heap on a stack of its own, a
// slot for each object it has found and not visited yet; a chain of some
// kinds of object (bound functions, functions linked by their prototypes)
// keeps a slot a link, and a chain longer than the stack holds (by default
// 2 MiB, 262,144 slots: a chain of 400,000 bound functions) ends the program
// when the engine collects its garbage. No object takes more than one slot,
// so a stack of a slot for every object the heap can hold never overflows.

namespace kelo::backend {

// Sizes the mark stack of the script engines made from now on: 512 MiB, a
// slot for every object of a heap of 2 GiB (the engine's objects take 32
// bytes at least), reserved, not used until a collection reaches that far;
// a size the environment gives (QV4_GC_MAX_STACK_SIZE) is kept. The engine
// reads it from the environment when it is made: call this before the
// program starts threads (the script engines call it too, for programs that
// have not).
void provideScriptMarkStack();

} // namespace kelo::backend
