#pragma once
// The first table of a type in a set of tables. Later tables of the same type
// are invisible to every check, and an empty table is found like any other.

#include <kelo/base/data/usertables/anytable.h>

#include <functional>
#include <optional>
#include <variant>

namespace kelo::rowapi {

template <Type N> std::optional<std::reference_wrapper<const Rows<N>>> findTable(const AnyTables& tables)
{
    constexpr auto index = static_cast<std::size_t>(N);
    for (const AnyTable& table : tables) {
        if (const auto* rows = std::get_if<index>(&table)) {
            return std::cref(*rows);
        }
    }
    return std::nullopt;
}

} // namespace kelo::rowapi
