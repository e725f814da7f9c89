#pragma once
// The GUI application that draws reports and pictures wants a private runtime
// folder; without one it warns on standard error before the program's own
// logging starts.

namespace kelo::cli {

// When XDG_RUNTIME_DIR is unset: the folder "runtime-<uid>" in /tmp, made
// with mode 0700 when absent, is named there, provided it is a folder of this
// user that nobody else may enter. Anything else leaves the variable unset.
void providePrivateRuntimeDirectory();

} // namespace kelo::cli
