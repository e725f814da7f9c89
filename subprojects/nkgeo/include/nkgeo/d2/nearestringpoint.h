#pragma once
// The point of an integer ring nearest to a given point. The ring is any list
// of points with integer members x and y, closed implicitly (the last point
// joins the first).

#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace nkgeo::d2 {

// Exact to the double the projection gives: callers that need an integer
// point round the result themselves. The first vertex wins ties, then the
// earliest edge. The ring must not be empty.
template <class IntegerPoint> Point2d nearestRingPoint(const std::vector<IntegerPoint>& ring, const Point2d& p)
{
    const auto at = [&](std::size_t i) { return Point2d { double(ring[i].x), double(ring[i].y) }; };
    Point2d best = at(0);
    double bestD2 = squaredDistance(best, p);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point2d a = at(i);
        const Point2d b = at((i + 1) % ring.size());
        const Vector2d ab = b - a;
        const double l2 = ab.x() * ab.x() + ab.y() * ab.y();
        double t = 0.0;
        if (l2 > 0.0) {
            const Vector2d ap = p - a;
            t = std::clamp((ap.x() * ab.x() + ap.y() * ab.y()) / l2, 0.0, 1.0);
        }
        const Point2d q = a + ab * t;
        const double d2 = squaredDistance(q, p);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = q;
        }
    }
    return best;
}

} // namespace nkgeo::d2
