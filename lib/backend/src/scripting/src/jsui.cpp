#include "jsui.h"

#include "fromqvariant.h"
#include "scriptargument.h"
#include "scriptobjectmetatypes.h"
#include "widgetconfigloader.h"

#include <kelo/base/api/ui/widgetconfig.h>

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <QWaitCondition>

#include <spdlog/spdlog.h>

#include <type_traits>

namespace kelo::backend {

JsUi::JsUi(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
    // Before the first request can be queued: Qt drops a queued signal whose
    // argument types it does not know, and show would wait for ever.
    registerScriptObjectMetaTypes();
}

JsUi::~JsUi() = default;

QVariant JsUi::openUrl(const QVariant& url)
{
    return invoke("openUrl", [&] {
        // Never handed to the desktop: a script must not make the machine
        // that runs the program start a browser or any other program.
        const QUrl parsed(readScriptArgument<JsUi, "openUrl", 0>(url), QUrl::TolerantMode);
        SPDLOG_INFO("ui.openUrl(): {}", parsed.toDisplayString().toStdString());
        return QVariant();
    });
}

QVariant JsUi::show(const QVariant& config)
{
    static_assert(std::is_same_v<ScriptArgument<JsUi, "show", 0>, kelo::api::ui::WidgetConfig>);
    return invoke("show", [&] {
        const kelo::api::ui::WidgetConfig widgetConfig = detail::widgetConfigFromQVariant(referencer(), config);
        std::optional<kelo::api::ui::WidgetResult> result;
        QMutex mutex;
        QWaitCondition waitCondition;
        if (threaded()) {
            // Held from before the emission until the wait releases it, so the
            // receiver cannot wake this thread before it waits.
            QMutexLocker lock(&mutex);
            emit userInputRequest(widgetConfig, &result, &mutex, &waitCondition);
            waitCondition.wait(&mutex);
        } else {
            emit userInputRequest(widgetConfig, &result, &mutex, &waitCondition);
        }
        return detail::widgetResultToQVariant(result, referencer());
    });
}

} // namespace kelo::backend
