#pragma once
// Building blocks for loose geometry: ordering the candidates that leave a
// junction, ray crossings and nearest runs of samples. Welding near end points
// is weldedPoints (pointclusters.h).

#include <nkgeo/d1/interval.h>
#include <nkgeo/d2/path.h>

#include <vector>

namespace nkgeo::d2 {

// X runs on the left of Y; both leave the same point in the same direction.
bool isLeftOf(const Segment& x, const Segment& y);

// Orders the segments (or chains) at the junction `reference.from`: straight on
// along the reference first, then turning clockwise. `len` > 0 is both the
// junction distance and the bound below which directions count as the same;
// len <= 0 orders nothing (always false).
class JunctionOrder {
public:
    JunctionOrder(Segment reference, double len)
        : m_reference(std::move(reference))
        , m_len(len)
    {
    }
    bool operator()(const Segment& a, const Segment& b) const;
    bool operator()(const Path& p, const Path& q) const;

private:
    Segment m_reference;
    double m_len;
};

// s counts as one crossing of the ray from p towards +x; the band is |y - p.y| < t.
bool crossesRightwardRay(const Point2d& p, const Segment& s, double t);

// The runs of ring points nearest to q (within 1e-4 on squared distances), merged cyclically.
d1::IntervalVector nearestRuns(const Point2d& q, const std::vector<Point2d>& ring);
// The first of the nearest points; 0 for no points.
std::size_t nearestPointIndex(const Point2d& q, const std::vector<Point2d>& points);

} // namespace nkgeo::d2
