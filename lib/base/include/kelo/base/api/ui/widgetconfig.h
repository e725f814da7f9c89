#pragma once
// What a script asks the user for: a widget type and its configuration.

#include <kelo/base/api/ui/widgetconfigcontent.h>
#include <kelo/base/api/ui/widgettype.h>

#include <cstddef>
#include <utility>
#include <variant>

namespace kelo::api::ui {

namespace detail {

template <class Indices> struct WidgetConfigOf;

template <std::size_t... N> struct WidgetConfigOf<std::index_sequence<N...>> {
    using type = std::variant<WidgetConfigContent<static_cast<WidgetType>(N)>...>;
};

} // namespace detail

using WidgetConfigVariant = detail::WidgetConfigOf<std::make_index_sequence<nkenum::count<WidgetType>()>>::type;

// A class of its own so that it can be declared ahead of its definition; the
// alternative index is the widget type.
class WidgetConfig : public WidgetConfigVariant {
public:
    using WidgetConfigVariant::WidgetConfigVariant;
    WidgetConfig() = default;
};

} // namespace kelo::api::ui
