#pragma once
// classifier: the kind of an input file's content.

#include <kelo/scripting/jsbase.h>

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
};

} // namespace kelo::backend
