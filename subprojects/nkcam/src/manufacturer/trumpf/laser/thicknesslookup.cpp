/*
 * Forwards to detail::thicknessKey unchanged, so its rounding and its exception reach the caller
 * too.
 */
#include "thicknesskey.h"

#include <nkcam/manufacturer/trumpf/laser/thicknesslookup.h>

namespace nkcam::manufacturer::trumpf::laser {

std::int32_t thicknessTableKey(double thickness)
{
    return detail::thicknessKey(thickness);
}

} // namespace nkcam::manufacturer::trumpf::laser
