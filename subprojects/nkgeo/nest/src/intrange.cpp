/*
 * Clips rings to the square Boost.Polygon can work in, cutting in doubles against one border after
 * another and rounding to the grid only at the end. Integer rings already in range skip all of
 * this.
 */
#include "intrange.h"

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

// A ring wholly outside comes back empty. Rounding may leave repeated vertices, which are not
// removed here.
IntRing clippedToIntRange(std::vector<std::array<double, 2>> pts)
{
    constexpr double lo = -double(kIntRangeLimit), hi = double(kIntRangeLimit);
    for (int axis = 0; axis < 2; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const double limit = side == 0 ? lo : hi;
            const auto inside
                = [&](const std::array<double, 2>& p) { return side == 0 ? p[axis] >= limit : p[axis] <= limit; };
            std::vector<std::array<double, 2>> out;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const auto& a = pts[i];
                const auto& b = pts[(i + 1) % pts.size()];
                if (inside(a)) {
                    out.push_back(a);
                }
                if (inside(a) != inside(b)) {
                    // The ends lie on different sides of the limit, so the divisor is not zero.
                    // From x = hi - 2 to hi + 2, t is 0.5.
                    const double t = (limit - a[axis]) / (b[axis] - a[axis]);
                    std::array<double, 2> c { a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]) };
                    // Set exactly, because the interpolated value could miss the border by a
                    // rounding error.
                    c[axis] = limit;
                    out.push_back(c);
                }
            }
            pts = std::move(out);
        }
    }
    IntRing ring;
    for (const auto& p : pts) {
        ring.push_back({ static_cast<std::int32_t>(std::llround(std::clamp(p[0], lo, hi))),
            static_cast<std::int32_t>(std::llround(std::clamp(p[1], lo, hi))) });
    }
    return ring;
}

// Both limits are included, and an empty ring counts as within.
bool withinIntRange(const IntRing& ring)
{
    return std::all_of(ring.begin(), ring.end(), [](const IntPoint& p) {
        return p.x >= -kIntRangeLimit && p.x <= kIntRangeLimit && p.y >= -kIntRangeLimit && p.y <= kIntRangeLimit;
    });
}

IntRing clippedToIntRange(const IntRing& ring)
{
    if (withinIntRange(ring)) {
        return ring;
    }
    std::vector<std::array<double, 2>> pts;
    pts.reserve(ring.size());
    for (const IntPoint& p : ring) {
        pts.push_back({ double(p.x), double(p.y) });
    }
    return clippedToIntRange(std::move(pts));
}

} // namespace nkgeo::d2
