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

#include <optional>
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
        // The alternative index names the alternative: an index beyond the
        // enum's table gets the empty name.
        ar(cereal::make_nvp("type", static_cast<Tag>(value.index())));
        std::visit([&ar](const auto& content) { ar(cereal::make_nvp("content", content)); }, value);
        ar.valueEpilogue();
    } else {
        std::visit([&ar](const auto& alternative) { ar(alternative); }, value);
    }
}

} // namespace nkqtbase
