#pragma once
// Wraps the rows of one type into the table variant.

#include <kelo/base/data/usertables/anytable.h>

#include <cstddef>
#include <utility>
#include <variant>

namespace kelo::detail {

template <rowapi::Type N> rowapi::AnyTable anyTableOf(rowapi::Rows<N> rows)
{
    return rowapi::AnyTable(std::in_place_index<static_cast<std::size_t>(N)>, std::move(rows));
}

} // namespace kelo::detail
