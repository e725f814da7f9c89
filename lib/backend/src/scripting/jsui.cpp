/*
 * Initializes only the JsBase part and defines the destructor out of line.
 */
#include "scripting/jsui.h"

namespace kelo::backend {

JsUi::JsUi(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsUi::~JsUi() = default;

} // namespace kelo::backend
