#pragma once
// The user-visible words of the user tables: table names, column headers and
// the names of the error kinds, translated at every call (nothing is kept, so
// a change of language shows at the next call). A text that the installed
// catalogue lacks comes out in English.

#include <kelo/base/data/usertables/rowmembers.h>

#include <QString>

#include <array>
#include <vector>

namespace kelo::rowapi {

// Empty for `setting` and for a type out of range.
QString tableDisplayName(Type type);
inline QString displayName(Type type)
{
    return tableDisplayName(type);
}

template <Type N> QString tableDisplayName()
{
    return tableDisplayName(N);
}

// One header per member, in column order; empty for a type out of range.
std::vector<QString> columnHeaders(Type type);

template <Type N> std::array<QString, memberCount<N>> columnHeaders()
{
    const std::vector<QString> headers = columnHeaders(N);
    std::array<QString, memberCount<N>> result;
    for (std::size_t i = 0; i < result.size() && i < headers.size(); ++i) {
        result[i] = headers[i];
    }
    return result;
}

} // namespace kelo::rowapi

namespace kelo {

// At the index of the kind in TableError.
std::array<QString, 4> tableErrorDisplayNames();

} // namespace kelo
