/*
 * Forwards construction to JsBase; the object has no set-up of its own.
 */
#include "scripting/jshttp.h"

namespace kelo::backend {

JsHttp::JsHttp(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsHttp::~JsHttp() = default;

} // namespace kelo::backend
