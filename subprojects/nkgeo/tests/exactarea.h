#pragma once
// The area a closed chain of lines and arcs encloses, by the closed formula
// (counter-clockwise positive): the oracle that offsets and Booleans of other
// code are held against.

#include <nkgeo/d2/path.h>

#include <cmath>

namespace nkgeo::testing {

inline double exactArea(const nkgeo::d2::Path& p)
{
    double a = 0;
    for (const nkgeo::d2::Segment& s : p) {
        a += 0.5 * (s.from.x() * s.to.y() - s.to.x() * s.from.y());
        if (s.isArc()) {
            const double t = s.sweepAngle();
            a += 0.5 * s.radius * s.radius * (t - std::sin(t));
        }
    }
    return a;
}

} // namespace nkgeo::testing
