#pragma once
// How the value input archive classifies a value type: leaves are read from the
// node on top, records and sequences enter it first, and name-value pairs,
// size tags, optionals and shared pointers have hooks of their own, and a base
// part has none.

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

namespace nkqtbase::detail::input {

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};

template <class T> struct IsSharedPtr : std::false_type {
};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
};

template <class T> struct IsNameValuePair : std::is_base_of<cereal::detail::NameValuePairCore, T> {
};

template <class T> struct IsSizeTag : std::false_type {
};
template <class T> struct IsSizeTag<cereal::SizeTag<T>> : std::true_type {
};

// A base part reads its members from the record that holds it.
template <class T> struct IsBasePart : std::false_type {
};
template <class T> struct IsBasePart<cereal::base_class<T>> : std::true_type {
};
template <class T> struct IsBasePart<cereal::virtual_base_class<T>> : std::true_type {
};

template <class T>
concept FundamentalLeaf
    = std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, double>;

// Values read straight from the node on top, followed by the list step.
template <class T>
concept LeafValue = FundamentalLeaf<T> || std::is_same_v<T, std::string> || std::is_same_v<T,
    QString> || std::is_same_v<T, QByteArray> || std::is_same_v<T, QVariant> || std::is_same_v<T, QVariantMap>;

template <class T>
concept EnumValue = std::is_enum_v<T>;

// Everything else is a record or a sequence: it enters a list when it finds one.
template <class T>
concept RecordValue = !LeafValue<T> && !EnumValue<T> && !IsOptional<T>::value && !IsSharedPtr<T>::value
    && !IsNameValuePair<T>::value && !IsSizeTag<T>::value && !IsBasePart<T>::value;

} // namespace nkqtbase::detail::input
