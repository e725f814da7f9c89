#pragma once
// Rows of the settings table.

#include <kelo/base/data/usertables/row.h>
#include <kelo/base/data/usertables/rowlayout.h>
#include <kelo/base/data/usertables/tabletype.h>

#include <QString>

#include <cstdint>
#include <tuple>

namespace kelo::rowapi {

// One setting of the script library: a key and its value as JSON text.
template <> struct Row<Type::setting> {
    QString key;
    QString value;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version)
    {
        detail::serializeRow(ar, *this, version);
    }
};

template <> struct RowLayout<Type::setting> {
    using R = Row<Type::setting>;
    static constexpr auto fields = std::tuple { field("key", &R::key), field("value", &R::value) };
};

} // namespace kelo::rowapi
