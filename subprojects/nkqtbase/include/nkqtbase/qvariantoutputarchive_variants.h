#pragma once
// Value output archive saves of optionals and variants. An empty optional and
// the empty side of a value-or-nothing variant are the invalid QVariant (an
// empty optional member leaves no key at all; see the hooks); a tagged
// variant is {"type": name of the alternative, "content": its value}; any
// other variant is the value of the alternative it holds.

#include <nkqtbase/qvariantoutputarchive_stack.h>
#include <nkqtbase/varianttag.h>

#include <QVariant>

#include <cereal/cereal.hpp>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace nkqtbase {

template <ValueOutputArchive A, class T> void save(A& ar, const std::optional<T>& value)
{
    if (value.has_value()) {
        ar(*value);
    } else {
        ar.writeValue(QVariant());
    }
}

// Spelled like cereal's own save of variants (cereal/types/variant.hpp), so
// that where both are seen this more constrained one is chosen.
template <ValueOutputArchive A, class T, class... Ts> void save(A& ar, const std::variant<T, Ts...>& value)
{
    using Variant = std::variant<T, Ts...>;
    if constexpr (TaggedVariant<Variant>) {
        using Tag = typename VariantTag<Variant>::type;
        [&]<std::size_t... N>(std::index_sequence<N...>)
        {
            const auto writeAlternative = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
                if constexpr (WritesAlternatives<Variant, I, A>) {
                    VariantTag<Variant>::template write<I>(ar, *std::get_if<I>(&value));
                } else {
                    // The alternative index names the alternative: an index
                    // beyond the enum's table gets the empty name.
                    saveTagged(ar, static_cast<Tag>(I), *std::get_if<I>(&value));
                }
            };
            static_cast<void>(
                ((value.index() == N ? (writeAlternative(std::integral_constant<std::size_t, N> {}), true) : false)
                    || ...));
        }
        (std::make_index_sequence<sizeof...(Ts) + 1>());
    } else {
        std::visit([&ar](const auto& alternative) { ar(alternative); }, value);
    }
}

} // namespace nkqtbase
