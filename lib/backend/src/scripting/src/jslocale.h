#pragma once
// locale: the program's locale, and numbers written as a named locale writes them.

#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>

#include <QString>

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

public:
    Q_INVOKABLE QVariant system();
    Q_INVOKABLE QVariant floatToString(const QVariant& value, const QVariant& locale, const QVariant& precision);
    Q_INVOKABLE QVariant decimalPoint(const QVariant& locale);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"system">,
        ScriptMethod<"floatToString", double, QString, int>,
        ScriptMethod<"decimalPoint", QString>>;
    // clang-format on
};

} // namespace kelo::backend
