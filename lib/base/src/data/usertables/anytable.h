#pragma once
// One user table of any type, and a set of tables.

#include "data/usertables/bendingrows.h"
#include "data/usertables/costrows.h"
#include "data/usertables/deburringrows.h"
#include "data/usertables/dierows.h"
#include "data/usertables/lasercuttingrows.h"
#include "data/usertables/materialrows.h"
#include "data/usertables/processrows.h"
#include "data/usertables/row.h"
#include "data/usertables/settingrows.h"
#include "data/usertables/sheetrows.h"
#include "data/usertables/tabletype.h"
#include "data/usertables/threadrows.h"
#include "data/usertables/tuberows.h"

#include "nkqtbase/varianttag.h"
#include "nkstd/vector.h"

#include <cstddef>
#include <utility>
#include <variant>

namespace kelo::rowapi {

namespace detail {

template <class Indices>
struct AnyTableOf;

template <std::size_t... N>
struct AnyTableOf<std::index_sequence<N...>> {
    using type = std::variant<nkstd::vector<Row<static_cast<Type>(N)>>...>;
};

} // namespace detail

// The rows of one table; the alternative index is the table type, so an empty
// table still has a type.
using AnyTable = detail::AnyTableOf<std::make_index_sequence<nkenum::count<Type>()>>::type;

using AnyTables = nkstd::vector<AnyTable>;

// The rows of a table of type N.
template <Type N>
using Rows = nkstd::vector<Row<N>>;

} // namespace kelo::rowapi

// Script values of tables: {"type": table type name, "content": [rows]}.
template <>
struct nkqtbase::VariantTag<kelo::rowapi::AnyTable> {
    using type = kelo::rowapi::Type;
};
