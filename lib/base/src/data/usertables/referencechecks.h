#pragma once
// Checks of the references between user tables (tablereferences.h), in both
// directions. A check whose table is missing logs "findReferenceErrors():
// Table missing: {}" once, naming the first table it looked up and did not
// find, and reports nothing; an empty table is not a missing one.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/tableerror.h>

namespace kelo {

// The values of one referring column of A that name no row of B, one error
// per row of A in row order. A is looked up before B. Instantiated for the
// pairs of KELO_REFERRED_RELATIONS.
template <rowapi::Type A, rowapi::Type B> TableErrors findReferenceErrors(const rowapi::AnyTables& tables);

// All relations whose referring table is T, by referring column.
template <rowapi::Type T> TableErrors findReferredEntryErrors(const rowapi::AnyTables& tables);

// All rules whose referring table is T, in rule order: rows of the referred
// tables that no row of T names. Each rule looks up the referred table first.
TableErrors findReferringEntryErrors(rowapi::Type type, const rowapi::AnyTables& tables);

// Appends the referring-entry errors of every type, in type order.
void collectReferringEntryErrors(const rowapi::AnyTables& tables, TableErrors& errors);
inline void appendReferringEntryErrors(const rowapi::AnyTables& tables, TableErrors& errors)
{
    collectReferringEntryErrors(tables, errors);
}

} // namespace kelo
