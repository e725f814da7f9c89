#pragma once
// locale: texts of numbers in a locale.

#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

class JsLocale : public JsBase<JsLocale> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "locale";

    JsLocale(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsLocale() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
