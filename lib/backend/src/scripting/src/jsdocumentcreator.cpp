#include "jsdocumentcreator.h"

#include "documentarguments.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <utility>

namespace kelo::backend {

using namespace nkcommonqt::renderers;

JsDocumentCreator::JsDocumentCreator(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsDocumentCreator::~JsDocumentCreator() = default;

QVariant JsDocumentCreator::clear()
{
    return invoke("clear", [&] {
        m_documentGenerator.clear();
        return QVariant();
    });
}

QVariant JsDocumentCreator::addRow(const QVariant& row)
{
    return invoke("addRow", [&] {
        m_documentGenerator.addRow(readScriptArgument<JsDocumentCreator, "addRow", 0>(referencer(), row));
        return QVariant();
    });
}

QVariant JsDocumentCreator::pdf()
{
    return invoke("pdf", [&] { return detail::toQVariant(m_documentGenerator.pdf()); });
}

QVariant JsDocumentCreator::renderIntoPdf(const QVariant& rows, const QVariant& format)
{
    return invoke("renderIntoPdf", [&] {
        const auto f = readScriptArgument<JsDocumentCreator, "renderIntoPdf", 1>(referencer(), format);
        const auto r = readScriptArgument<JsDocumentCreator, "renderIntoPdf", 0>(referencer(), rows);
        return detail::toQVariant(DocumentGenerator::renderIntoPdf(r, f));
    });
}

QVariant JsDocumentCreator::renderIntoHtml(const QVariant& rows, const QVariant& format)
{
    return invoke("renderIntoHtml", [&] {
        const auto f = readScriptArgument<JsDocumentCreator, "renderIntoHtml", 1>(referencer(), format);
        const auto r = readScriptArgument<JsDocumentCreator, "renderIntoHtml", 0>(referencer(), rows);
        return detail::toQVariant(DocumentGenerator::renderIntoHtml(r, f));
    });
}

} // namespace kelo::backend
