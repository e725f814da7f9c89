#pragma once
// The user's answers to a script's dialogs, as tests give them.

#include <kelo/base/api/ui/widgetresult.h>

#include <QString>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace kelo::testing {

template <kelo::api::ui::WidgetType T> kelo::api::ui::WidgetResult result(kelo::api::ui::WidgetResultContent<T> content)
{
    return kelo::api::ui::WidgetResult(std::in_place_index<static_cast<std::size_t>(T)>, std::move(content));
}

// A question answered yes or no.
inline kelo::api::ui::WidgetResult accepted(bool value)
{
    return result<kelo::api::ui::WidgetType::messageBox>({ value });
}

// A file dialog's choice.
inline kelo::api::ui::WidgetResult paths(std::vector<QString> list)
{
    kelo::api::ui::WidgetResultContent<kelo::api::ui::WidgetType::fileDialog> content;
    for (auto& path : list) {
        content.paths.push_back(std::move(path));
    }
    return result<kelo::api::ui::WidgetType::fileDialog>(std::move(content));
}

// A form editor's values.
inline kelo::api::ui::WidgetResult form(QVariantMap values)
{
    return result<kelo::api::ui::WidgetType::formEditor>({ std::move(values) });
}

} // namespace kelo::testing
