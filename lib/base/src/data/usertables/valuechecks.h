#pragma once
// Cells that break the rule of their column (valuerules.h). The errors of one
// table come by column, then by row; of a whole set, by type first.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/tableerror.h>

namespace kelo {

// Only the first table of type T counts; without one the result is empty.
// Logs nothing.
template <rowapi::Type T> TableErrors findValueErrors(const rowapi::AnyTables& tables);

// The rule pass over rows that the caller has looked up already.
template <rowapi::Type T> void appendValueErrors(const rowapi::Rows<T>& rows, TableErrors& errors);

// The same for a type known at run time; a type out of range gives nothing.
TableErrors findValueErrors(rowapi::Type type, const rowapi::AnyTables& tables);

// Appends the errors of every type, in type order, to `errors`.
void findAllValueErrors(const rowapi::AnyTables& tables, TableErrors& errors);

} // namespace kelo
