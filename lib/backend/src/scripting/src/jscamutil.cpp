#include "jscamutil.h"

namespace kelo::backend {

JsCamUtil::JsCamUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsCamUtil::~JsCamUtil() = default;

} // namespace kelo::backend
