#pragma once
// The reading child: the same executable, started with a flag that the kit's
// own start-up code recognises before main, so that every program linking the
// STEP reader (the command-line program, tests, benchmarks) can be its child.
// A child is started ahead of its file and readies the kit's reader; then it
// takes one request (limits and the file) on its standard input, a socket,
// reads the file (or writes the STEP file of a write request) and writes the
// answer to its answer descriptor.

#include <cstdint>

namespace nkgeo::kit::detail {

// The descriptor the child writes its answer to.
inline constexpr int stepChildAnswerDescriptor = 3;

enum StepChildExit : int {
    stepChildAnswered = 0,
    stepChildBadRequest = 90,
    stepChildUnreadable = 91,
    stepChildOutOfMemory = 92,
    stepChildFailed = 93,
    stepChildUnwritable = 94,
    // The parent went away before it sent a file.
    stepChildUnused = 95,
    // The file is refused: the answer is the reason, a line of text.
    stepChildRefused = 96,
    // No file can be read: the answer says why (the STEP module is missing).
    stepChildNoModule = 97,
};

// What the child does with the file: read it as STEP and answer with the
// model, or take it as a write request (stepwritejob.h) and answer with the
// STEP text followed by stepChildWriteAnswerEnd.
enum StepChildJob : std::uint64_t {
    stepChildRead = 0,
    stepChildWrite = 1,
};

inline constexpr const char* stepChildWriteAnswerEnd = "\nend\n";

// Sent with the file's descriptor.
struct StepChildRequest {
    std::uint64_t tag = 0x4E4B53544550ULL;
    std::uint64_t cpuSeconds = 0;
    std::uint64_t memoryBytes = 0;
    std::uint64_t stackBytes = 0;
    std::uint64_t job = stepChildRead;
};

// The first argument that makes a process the reading child. Defined with
// the child's entry, so that using it links the entry.
const char* stepChildFlag();

} // namespace nkgeo::kit::detail
