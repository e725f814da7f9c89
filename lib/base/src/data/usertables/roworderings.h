#pragma once
// The order of the rows of every table type: lexicographic over all members
// in column order (rowmembers.h).

#include <kelo/base/data/usertables/anytable.h>

namespace kelo::rowapi {

// A NaN member decides nothing here, so with NaN this is no strict weak
// ordering: never sort with it; sort with totalOrderLess.
template <Type N> bool operator<(const Row<N>& a, const Row<N>& b);

// The same order, except that NaN comes after every number and equals NaN.
template <Type N> bool totalOrderLess(const Row<N>& a, const Row<N>& b);

// Compares the leading `count` members only, in the total order: <0, 0, >0.
template <Type N> int compareLeadingMembersTotal(const Row<N>& a, const Row<N>& b, std::size_t count);

} // namespace kelo::rowapi
