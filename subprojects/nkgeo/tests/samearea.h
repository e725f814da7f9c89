/*
 * Each area is flattened into its boundary segments, a face count and a sorted list of signed loop
 * measures, and the two results are then compared from cheap checks to costly ones. Emptiness is
 * settled first, then the summed measures, the counts, the loops pair by pair, and last the
 * sampled distance between boundaries. The first difference found ends the comparison, so the
 * returned text names one reason and not all of them.
 */
#pragma once
// Whether two areas are the same region: emptiness, the loops' measure, faces, loops per
// face, each loop's turning, and every boundary within a distance of the
// other's. Used to hold one way of cutting an area against another.

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areapolygons.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace nkgeo::testing {

// The distance from q to the line or arc.
inline double distanceTo(const Point2d& q, const d2::Segment& s)
{
    if (!s.isArc()) {
        const Vector2d d = s.to - s.from;
        const double l2 = dot(d, d);
        // A segment of no length would divide by zero; t = 0 then measures to its start point.
        const double t = l2 > 0.0 ? std::clamp(dot(q - s.from, d) / l2, 0.0, 1.0) : 0.0;
        return distance(q, s.from + d * t);
    }
    const double onCircle = std::abs(distance(q, s.center) - s.radius);
    // Ends that coincide mean a full circle, so every direction from the centre lies on it and the
    // sweep needs no test.
    if (squaredDistance(s.from, s.to) < coincidenceSquaredDistance) {
        return onCircle;
    }
    const double sweep = s.sweepAngle();
    // Measures how far q lies past the start in the arc's own direction, brought into 0 to 2 pi
    // below. For a counterclockwise quarter from angle 0, a q at -90 degrees becomes 270, beyond
    // the sweep of 90, so the nearer end counts.
    double turn = (angle(q - s.center) - angle(s.from - s.center)) * (sweep > 0.0 ? 1.0 : -1.0);
    turn = std::fmod(turn, 2.0 * std::numbers::pi);
    if (turn < 0.0) {
        turn += 2.0 * std::numbers::pi;
    }
    if (turn <= std::abs(sweep)) {
        return onCircle;
    }
    return std::min(distance(q, s.from), distance(q, s.to));
}

struct Boundary {
    std::vector<d2::Segment> segments;
    std::vector<double> loopMeasures;
    std::size_t faces = 0;
};

inline Boundary boundaryOf(const d2::Area& area)
{
    Boundary b;
    for (const auto& face : d2::innerOuterPolygons(area, 1e-6, 1e-6, 1e-6)) {
        ++b.faces;
        b.loopMeasures.push_back(face.outerPolygon.signedArea());
        b.segments.insert(b.segments.end(), face.outerPolygon.segments.begin(), face.outerPolygon.segments.end());
        for (const auto& hole : face.innerPolygons) {
            b.loopMeasures.push_back(hole.signedArea());
            b.segments.insert(b.segments.end(), hole.segments.begin(), hole.segments.end());
        }
    }
    // Sorting drops the order in which faces and holes came, so equal indices can be compared
    // between two areas.
    std::sort(b.loopMeasures.begin(), b.loopMeasures.end());
    return b;
}

// The farthest any sample of a's boundary lies from b's.
inline double farthestFrom(const Boundary& a, const Boundary& b)
{
    double worst = 0.0;
    for (const auto& s : a.segments) {
        const std::size_t n = std::clamp<std::size_t>(static_cast<std::size_t>(s.length / 0.5), 8, 64);
        for (const auto& q : s.samplePoints(n)) {
            // Stays infinite when b has no segments, so a boundary set against nothing never
            // passes as close.
            double best = std::numeric_limits<double>::infinity();
            for (const auto& t : b.segments) {
                best = std::min(best, distanceTo(q, t));
            }
            worst = std::max(worst, best);
        }
    }
    return worst;
}

// Empty when the areas match within `tol` (the measure within tol times the
// larger perimeter), else what differs.
inline std::string areaDifference(const d2::Area& a, const d2::Area& b, double tol)
{
    std::ostringstream out;
    if (a.isEmptyOperand() != b.isEmptyOperand()) {
        out << "one is empty (" << a.isEmptyOperand() << ", " << b.isEmptyOperand() << ")";
        return out.str();
    }
    if (a.isEmptyOperand()) {
        return {};
    }
    const Boundary ba = boundaryOf(a);
    const Boundary bb = boundaryOf(b);
    double perimeter = 0.0;
    for (const auto& s : ba.segments) {
        perimeter += s.length;
    }
    double ma = 0.0, mb = 0.0;
    for (const double m : ba.loopMeasures) {
        // Absolute values let every loop add to the sum: loops of 16 and -1 give 17, not 15.
        ma += std::abs(m);
    }
    for (const double m : bb.loopMeasures) {
        mb += std::abs(m);
    }
    if (std::abs(ma - mb) > tol * std::max(perimeter, 1.0)) {
        out << "measures " << ma << " and " << mb;
    } else if (ba.faces != bb.faces || ba.loopMeasures.size() != bb.loopMeasures.size()) {
        out << ba.faces << " faces of " << ba.loopMeasures.size() << " loops against " << bb.faces << " of "
            << bb.loopMeasures.size();
    } else {
        for (std::size_t i = 0; i < ba.loopMeasures.size(); ++i) {
            const double x = ba.loopMeasures[i], y = bb.loopMeasures[i];
            // Opposite turning fails even where the two values are within the tolerance.
            if ((x < 0.0) != (y < 0.0) || std::abs(x - y) > tol * std::max(perimeter, 1.0)) {
                out << "loop measures " << x << " and " << y;
                return out.str();
            }
        }
        // One direction is not enough: if a's boundary were only a part of b's, the distance from
        // a to b would be 0.
        const double d = std::max(farthestFrom(ba, bb), farthestFrom(bb, ba));
        if (d > tol) {
            out << "boundaries " << d << " apart";
        }
    }
    return out.str();
}

} // namespace nkgeo::testing
