#pragma once
// Conversion between enum values and the names of their enumerators.
//
// An enum that travels by name declares, in its own namespace, a name table
// found by argument-dependent lookup:
//
//     inline constexpr nkenum::Entry<Align> alignNames[] = {
//         {Align::left, "left"}, {Align::center, "center"}, {Align::right, "right"}};
//     constexpr std::span<const nkenum::Entry<Align>> enumEntries(Align) { return alignNames; }
//     constexpr std::string_view toString(Align v) { return nkenum::nameIn(enumEntries(v), v); }
//
// The entries stand in declaration order.

#include <nkcore/nkexception.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace nkenum {

template <class E> struct Entry {
    E value;
    std::string_view name;
};

// The name of `value` in `entries`, or the empty view when it names no enumerator.
template <class E> constexpr std::string_view nameIn(std::span<const Entry<E>> entries, E value) noexcept
{
    using U = std::underlying_type_t<E>;
    const auto index = static_cast<U>(value);
    // Enums numbered densely from 0 are looked up directly.
    if (index >= 0 && static_cast<std::size_t>(index) < entries.size() && entries[index].value == value) {
        return entries[index].name;
    }
    for (const auto& entry : entries) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return {};
}

template <class E>
concept Named = std::is_enum_v<E> && requires(E e)
{
    {
        enumEntries(e)
        } -> std::convertible_to<std::span<const Entry<E>>>;
};

template <Named E> constexpr std::span<const Entry<E>> entries() noexcept
{
    return enumEntries(E {});
}

template <Named E> constexpr std::size_t count() noexcept
{
    return entries<E>().size();
}

// The enumerator named `text`; throws BadString when there is none.
template <Named E> E fromString(std::string_view text)
{
    for (const auto& entry : entries<E>()) {
        if (entry.name == text) {
            return entry.value;
        }
    }
    throw BadString("Bad string for enum conversion: " + std::string(text));
}

// As fromString, but an unknown text gives an empty optional.
template <Named E> std::optional<E> tryFromString(std::string_view text)
{
    try {
        return fromString<E>(text);
    } catch (const BadString&) {
        return std::nullopt;
    }
}

// An array with one slot per enumerator (enums numbered 0 to N-1), filled from
// (enumerator, value) pairs: slots named by no pair stay default-constructed,
// a later pair for the same enumerator replaces an earlier one.
template <Named E, class T, std::size_t N> std::array<T, count<E>()> makeArray(std::pair<E, T> (&&pairs)[N])
{
    std::array<T, count<E>()> result {};
    for (auto& pair : pairs) {
        result[static_cast<std::size_t>(pair.first)] = std::move(pair.second);
    }
    return result;
}

} // namespace nkenum
