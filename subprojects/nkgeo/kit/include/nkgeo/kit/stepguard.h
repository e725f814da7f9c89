#pragma once
// STEP files are read by the kit in a child process of the running program,
// under limits of memory, CPU time and stack: the kit's reader can crash,
// stall or exhaust memory on a hostile file, and then only the child ends.
// The child answers with the tree, the header and the bodies as checked body
// texts, which are checked again before use.

#include <nkgeo/kit/step.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nkgeo::kit {

struct StepReadLimits {
    // The child's address space.
    std::uint64_t memoryBytes = std::uint64_t(2) << 30;
    // The child's CPU time; 0 for none.
    std::uint32_t cpuSeconds = 300;
    // The stack of the child's reading thread.
    std::uint64_t stackBytes = std::uint64_t(256) << 20;
    // Numbers of larger magnitude are refused before the kit sees the file.
    double maxNumberMagnitude = 1e10;
};

struct StepReadControl {
    // The child is killed when it passes.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Asked every few tens of milliseconds while the child runs; true kills it.
    std::function<bool()> stopRequested;
};

struct StepReadOutcome {
    std::optional<StepModel> model;
    // Why there is no model; empty with one.
    std::string error;
    // The kit read the text to its end and found no STEP model in it: the
    // child neither crashed, nor hit a limit, nor was the file refused.
    bool unreadable = false;
};

// Never throws for any text; the kit's STEP reader never runs in this process.
StepReadOutcome readStepGuarded(
    const std::string& text, const StepReadLimits& limits = {}, const StepReadControl& control = {});

// Starts the child for the next file now, unless one waits already: a program
// that will read files calls it at its start, so that readying the reader
// (starting the program again, loading the STEP libraries) overlaps its own
// start instead of delaying the first file. Never throws; without a child the
// first file starts its own.
void readyStepReader();

} // namespace nkgeo::kit
