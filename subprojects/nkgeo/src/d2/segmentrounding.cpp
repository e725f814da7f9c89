/*
 * Compares two segments whose type and end points must match exactly, while radius, length and
 * centre may differ by rounding.
 */
#include <nkgeo/d2/segmentrounding.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

bool equalButForRounding(const Segment& a, const Segment& b)
{
    if (a.type != b.type || a.from != b.from || a.to != b.to) {
        return false;
    }
    // An infinite value would make the tolerance infinite and let the comparisons below pass.
    for (const double v : { a.radius, b.radius, a.length, b.length, a.center.x(), a.center.y(), b.center.x(),
             b.center.y(), a.from.x(), a.from.y(), a.to.x(), a.to.y() }) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    double size
        = 1.0 + std::max(std::abs(a.radius), std::abs(b.radius)) + std::max(std::abs(a.length), std::abs(b.length));
    for (const Point2d* p : { &a.from, &a.to, &a.center, &b.center }) {
        size = std::max({ size, std::abs(p->x()), std::abs(p->y()) });
    }
    // Relative to the largest magnitude, at least 1e-9: coordinates near 5000 with small radii and
    // lengths allow 5e-6.
    const double tolerance = 1e-9 * size;
    return std::abs(a.radius - b.radius) <= tolerance && std::abs(a.length - b.length) <= tolerance
        && distance(a.center, b.center) <= tolerance;
}

} // namespace nkgeo::d2
