#pragma once
// Tables read from script values: a map {"type": table type name, "content":
// [row maps]}, as the value input archives hold it. (Written tables need
// nothing of their own: the output archives write any AnyTable in that form.)
// Templates over the archive, so that the script API can read with its own
// archive configuration; failures are the archive's NKCerealException texts:
// - not a map: "Error loading NameValuePair with name \"type\": no map";
// - no "type", no "content": "stackPush: No name \"type\" in map" (or "content");
// - a type name that is not exactly one of the 57: "Error loading NKenum: bad string";
// - a first row that is no map: "... name \"cereal_class_version\": no map";
// - a row without a member of its class version: "stackPush: No name \"<member>\" in map".
// A "content" that is no list reads as a table without rows.

#include <kelo/base/data/usertables/anytable.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <nkcore/nkexception.h>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

namespace kelo {

namespace detail {

template <std::size_t N, class Archive> void loadTableContent(Archive& ar, rowapi::AnyTable& table)
{
    rowapi::Rows<static_cast<rowapi::Type>(N)> rows;
    ar(cereal::make_nvp("content", rows));
    table.template emplace<N>(std::move(rows));
}

} // namespace detail

// Reads the entry "content" of the map on top as the rows of `type`, and puts
// them into `table` as its alternative of that type.
template <class Archive> void tableContentFromScriptValue(Archive& ar, rowapi::AnyTable& table, rowapi::Type type)
{
    const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(type));
    const bool read = [&]<std::size_t... N>(std::index_sequence<N...>)
    {
        return ((index == N ? (detail::loadTableContent<N>(ar, table), true) : false) || ...);
    }
    (std::make_index_sequence<std::variant_size_v<rowapi::AnyTable>>());
    if (!read) {
        throw NKCerealException("Error loading NKenum: bad string");
    }
}

namespace rowapi {
template <class Archive> void loadAnyTableContent(Archive& ar, AnyTable& table, Type type)
{
    tableContentFromScriptValue(ar, table, type);
}
} // namespace rowapi

// Reads the table map on top: "type" first, then "content" as rows of it.
template <class Archive> rowapi::AnyTable tableFromScriptValue(Archive& ar)
{
    rowapi::Type type {};
    ar(cereal::make_nvp("type", type));
    rowapi::AnyTable table;
    tableContentFromScriptValue(ar, table, type);
    return table;
}

} // namespace kelo
