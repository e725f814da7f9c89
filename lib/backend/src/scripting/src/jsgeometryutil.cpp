#include "jsgeometryutil.h"

namespace kelo::backend {

JsGeometryUtil::JsGeometryUtil(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsGeometryUtil::~JsGeometryUtil() = default;

} // namespace kelo::backend
