#include "jsnest3.h"

namespace kelo::backend {

JsNest3::JsNest3(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsNest3::~JsNest3() = default;

} // namespace kelo::backend
