#pragma once
// Rows of one table that agree in all unique members (the leading members of
// the row, rowmembers.h), reported pair by pair.
//
// Equality of unique members: texts by UTF-16 code units (null equals empty),
// numbers exactly (0.0 equals -0.0), and a NaN equals a NaN and nothing else.
// That is the equality of the total order the scan sorts with, so the sorted
// scan finds exactly the pairs a comparison of every pair would find.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/tableerror.h>

namespace kelo {

// One error per colliding pair and unique member, ordered by the earlier row,
// then the later row, then the column. Only the first table of type T counts;
// without one the result is empty. Logs nothing.
template <rowapi::Type T> TableErrors findUniqueMemberCollisions(const rowapi::AnyTables& tables);

// The same for a type known at run time; a type out of range gives nothing.
TableErrors findUniqueMemberCollisions(rowapi::Type type, const rowapi::AnyTables& tables);

} // namespace kelo
