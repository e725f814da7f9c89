/*
 * Orders rows by comparing their members one after another. All three public functions go through
 * compareRows: a compile-time flag picks the member comparison that ignores NaN or the total one,
 * and a count limits how many columns take part.
 */
#include "data/usertables/roworderings.h"

#include "data/usertables/memberorder.h"

#include <kelo/base/data/usertables/rowmembers.h>
#include <kelo/base/data/usertables/tabletypelist.h>

#include <tuple>
#include <utility>

namespace kelo::rowapi {

namespace {

// Walks the members in column order and stops at the first that decides.
template <Type N, bool Total> int compareRows(const Row<N>& a, const Row<N>& b, std::size_t count)
{
    // For (1, NaN, 5) against (1, 2, 7), the plain order finds no decision in column 1 and goes on
    // to 5 < 7, giving -1. The total order puts NaN after 2 and gives 1.
    int result = 0;
    std::size_t column = 0;
    const auto step = [&](const auto& member) {
        // The fold below still visits every member, so this test is what makes later ones do
        // nothing. A count of 0 gives 0, and a count above the member count compares them all.
        if (result != 0 || column >= count) {
            return;
        }
        if constexpr (Total) {
            result = detail::compareMemberTotal(a.*member, b.*member);
        } else {
            result = detail::compareMember(a.*member, b.*member);
        }
        ++column;
    };
    // The comma operator runs the steps from left to right, which keeps the column order.
    std::apply([&](const auto&... member) { (step(member), ...); }, RowMembers<N>::members);
    return result;
}

} // namespace

template <Type N> bool operator<(const Row<N>& a, const Row<N>& b)
{
    return compareRows<N, false>(a, b, memberCount<N>) < 0;
}

template <Type N> bool totalOrderLess(const Row<N>& a, const Row<N>& b)
{
    return compareRows<N, true>(a, b, memberCount<N>) < 0;
}

template <Type N> int compareLeadingMembersTotal(const Row<N>& a, const Row<N>& b, std::size_t count)
{
    return compareRows<N, true>(a, b, count);
}

#define KELO_INSTANTIATE_ROW_ORDER(TYPE)                                                                               \
    template bool operator< <Type::TYPE>(const Row<Type::TYPE>&, const Row<Type::TYPE>&);                              \
    template bool totalOrderLess<Type::TYPE>(const Row<Type::TYPE>&, const Row<Type::TYPE>&);                          \
    template int compareLeadingMembersTotal<Type::TYPE>(const Row<Type::TYPE>&, const Row<Type::TYPE>&, std::size_t);
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_ROW_ORDER)
#undef KELO_INSTANTIATE_ROW_ORDER

} // namespace kelo::rowapi
