#pragma once
// internal: graph data for a graphical front end.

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
};

} // namespace kelo::backend
