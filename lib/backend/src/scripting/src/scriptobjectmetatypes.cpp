#include "scriptobjectmetatypes.h"

#include <kelo/base/api/internal/guidata.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>

#include <QMetaType>
#include <QMutex>
#include <QWaitCondition>

#include <optional>

namespace kelo::backend {

void registerScriptObjectMetaTypes()
{
    // The names are the normalised spellings of the signals' signatures.
    qRegisterMetaType<kelo::api::ui::WidgetConfig>("kelo::api::ui::WidgetConfig");
    qRegisterMetaType<std::optional<kelo::api::ui::WidgetResult>*>("std::optional<kelo::api::ui::WidgetResult>*");
    qRegisterMetaType<QMutex*>("QMutex*");
    qRegisterMetaType<QWaitCondition*>("QWaitCondition*");
    qRegisterMetaType<kelo::api::internal::GuiData>("kelo::api::internal::GuiData");
}

} // namespace kelo::backend
