/*
 * Maps a polygon by building a new one from its transformed path.
 */
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygontransform.h>

namespace nkgeo::d2 {

Polygon transform(const Polygon& polygon, const CoordinateSystem2d& cs)
{
    return Polygon(transform(polygon.segments, cs));
}

} // namespace nkgeo::d2
