#include "jsdocumentcreator.h"

namespace kelo::backend {

JsDocumentCreator::JsDocumentCreator(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsDocumentCreator::~JsDocumentCreator() = default;

} // namespace kelo::backend
