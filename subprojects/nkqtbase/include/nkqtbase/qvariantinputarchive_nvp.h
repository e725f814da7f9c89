#pragma once
// Value input archive hooks of named members, including the class version that
// cereal asks for as the member "cereal_class_version": in the tree it is the
// entry "serialization_version", and a record without one reads as the newest
// form.

#include <nkqtbase/qvariantinputarchive_kinds.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <QString>
#include <QVariant>

#include <cereal/details/helpers.hpp>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace nkqtbase {

namespace detail::input {

inline constexpr const char* cerealClassVersionName = "cereal_class_version";
inline constexpr const char* serializationVersionKey = "serialization_version";
// Greater than every registered version, so version tests pick the newest form.
inline constexpr std::uint32_t missingClassVersion = std::numeric_limits<std::uint32_t>::max();

inline std::string nameValuePairError(const char* name, const char* suffix)
{
    return "Error loading NameValuePair with name \"" + std::string(name) + "\"" + suffix;
}

template <class A> void enterRecordMap(A& ar, const char* name)
{
    if (!ar.enterMap()) {
        throw NKCerealException(nameValuePairError(name, ": no map"));
    }
}

} // namespace detail::input

template <ValueInputArchive A, class T> void prologue(A& ar, const cereal::NameValuePair<T>& pair)
{
    using Value = std::remove_cvref_t<T>;
    detail::input::enterRecordMap(ar, pair.name);
    const bool isClassVersion = std::strcmp(pair.name, detail::input::cerealClassVersionName) == 0;
    if constexpr (std::is_same_v<Value, std::uint32_t>) {
        if (!isClassVersion) {
            ar.stackPush(pair.name, false);
            return;
        }
        const auto& map = std::get<QVariantMap>(std::as_const(ar).top());
        if (map.contains(QLatin1String(detail::input::serializationVersionKey))) {
            ar.stackPush(detail::input::serializationVersionKey, false);
        } else {
            ar.pushValue(QVariant(detail::input::missingClassVersion));
        }
    } else {
        if (isClassVersion) {
            throw NKCerealException("Internal error");
        }
        ar.stackPush(pair.name, detail::input::IsOptional<Value>::value);
    }
}

template <ValueInputArchive A, class T> void load(A& ar, cereal::NameValuePair<T>& pair)
{
    if (ar.stackSize() < 2 || !ar.parentIsMap()) {
        throw NKCerealException(detail::input::nameValuePairError(pair.name, ":(load) no map entry"));
    }
    ar(pair.value);
}

template <ValueInputArchive A, class T> void epilogue(A& ar, const cereal::NameValuePair<T>& pair)
{
    if (ar.stackSize() < 2 || !ar.parentIsMap()) {
        throw NKCerealException(detail::input::nameValuePairError(pair.name, ":(epilogue) no map entry"));
    }
    ar.stackPop();
}

} // namespace nkqtbase
