#pragma once
// The built-in content of every table type: what the program works with until
// the user installs tables of their own.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

// A new table of the given type on every call; nothing is cached.
rowapi::AnyTable defaultTable(rowapi::Type type);

} // namespace kelo
