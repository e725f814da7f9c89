#pragma once
// Equality and order of process rows. Equality leaves the cost center out: two
// rows that differ only there stand for the same process in the process graph.

#include <kelo/base/data/usertables/processrows.h>

namespace kelo::rowapi {

bool operator==(const Row<Type::process>& a, const Row<Type::process>& b);

// Lexicographic over all members in member order; texts by UTF-16 code units,
// false before true.
bool operator<(const Row<Type::process>& a, const Row<Type::process>& b);

} // namespace kelo::rowapi
