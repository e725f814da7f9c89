#pragma once
// SIGTERM and SIGINT end the program as its own end does. The handler only
// writes the signal's number to a pipe; a thread of its own reads it, runs
// the end given (the main thread may be blocked in a read of its input, so
// the end cannot wait for its event loop), and then ends the process by the
// signal, as its parent expects of a program stopped so.

#include <functional>

namespace kelo::cli {

// Takes SIGTERM and SIGINT from their default action for the rest of the
// run and has `end` run on the signal's thread, with the signal's name,
// before the process ends by it. The shell's own handling of Ctrl+C (while a
// line is edited or runs) comes before it and gives it back after. Called
// once.
void endOnTerminationSignals(std::function<void(const char* signalName)> end);

} // namespace kelo::cli
