#pragma once
// Script values of the user input dialogs: a configuration read from a
// script, a result written back.

#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/scripting/apireferencer.h>

#include <QVariant>

#include <optional>

namespace kelo::backend::detail {

// {"type": widget type name, "content": the configuration of that type}. The
// references it holds are resolved through referencer, which may be null when
// none is expected. Any failure throws ConversionException naming the
// configuration variant.
kelo::api::ui::WidgetConfig widgetConfigFromQVariant(ApiReferencer* referencer, const QVariant& value);

// {"type", "content"}, or the invalid QVariant when there is no result.
QVariant widgetResultToQVariant(const std::optional<kelo::api::ui::WidgetResult>& result, ApiReferencer* referencer);

} // namespace kelo::backend::detail
