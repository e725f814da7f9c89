#pragma once
// The rows of a default table, taken out of the table variant.

#include <kelo/base/data/usertables/defaults/defaulttable.h>

#include <cstddef>
#include <utility>
#include <variant>

namespace kelo::test {

template <rowapi::Type N> rowapi::Rows<N> defaultRows()
{
    rowapi::AnyTable table = defaultTable(N);
    return std::move(std::get<static_cast<std::size_t>(N)>(table));
}

} // namespace kelo::test
