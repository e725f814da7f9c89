#pragma once
// The result of a user input dialog.

#include <kelo/base/api/ui/widgetresultcontent.h>
#include <kelo/base/api/ui/widgettype.h>
#include <nkqtbase/varianttag.h>

#include <cstddef>
#include <utility>
#include <variant>

namespace kelo::api::ui {

namespace detail {

template <class Indices> struct WidgetResultOf;

template <std::size_t... N> struct WidgetResultOf<std::index_sequence<N...>> {
    using type = std::variant<WidgetResultContent<static_cast<WidgetType>(N)>...>;
};

} // namespace detail

// The alternative index is the widget type.
using WidgetResult = detail::WidgetResultOf<std::make_index_sequence<nkenum::count<WidgetType>()>>::type;

} // namespace kelo::api::ui

// Script values of dialog results: {"type": widget type name, "content": result}.
template <> struct nkqtbase::VariantTag<kelo::api::ui::WidgetResult> {
    using type = kelo::api::ui::WidgetType;
};
