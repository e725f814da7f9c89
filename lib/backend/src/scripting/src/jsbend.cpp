#include "jsbend.h"

namespace kelo::backend {

JsBend::JsBend(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsBend::~JsBend() = default;

} // namespace kelo::backend
