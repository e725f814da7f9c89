#pragma once
// documentCreator: HTML and PDF report documents.

#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>

#include <nkcommonqt/renderers/documentgenerator.h>
#include <nkcommonqt/renderers/documentitems.h>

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

public:
    Q_INVOKABLE QVariant clear();
    Q_INVOKABLE QVariant addRow(const QVariant& row);
    Q_INVOKABLE QVariant pdf();
    Q_INVOKABLE QVariant renderIntoPdf(const QVariant& rows, const QVariant& format);
    Q_INVOKABLE QVariant renderIntoHtml(const QVariant& rows, const QVariant& format);

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"clear">,
        ScriptMethod<"addRow", nkcommonqt::renderers::DocumentRow>,
        ScriptMethod<"pdf">,
        ScriptMethod<"renderIntoPdf", nkcommonqt::renderers::DocumentRows, nkcommonqt::renderers::DocumentFormat>,
        ScriptMethod<"renderIntoHtml", nkcommonqt::renderers::DocumentRows, nkcommonqt::renderers::DocumentFormat>>;
    // clang-format on

private:
    // The document that addRow, clear and pdf work on; it lives as long as the engine.
    nkcommonqt::renderers::DocumentGenerator m_documentGenerator;
};

} // namespace kelo::backend
