#pragma once
// The end of the process without destructors or exit handlers: the objects
// of the run (threads included) are never torn down.

namespace kelo::cli {

// Flushes the log, standard output and standard error.
void flushOutput();

// Flushes standard output, standard error and the log, then ends the process.
[[noreturn]] void endProcess(int code);

} // namespace kelo::cli
