/*
 * Leaves all construction work to JsBase and defines the destructor out of line.
 */
#include "scripting/jslocale.h"

namespace kelo::backend {

JsLocale::JsLocale(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsLocale::~JsLocale() = default;

} // namespace kelo::backend
