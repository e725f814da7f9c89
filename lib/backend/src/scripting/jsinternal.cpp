/*
 * Constructs the object through JsBase alone and defines its destructor out of line.
 */
#include "scripting/jsinternal.h"

namespace kelo::backend {

JsInternal::JsInternal(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsInternal::~JsInternal() = default;

} // namespace kelo::backend
