#pragma once
// classifier: the kind of an input file's content.

#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>

#include <QByteArray>

#include <string_view>

namespace kelo::backend {

class JsClassifier : public JsBase<JsClassifier> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "classifier";

    JsClassifier(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsClassifier() override;

signals:
    void throwErrorSignal(const QString& message);

public:
    // The kind of input the bytes hold: "documentGraph", "layered", "assembly" or "undefined".
    Q_INVOKABLE QVariant classify(const QVariant& data);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"classify", QByteArray>>;
    // clang-format on
};

} // namespace kelo::backend
