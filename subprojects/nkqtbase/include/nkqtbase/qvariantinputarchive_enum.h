#pragma once
// Value input archive load of enum values, which travel as the names of their
// enumerators and never as numbers.

#include <nkcore/nkenum/nkenum.h>
#include <nkqtbase/qvariantinputarchive_kinds.h>
#include <nkqtbase/qvariantinputarchive_stack.h>
#include <nkqtbase/unknownenumname.h>

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cereal/access.hpp>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace nkqtbase {

// A failed load leaves both the variable and the node stack as they were.
template <ValueInputArchive A, detail::input::EnumValue E> void load(A& ar, E& value)
{
    static_assert(nkenum::Named<E>, "an enum read by name needs a name table (nkenum::Entry, enumEntries)");
    const auto* node = std::get_if<QVariant>(&std::as_const(ar).top());
    if (node == nullptr) {
        throw NKCerealException("Error loading NKenum: wrong status");
    }
    if (!node->canConvert(QMetaType::QString)) {
        throw NKCerealException("Error loading NKenum: wrong type");
    }
    const std::string text = node->toString().toStdString();
    try {
        value = nkenum::fromString<E>(text);
    } catch (const nkenum::BadString&) {
        // A text names what it could have been; a number or flag read as
        // text stays what it is.
        if (node->userType() != QMetaType::QString) {
            throw NKCerealException("Error loading NKenum: bad string");
        }
        throw unknownEnumName<E>(text);
    }
    ar.nextListElement();
}

} // namespace nkqtbase

namespace cereal {

// cereal reads any enum as its underlying integer (load_minimal); these archives
// read it by name instead.
template <class Archive, class E>
requires nkqtbase::ValueInputArchive<Archive> && std::is_enum_v<E>
struct specialize<Archive, E, specialization::non_member_load_save> : std::true_type {
};

} // namespace cereal
