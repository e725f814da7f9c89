#pragma once
// One user table of any type, and a set of tables.

#include <kelo/base/data/usertables/bendingrows.h>
#include <kelo/base/data/usertables/costrows.h>
#include <kelo/base/data/usertables/deburringrows.h>
#include <kelo/base/data/usertables/dierows.h>
#include <kelo/base/data/usertables/lasercuttingrows.h>
#include <kelo/base/data/usertables/materialrows.h>
#include <kelo/base/data/usertables/processrows.h>
#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/settingrows.h>
#include <kelo/base/data/usertables/sheetrows.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <kelo/base/data/usertables/threadrows.h>
#include <kelo/base/data/usertables/tuberows.h>
#include <nkcore/nkstd/vector.h>
#include <nkqtbase/varianttag.h>

#include <cstddef>
#include <utility>
#include <variant>

namespace kelo::rowapi {

namespace detail {

template <class Indices> struct AnyTableOf;

template <std::size_t... N> struct AnyTableOf<std::index_sequence<N...>> {
    using type = std::variant<nkstd::vector<Row<static_cast<Type>(N)>>...>;
};

} // namespace detail

// The rows of one table; the alternative index is the table type, so an empty
// table still has a type.
using AnyTable = detail::AnyTableOf<std::make_index_sequence<nkenum::count<Type>()>>::type;

using AnyTables = nkstd::vector<AnyTable>;

// The number of table types; arrays indexed by a table's type take their size from here.
inline constexpr std::size_t tableTypeCount = std::variant_size_v<AnyTable>;

// The rows of a table of type N.
template <Type N> using Rows = nkstd::vector<Row<N>>;

} // namespace kelo::rowapi

namespace kelo {

// Writes a table of type N into a value output archive as its script value,
// {"type": the table type's name, "content": [row maps]}; inside a list of
// tables the map is appended to the list. Every table an archive writes goes
// through the writer of its type.
template <rowapi::Type N, class Archive> void tableToScriptValue(Archive& ar, const rowapi::Rows<N>& rows)
{
    nkqtbase::saveTagged(ar, N, rows);
}

} // namespace kelo

template <> struct nkqtbase::VariantTag<kelo::rowapi::AnyTable> {
    using type = kelo::rowapi::Type;
    template <std::size_t N, class Archive>
    static void write(Archive& ar, const std::variant_alternative_t<N, kelo::rowapi::AnyTable>& rows)
    {
        kelo::tableToScriptValue<static_cast<kelo::rowapi::Type>(N)>(ar, rows);
    }
};
