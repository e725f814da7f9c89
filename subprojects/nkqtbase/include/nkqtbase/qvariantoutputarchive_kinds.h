#pragma once
// How the value output archive classifies a value type: whole values (leaves,
// enums, optionals, variants, shared objects) write themselves at the top node,
// name-value pairs and size tags have hooks of their own, and everything else
// is a record or sequence that opens a node for its inner values.

#include <nkqtbase/writesclassversion.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cereal/details/helpers.hpp>
#include <cereal/types/base_class.hpp>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace nkqtbase {

namespace detail::output {

template <class T> struct IsOptionalValue : std::false_type {
};
template <class T> struct IsOptionalValue<std::optional<T>> : std::true_type {
};

template <class T> struct IsVariantValue : std::false_type {
};
template <class... Ts> struct IsVariantValue<std::variant<Ts...>> : std::true_type {
};

template <class T> struct IsSharedPtrValue : std::false_type {
};
template <class T> struct IsSharedPtrValue<std::shared_ptr<T>> : std::true_type {
};

template <class T> struct IsNameValuePairValue : std::is_base_of<cereal::detail::NameValuePairCore, T> {
};

template <class T> struct IsSizeTagValue : std::false_type {
};
template <class T> struct IsSizeTagValue<cereal::SizeTag<T>> : std::true_type {
};

// A base part is versioned as its own type.
template <class T> struct VersionedType {
    using type = T;
};
template <class T> struct VersionedType<cereal::base_class<T>> {
    using type = T;
};
template <class T> struct VersionedType<cereal::virtual_base_class<T>> {
    using type = T;
};

// The leaf kinds of the script value form. Exact types only: a 64-bit integer
// or a float is not part of the form and must not slip in by conversion.
template <class T>
concept OutputLeaf = std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T,
    unsigned int> || std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T,
    QString> || std::is_same_v<T, QByteArray> || std::is_same_v<T, QVariant> || std::is_same_v<T,
    QVariantMap> || std::is_same_v<T, std::monostate>;

template <class T>
concept WholeValue = OutputLeaf<T> || std::is_enum_v<T> || IsOptionalValue<T>::value || IsVariantValue<
    T>::value || IsSharedPtrValue<T>::value;

// A base part adds its members to the record that holds it, as cereal means
// it to; a record that wants its base under a name of its own wraps it in a
// name-value pair.
template <class T>
concept BasePart = !std::is_same_v<typename VersionedType<T>::type, T>;

template <class T>
concept RecordOrSequence
    = !WholeValue<T> && !BasePart<T> && !IsNameValuePairValue<T>::value && !IsSizeTagValue<T>::value;

} // namespace detail::output

} // namespace nkqtbase
