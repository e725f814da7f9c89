#include "jsbrep.h"

namespace kelo::backend {

JsBrep::JsBrep(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsBrep::~JsBrep() = default;

} // namespace kelo::backend
