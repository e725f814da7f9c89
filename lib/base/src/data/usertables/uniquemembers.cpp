/*
 * Sorts row positions rather than rows, so that rows with equal leading members become neighbours,
 * then expands every run of equals into all its pairs. The pairs are put back into stored order
 * and written out as one error per unique member. The run-time overload only selects the template
 * instance for its type, so both entry points share one scan.
 */
#include "data/usertables/uniquemembers.h"

#include "data/usertables/findtable.h"
#include "data/usertables/roworderings.h"

#include <kelo/base/data/usertables/rowmembers.h>
#include <kelo/base/data/usertables/tabletypelist.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelo {

namespace {

using RowIndex = std::uint32_t;

} // namespace

template <rowapi::Type T> TableErrors findUniqueMemberCollisions(const rowapi::AnyTables& tables)
{
    TableErrors errors;
    const auto table = rowapi::findTable<T>(tables);
    if (!table) {
        return errors;
    }
    const rowapi::Rows<T>& rows = table->get();
    if (rows.size() < 2) {
        return errors;
    }
    constexpr std::size_t unique = rowapi::RowMembers<T>::uniqueCount;
    const auto compare
        = [&rows](RowIndex a, RowIndex b) { return rowapi::compareLeadingMembersTotal<T>(rows[a], rows[b], unique); };

    // Row positions sorted by their unique members; the stable sort keeps
    // every group of equal keys in stored order, so the pairs of a group come
    // out earlier row first. The order is total even with NaN members.
    std::vector<RowIndex> order(rows.size());
    for (RowIndex i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&compare](RowIndex a, RowIndex b) { return compare(a, b) < 0; });

    std::vector<std::pair<RowIndex, RowIndex>> pairs;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        // Testing against the first row of the run is enough, because equality under a total order
        // is transitive.
        while (end < order.size() && compare(order[begin], order[end]) == 0) {
            ++end;
        }
        // Pairs up the whole run, not just neighbours: stored rows 0, 2 and 5 with equal keys give
        // (0, 2), (0, 5) and (2, 5). A run of one row gives none.
        for (std::size_t i = begin; i + 1 < end; ++i) {
            for (std::size_t j = i + 1; j < end; ++j) {
                pairs.emplace_back(order[i], order[j]);
            }
        }
        begin = end;
    }
    if (pairs.empty()) {
        return errors;
    }
    order = {};

    // The order a comparison of every pair (i < j) in stored order would give.
    std::sort(pairs.begin(), pairs.end());
    errors.reserve(pairs.size() * unique);
    for (const auto& [earlier, later] : pairs) {
        for (std::uint32_t column = 0; column < unique; ++column) {
            // The error sits at the later row and names the earlier one as its partner. Pair (0,
            // 2) with two unique members yields row 2, column 0 and row 2, column 1, both pointing
            // to row 0.
            appendTableError(errors, UniqueMemberCollisionTableError { T, later, column, earlier });
        }
    }
    return errors;
}

// The header only declares the template, so each table type needs an instance here for callers
// elsewhere to link.
#define KELO_INSTANTIATE_COLLISIONS(TYPE)                                                                              \
    template TableErrors findUniqueMemberCollisions<rowapi::Type::TYPE>(const rowapi::AnyTables&);
KELO_ROWAPI_TABLE_TYPES(KELO_INSTANTIATE_COLLISIONS)
#undef KELO_INSTANTIATE_COLLISIONS

TableErrors findUniqueMemberCollisions(rowapi::Type type, const rowapi::AnyTables& tables)
{
    switch (type) {
#define KELO_DISPATCH_COLLISIONS(TYPE)                                                                                 \
    case rowapi::Type::TYPE:                                                                                           \
        return findUniqueMemberCollisions<rowapi::Type::TYPE>(tables);
        KELO_ROWAPI_TABLE_TYPES(KELO_DISPATCH_COLLISIONS)
#undef KELO_DISPATCH_COLLISIONS
    }
    return {};
}

} // namespace kelo
