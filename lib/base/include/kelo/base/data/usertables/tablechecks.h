#pragma once
// Every consistency error of a set of user tables: entries that referring
// tables lack, references that lead nowhere, invalid values, and rows that
// collide in their unique members.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/tableerror.h>

namespace kelo {

// All tables, by stage (referring, referred, value, unique), each stage in
// type order.
TableErrors findErrors(const rowapi::AnyTables& tables);

// The errors of one type, in the order the all-table run gives them; a type
// out of range gives nothing and logs nothing.
TableErrors findErrors(rowapi::Type type, const rowapi::AnyTables& tables);

template <rowapi::Type T> TableErrors findErrors(const rowapi::AnyTables& tables);

} // namespace kelo
