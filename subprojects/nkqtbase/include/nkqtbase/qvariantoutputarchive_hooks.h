#pragma once
// The value output archive's hooks in cereal: the prologue and epilogue that
// cereal runs around every value, named members with their class versions and
// optional members, and the size of a sequence.

#include <nkqtbase/qvariantoutputarchive_kinds.h>
#include <nkqtbase/qvariantoutputarchive_stack.h>

#include <QString>
#include <QVariant>

#include <cereal/cereal.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace nkqtbase {

namespace detail::output {

inline constexpr const char* cerealClassVersionName = "cereal_class_version";
inline constexpr const char* classVersionKey = "serialization_version";

template <class T> constexpr bool isClassVersionPair() noexcept
{
    return std::is_same_v<std::remove_cvref_t<T>, std::uint32_t>;
}

// cereal emits a type's class version as a pair of this name, right after the
// type's own prologue.
template <class T> bool isClassVersion(const cereal::NameValuePair<T>& pair) noexcept
{
    return isClassVersionPair<T>() && std::strcmp(pair.name, cerealClassVersionName) == 0;
}

template <class T> bool isAbsentOptional(const cereal::NameValuePair<T>& pair) noexcept
{
    if constexpr (IsOptionalValue<std::remove_cvref_t<T>>::value) {
        return !pair.value.has_value();
    } else {
        return false;
    }
}

} // namespace detail::output

template <ValueOutputArchive A, class T> void prologue(A& ar, const T& value)
{
    if constexpr (detail::output::IsNameValuePairValue<T>::value) {
        if (detail::output::isClassVersion(value)) {
            if (ar.classVersionWanted()) {
                ar.memberPrologue();
            }
            return;
        }
        ar.memberPrologue(!detail::output::isAbsentOptional(value));
    } else if constexpr (!detail::output::IsSizeTagValue<T>::value) {
        using Versioned = typename detail::output::VersionedType<T>::type;
        ar.setClassVersionWanted(A::writesClassVersions || WritesClassVersion<Versioned>::value);
        if constexpr (detail::output::RecordOrSequence<T>) {
            ar.recordPrologue();
        }
    }
}

template <ValueOutputArchive A, class T> void epilogue(A& ar, const T& value)
{
    if constexpr (detail::output::IsNameValuePairValue<T>::value) {
        if (detail::output::isClassVersion(value)) {
            if (ar.classVersionWanted()) {
                ar.stackPopIntoMap(QString::fromLatin1(detail::output::classVersionKey));
            }
            return;
        }
        if (!detail::output::isAbsentOptional(value)) {
            ar.stackPopIntoMap(QString::fromUtf8(value.name));
        }
    } else if constexpr (detail::output::RecordOrSequence<T>) {
        ar.recordEpilogue();
    }
}

// A named member's value, into the node its prologue pushed.
template <ValueOutputArchive A, class T> void save(A& ar, const cereal::NameValuePair<T>& pair)
{
    if constexpr (detail::output::isClassVersionPair<T>()) {
        if (detail::output::isClassVersion(pair)) {
            if (ar.classVersionWanted()) {
                ar.writeValue(QVariant(static_cast<uint>(pair.value)));
            }
            return;
        }
    }
    if constexpr (detail::output::IsOptionalValue<std::remove_cvref_t<T>>::value) {
        if (pair.value.has_value()) {
            ar(*pair.value);
        }
    } else {
        ar(pair.value);
    }
}

template <ValueOutputArchive A, class T> void save(A& ar, const cereal::SizeTag<T>& tag)
{
    const auto count = std::min<std::uint64_t>(tag.size, std::numeric_limits<int>::max());
    ar.reserveList(static_cast<int>(count));
}

} // namespace nkqtbase
