#pragma once
// Loads of the form editor configuration from script values: the rows, each a
// key, a label and one simple input widget named by its kind.

#include "api/ui/formwidgetconfig.h"
#include "api/ui/widgetconfigcontent.h"
#include "nkexception.h"
#include "nkqtbase/qvariantinputarchive.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace kelo::backend::detail {

// The entry `key` of the record on top, which must be present and a map
// itself: the record rule that reads a list from its first element does not
// apply to it. `firstKey` names the record's own first member, which is what a
// record that is no map fails on.
template <nkqtbase::ValueInputArchive A>
void requireMapMember(A& ar, const char* firstKey, const char* key, const char* keyFirstKey)
{
    if (!ar.enterMap()) {
        throw NKCerealException("Error loading NameValuePair with name \"" + std::string(firstKey) + "\": no map");
    }
    const auto& map = std::get<QVariantMap>(std::as_const(ar).top());
    const auto found = map.constFind(QString::fromUtf8(key));
    if (found == map.constEnd()) {
        throw NKCerealException("stackPush: No name \"" + std::string(key) + "\" in map");
    }
    if (!found->canConvert(QMetaType::QVariantMap) || found->userType() == QMetaType::QVariantList) {
        throw NKCerealException("Error loading NameValuePair with name \"" + std::string(keyFirstKey) + "\": no map");
    }
}

// The "config" of a form row: "type" names the kind, "content" is read as the
// record of that kind.
struct FormWidgetConfigForm {
    kelo::api::ui::FormWidgetConfig config;

    template <class Archive> void load(Archive& ar)
    {
        using kelo::api::ui::FormWidgetConfig;
        using kelo::api::ui::FormWidgetConfigContent;
        using kelo::api::ui::FormWidgetType;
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
        std::variant_alternative_t<N, kelo::api::ui::FormWidgetConfig> content;
        ar(cereal::make_nvp("content", content));
        config.template emplace<N>(std::move(content));
    }
};

} // namespace kelo::backend::detail

namespace kelo::api::ui {

template <nkqtbase::ValueInputArchive Archive> void load(Archive& ar, FormRowConfig& row)
{
    ar(cereal::make_nvp("key", row.key), cereal::make_nvp("name", row.name));
    kelo::backend::detail::requireMapMember(ar, "key", "config", "type");
    kelo::backend::detail::FormWidgetConfigForm form;
    ar(cereal::make_nvp("config", form));
    row.config = std::move(form.config);
}

template <nkqtbase::ValueInputArchive Archive>
void load(Archive& ar, WidgetConfigContent<WidgetType::formEditor>& content)
{
    ar(cereal::make_nvp("rows", content.rows));
}

} // namespace kelo::api::ui
