#pragma once
// Value input archive hooks around records and sequences, the size of a
// sequence, and optional values.

#include <nkqtbase/qvariantinputarchive_kinds.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace nkqtbase {

// A record or sequence written as a list starts at its first element; one
// written as a map is entered by its first named member instead.
template <ValueInputArchive A, class T>
requires detail::input::RecordValue<std::remove_cv_t<T>>
void prologue(A& ar, const T&)
{
    ar.enterSequence();
}

template <ValueInputArchive A, class T>
requires detail::input::RecordValue<std::remove_cv_t<T>>
void epilogue(A& ar, const T&)
{
    ar.nextListElement();
}

// A sequence's element count is the length of the list its prologue entered.
template <ValueInputArchive A, class T> void load(A& ar, cereal::SizeTag<T>& tag)
{
    tag.size = static_cast<std::remove_reference_t<T>>(ar.listSize());
}

// Null or absent is an empty optional; anything else is the value. The value's
// own hooks advance a list, so only the empty case does it here.
template <ValueInputArchive A, class T> void load(A& ar, std::optional<T>& optional)
{
    const auto* node = std::get_if<QVariant>(&std::as_const(ar).top());
    if (node == nullptr) {
        throw NKCerealException("Error loading nullopt: wrong status");
    }
    if (node->isNull()) {
        optional.reset();
        ar.nextListElement();
        return;
    }
    T value {};
    ar(value);
    optional = std::move(value);
}

} // namespace nkqtbase
