#pragma once
// ui: requests for user input.

#include "scriptmethods.h"

#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <QString>

#include <optional>
#include <string_view>

class QMutex;
class QWaitCondition;

namespace kelo::backend {

class JsUi : public JsBase<JsUi> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "ui";
    static constexpr bool takesThreadedFlag = true;

    JsUi(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsUi() override;

signals:
    // The receiver may store a result, then locks the mutex, wakes the
    // waiter and unlocks; the pointers are valid until show returns.
    void userInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition);
    void throwErrorSignal(const QString& message);

public:
    Q_INVOKABLE QVariant openUrl(const QVariant& url);
    Q_INVOKABLE QVariant show(const QVariant& config);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"openUrl", QString>,
        ScriptMethod<"show", kelo::api::ui::WidgetConfig>>;
    // clang-format on
};

} // namespace kelo::backend
