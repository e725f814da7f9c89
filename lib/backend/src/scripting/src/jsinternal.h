#pragma once
// internal: graph data for a graphical front end.

#include "scriptmethods.h"

#include <kelo/base/api/internal/guidata.h>
#include <kelo/scripting/jsbase.h>
#include <kelo/scripting/scriptenginesignaltypes.h>

#include <string_view>

namespace kelo::backend {

class JsInternal : public JsBase<JsInternal> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "internal";

    JsInternal(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsInternal() override;

signals:
    void throwErrorSignal(const QString& message);
    void guiData(const kelo::api::internal::GuiData& gd);

public:
    // Converts, which checks the record, and hands it on; nothing in this
    // program listens at the end.
    Q_INVOKABLE QVariant emitGuiData(const QVariant& guiData);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"emitGuiData", kelo::api::internal::GuiData>>;
    // clang-format on
};

} // namespace kelo::backend
