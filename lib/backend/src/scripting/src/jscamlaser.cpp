#include "jscamlaser.h"

namespace kelo::backend {

JsCamLaser::JsCamLaser(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
{
}

JsCamLaser::~JsCamLaser() = default;

} // namespace kelo::backend
