#include "nkgeo/d2/polygontransform.h"

#include "nkgeo/d2/pathtransform.h"

namespace nkgeo::d2 {

Polygon transform(const Polygon& polygon, const CoordinateSystem2d& cs)
{
    return Polygon(transform(polygon.segments, cs));
}

} // namespace nkgeo::d2
