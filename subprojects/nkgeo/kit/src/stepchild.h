#pragma once
// The reading child: the same executable, started with a flag that the kit's
// own start-up code recognises before main, so that every program linking the
// STEP reader (the command-line program, tests, benchmarks) can be its child.

namespace nkgeo::kit::detail {

// The descriptor the child writes its answer to.
inline constexpr int stepChildAnswerDescriptor = 3;

enum StepChildExit : int {
    stepChildAnswered = 0,
    stepChildBadArguments = 90,
    stepChildUnreadable = 91,
    stepChildOutOfMemory = 92,
    stepChildFailed = 93,
    stepChildUnwritable = 94,
};

// The first argument that makes a process the reading child; its arguments
// then are the CPU seconds, the memory bytes and the stack bytes. Defined with
// the child's entry, so that using it links the entry.
const char* stepChildFlag();

} // namespace nkgeo::kit::detail
