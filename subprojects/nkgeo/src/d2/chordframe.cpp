/*
 * Builds a coordinate system with its origin at start, its matrix holding the unit chord direction
 * and the left perpendicular to it.
 */
#include <nkgeo/d2/chordframe.h>

#include <cmath>

namespace nkgeo::d2 {

CoordinateSystem2d chordCoordinateSystem(const Point2d& start, const Point2d& end)
{
    const double dx = end.x() - start.x();
    const double dy = end.y() - start.y();
    // The points must differ, or this divides by zero.
    const double scale = 1.0 / std::sqrt(dx * dx + dy * dy);
    const double xx = dx * scale;
    const double xy = dy * scale;
    CoordinateSystem2d frame;
    frame.origin = Vector2d(start.x(), start.y());
    frame.rotationMatrix = Matrix<double, 2, 2>(xx, xy, -xy, xx);
    return frame;
}

} // namespace nkgeo::d2
