#pragma once
// The row record of each user-table type: one plain record per type (the
// specialisations live in the *rows.h headers beside this one).

#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>
#include <nkqtbase/writesclassversion.h>

#include <cstdint>
#include <type_traits>

namespace kelo::rowapi {

template <Type N> struct Row;

namespace detail {

// The serialisation of every row type, driven by its RowLayout. Defined in
// rowserialization.h, which the code that serialises rows includes.
template <class Archive, Type N> void serializeRow(Archive& ar, Row<N>& row, std::uint32_t version);

} // namespace detail

} // namespace kelo::rowapi

// Rows carry their class version in every script value: the first row of each
// type that an archive writes holds it as "serialization_version".
template <kelo::rowapi::Type N> struct nkqtbase::WritesClassVersion<kelo::rowapi::Row<N>> : std::true_type {
};
