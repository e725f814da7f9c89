#pragma once
// documentCreator: HTML and PDF report documents.

#include <kelo/scripting/jsbase.h>

#include <string_view>

namespace kelo::backend {

class JsDocumentCreator : public JsBase<JsDocumentCreator> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "documentCreator";

    JsDocumentCreator(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsDocumentCreator() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
