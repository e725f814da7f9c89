#include "jsclassifier.h"

namespace kelo::backend {

JsClassifier::JsClassifier(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsClassifier::~JsClassifier() = default;

} // namespace kelo::backend
