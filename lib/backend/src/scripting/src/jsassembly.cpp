#include "jsassembly.h"

namespace kelo::backend {

JsAssembly::JsAssembly(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsAssembly::~JsAssembly() = default;

} // namespace kelo::backend
