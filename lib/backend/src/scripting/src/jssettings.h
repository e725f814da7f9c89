#pragma once
// io.settings: texts that scripts keep across runs in the program's settings.

#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>

#include <QString>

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

public:
    Q_INVOKABLE QVariant read(const QVariant& key);
    Q_INVOKABLE QVariant write(const QVariant& key, const QVariant& value);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"read", QString>,
        ScriptMethod<"write", QString, QString>>;
    // clang-format on
};

} // namespace kelo::backend
