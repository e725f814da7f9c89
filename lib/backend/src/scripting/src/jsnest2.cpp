#include "jsnest2.h"

namespace kelo::backend {

JsNest2::JsNest2(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsNest2::~JsNest2() = default;

} // namespace kelo::backend
