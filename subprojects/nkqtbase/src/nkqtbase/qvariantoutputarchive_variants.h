#pragma once
// Value output archive saves of optionals and variants. An empty optional and
// the empty side of a value-or-nothing variant are the invalid QVariant (an
// empty optional member leaves no key at all; see the hooks); a tagged
// variant is {"type": name of the alternative, "content": its value}; any
// other variant is the value of the alternative it holds.

#include "nkqtbase/qvariantoutputarchive_stack.h"
#include "nkqtbase/varianttag.h"

#include <QVariant>

#include <cereal/cereal.hpp>

#include <optional>
#include <variant>

namespace nkqtbase {

template <ValueOutputArchive A, class T>
void save(A& ar, const std::optional<T>& value)
{
    if (value.has_value()) {
        ar(*value);
    } else {
        ar.writeValue(QVariant());
    }
}

template <ValueOutputArchive A, class... Ts>
void save(A& ar, const std::variant<Ts...>& value)
{
    using Variant = std::variant<Ts...>;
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
