/*
 * Joins each scaled point to the next by a Segment, the modulo closing the last onto the first; an
 * empty ring gives an empty path.
 */
#include <nkgeo/d2/path.h>
#include <nkgeo/nest/polygonfrompoints.h>

namespace nkgeo::d2 {

Polygon polygonFromPoints(const std::vector<Point2d>& ring, double factor)
{
    Path path;
    const std::size_t n = ring.size();
    path.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& a = ring[i];
        const Point2d& b = ring[(i + 1) % n];
        path.push_back(Segment(Point2d(a.x() * factor, a.y() * factor), Point2d(b.x() * factor, b.y() * factor)));
    }
    return Polygon(path);
}

} // namespace nkgeo::d2
