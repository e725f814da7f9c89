#pragma once
// Form rows read from script values: a key, a label and one simple input
// widget named by its kind.

#include <kelo/base/api/ui/formwidgetconfig.h>
#include <kelo/base/api/ui/requiremapmember.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <cereal/cereal.hpp>

#include <cstddef>
#include <utility>
#include <variant>

namespace kelo::api::ui {

namespace detail {

// The "config" of a form row: "type" names the kind, "content" is read as the
// record of that kind.
struct FormWidgetConfigForm {
    FormWidgetConfig config;

    template <class Archive> void load(Archive& ar)
    {
        FormWidgetType type {};
        ar(cereal::make_nvp("type", type));
        const auto index = static_cast<std::size_t>(type);
        [&]<std::size_t... N>(std::index_sequence<N...>)
        {
            ((index == N ? (readContent<N>(ar), true) : false) || ...);
        }
        (std::make_index_sequence<std::variant_size_v<FormWidgetConfig>>());
    }

private:
    template <std::size_t N, class Archive> void readContent(Archive& ar)
    {
        std::variant_alternative_t<N, FormWidgetConfig> content;
        ar(cereal::make_nvp("content", content));
        config.template emplace<N>(std::move(content));
    }
};

} // namespace detail

template <nkqtbase::ValueInputArchive Archive> void load(Archive& ar, FormRowConfig& row)
{
    ar(cereal::make_nvp("key", row.key), cereal::make_nvp("name", row.name));
    detail::requireMapMember(ar, "key", "config", "type");
    detail::FormWidgetConfigForm form;
    ar(cereal::make_nvp("config", form));
    row.config = std::move(form.config);
}

} // namespace kelo::api::ui
