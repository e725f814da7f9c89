#pragma once
// Value output archive saves of leaf values and of enum values, which travel
// as the names of their enumerators and never as numbers.

#include <nkcore/nkenum/nkenum.h>
#include <nkqtbase/qvariantoutputarchive_kinds.h>
#include <nkqtbase/qvariantoutputarchive_stack.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cereal/access.hpp>

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace nkqtbase {

template <ValueOutputArchive A, detail::output::OutputLeaf T> void save(A& ar, const T& value)
{
    if constexpr (std::is_same_v<T, std::monostate>) {
        ar.writeValue(QVariant());
    } else if constexpr (std::is_same_v<T, std::string>) {
        ar.writeValue(QVariant(QString::fromStdString(value)));
    } else if constexpr (std::is_same_v<T, QVariant>) {
        ar.writeValue(value);
    } else {
        ar.writeValue(QVariant(value));
    }
}

// A value outside the name table is written as the empty string.
template <ValueOutputArchive A, class E>
requires std::is_enum_v<E>
void save(A& ar, const E& value)
{
    static_assert(nkenum::Named<E>, "an enum written by name needs a name table (nkenum::Entry, enumEntries)");
    const std::string_view name = nkenum::nameIn(nkenum::entries<E>(), value);
    ar.writeValue(QVariant(QString::fromUtf8(name.data(), static_cast<int>(name.size()))));
}

} // namespace nkqtbase

namespace cereal {

// cereal writes any enum as its underlying integer (save_minimal); these
// archives write it by name instead.
template <class Archive, class E>
requires nkqtbase::ValueOutputArchive<Archive> && std::is_enum_v<E>
struct specialize<Archive, E, specialization::non_member_load_save> : std::true_type {
};

} // namespace cereal
