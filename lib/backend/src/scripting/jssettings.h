/*
 * Declares the script object for the path "io.settings"; it holds no settings in members of its
 * own and reports error texts by signal.
 */
#pragma once
// io.settings: the scripts' persistent settings.

#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

class JsSettings : public JsBase<JsSettings> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "io.settings";

    JsSettings(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsSettings() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
