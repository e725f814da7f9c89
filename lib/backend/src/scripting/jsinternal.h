/*
 * Declares the script object for the path "internal", which sends out front-end data and error
 * texts as signals.
 */
#pragma once
// internal: graph data for a graphical front end.

#include "scriptenginesignaltypes.h"
#include "scripting/jsbase.h"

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
    // GuiData is only declared in scriptenginesignaltypes.h, so code that reads the payload needs
    // its full definition.
    void guiData(const kelo::api::internal::GuiData& gd);
};

} // namespace kelo::backend
