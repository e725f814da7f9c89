#include "scriptobjectmetatypes.h"

#include <kelo/base/api/internal/guidata.h>
#include <kelo/base/api/ui/widgetconfig.h>

#include <QMetaType>

namespace kelo::backend {

void registerScriptObjectMetaTypes()
{
    // The names are the normalised spellings of the signals' signatures. The
    // dialog request's pointers need no entry: a queued connection passes
    // arguments whose type name ends in an asterisk as untyped pointers.
    qRegisterMetaType<kelo::api::ui::WidgetConfig>("kelo::api::ui::WidgetConfig");
    qRegisterMetaType<kelo::api::internal::GuiData>("kelo::api::internal::GuiData");
}

} // namespace kelo::backend
