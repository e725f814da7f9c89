/*
 * Combines two bodies by a Boolean and puts the result into the first, whose shape is replaced
 * only once a non-null result exists.
 */
#include "impl.h"

#include <nkgeo/kit/solidboolean.h>

namespace nkgeo::kit {

bool solidBooleanOperation(Body& a, Body&& b, BooleanType type)
{
    // Takes b's content before the operation starts, so b is given up even when false comes back.
    const Body other = std::move(b);
    return detail::guarded("solid Boolean operation", false, [&] {
        const TopoDS_Shape result = detail::booleanShape(a, other, type);
        if (result.IsNull()) {
            return false;
        }
        a.impl().shape = result;
        return true;
    });
}

bool solidBooleanKeepingFaces(Body& a, Body&& b, BooleanType type)
{
    const Body other = std::move(b);
    return detail::guarded("solid Boolean operation keeping faces", false, [&] {
        const TopoDS_Shape result = detail::booleanShape(a, other, type, /*mergeFaces*/ false);
        if (result.IsNull()) {
            return false;
        }
        a.impl().shape = result;
        return true;
    });
}

} // namespace nkgeo::kit
