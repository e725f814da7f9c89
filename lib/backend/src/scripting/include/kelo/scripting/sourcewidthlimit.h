#pragma once
// The widest source that eval, Function and a script text may hand the script
// engine's compiler: program setting. The compiler keeps one slot of the
// script stack for every element, argument and variable of one function, and
// writes them before the engine checks the stack, so that a wide enough list
// ends the program; wide object literals, parameter lists and templates are
// compiled in time growing with the square of their width, which no time
// limit interrupts.

#include <QtGlobal>

namespace kelo::backend {

inline constexpr const char* maxSourceWidthSettingKey = "script/max_source_width";
// Well inside the slack the engine keeps past its stack limit, whatever the
// stack holds when the source runs, and a second's compiling at most.
inline constexpr qint64 defaultMaxSourceWidth = 16384;

// The limit from the program settings; a value that is no positive number
// leaves the default.
qint64 configuredMaxSourceWidth();

} // namespace kelo::backend
