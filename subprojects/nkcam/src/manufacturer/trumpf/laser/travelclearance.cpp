/*
 * Decides whether a route stays far enough from a polygon by sorting the route into stretches that
 * are clear of it, near it or over it. keepsClearance first accepts routes whose box is out of
 * reach, then lets Measure::classify halve each segment until every stretch is settled, and last
 * judges the stretches in route order. The near stretches at the two ends are searched again by
 * dipsBelow, against the distance of the route's own end. The helpers before Measure supply the
 * distances both searches rest on.
 */
#include "travelclearance.h"

#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/vector.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser::detail {

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Segment;

double pointLineDistance(const Point2d& p, const Point2d& a, const Point2d& b)
{
    const nkgeo::Vector2d d = b - a;
    const double q = nkgeo::dot(d, d);
    // Clamping t to 0..1 gives the nearer end when the foot of the perpendicular falls outside the
    // segment; a segment of no length has q = 0 and is measured as the point a.
    const double t = q > 0.0 ? std::clamp(nkgeo::dot(p - a, d) / q, 0.0, 1.0) : 0.0;
    return std::sqrt(nkgeo::squaredDistance(p, a + d * t));
}

// The start angle and signed sweep of an arc.
struct ArcAngles {
    double start = 0.0;
    double sweep = 0.0;
};

ArcAngles anglesOf(const Segment& arc)
{
    return { std::atan2(arc.from.y() - arc.center.y(), arc.from.x() - arc.center.x()), arc.sweepAngle() };
}

double pointArcDistance(const Point2d& p, const Segment& arc)
{
    const ArcAngles a = anglesOf(arc);
    const double turn = 2.0 * std::acos(-1.0);
    double along = std::atan2(p.y() - arc.center.y(), p.x() - arc.center.x()) - a.start;
    if (a.sweep < 0.0) {
        along = -along;
    }
    // fmod keeps the sign of its argument, so a full turn is added to bring the angle into 0 up to
    // one turn. With a start of 0 and a sweep of -90 degrees, a point at -60 becomes 60 and lies
    // within the sweep; one at 60 becomes -60, then 300, and is measured to the nearer end.
    along = std::fmod(std::fmod(along, turn) + turn, turn);
    if (along <= std::abs(a.sweep)) {
        return std::abs(std::sqrt(nkgeo::squaredDistance(p, arc.center)) - arc.radius);
    }
    return std::sqrt(std::min(nkgeo::squaredDistance(p, arc.from), nkgeo::squaredDistance(p, arc.to)));
}

double pointSegmentDistance(const Point2d& p, const Segment& s)
{
    return s.isArc() ? pointArcDistance(p, s) : pointLineDistance(p, s.from, s.to);
}

double orientation(const Point2d& o, const Point2d& a, const Point2d& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Exact for two straight segments: 0 where they cross, else the least distance of an end to the other.
double lineLineDistance(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d)
{
    const double d1 = orientation(c, d, a);
    const double d2 = orientation(c, d, b);
    const double d3 = orientation(a, b, c);
    const double d4 = orientation(a, b, d);
    // Strict signs leave touching segments out of the crossing test; the end distances below give
    // 0 for them as well.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return 0.0;
    }
    return std::min({ pointLineDistance(a, c, d), pointLineDistance(b, c, d), pointLineDistance(c, a, b),
        pointLineDistance(d, a, b) });
}

Point2d pointAlong(const Segment& s, double along)
{
    if (s.isArc()) {
        const ArcAngles a = anglesOf(s);
        const double angle = a.start + a.sweep * (s.length > 0.0 ? along / s.length : 0.0);
        return s.center + nkgeo::Vector2d { std::cos(angle), std::sin(angle) } * s.radius;
    }
    const double t = s.length > 0.0 ? along / s.length : 0.0;
    return s.from + (s.to - s.from) * t;
}

enum class Nearness { clear, near, over };

// A place on the route: its segment and the length along it.
struct Place {
    std::size_t segment = 0;
    double along = 0.0;
};

struct Stretch {
    Nearness kind;
    Place from;
    Place to;
};

// Stretches of the route are halved until their least possible distance to
// the piece (the middle's distance less half the length, exact for two
// straight segments) settles the question, down to a millionth of a millimetre.
class Measure {
public:
    Measure(const nkgeo::d2::Path& route, const nkgeo::d2::Polygon& piece)
        : m_route(route)
        , m_piece(piece)
    {
    }

    double distance(const Point2d& p) const
    {
        double d = std::numeric_limits<double>::infinity();
        for (const Segment& edge : m_piece.segments) {
            d = std::min(d, pointSegmentDistance(p, edge));
        }
        return d;
    }

    // No point of the stretch is farther from its middle than half its length, so a middle 5 from
    // an arc and a length of 4 leave at least 3.
    double leastPossible(std::size_t k, double from, double to) const
    {
        const Segment& s = m_route[k];
        const double half = 0.5 * (to - from);
        const Point2d middle = pointAlong(s, from + half);
        double bound = std::numeric_limits<double>::infinity();
        for (const Segment& edge : m_piece.segments) {
            bound = std::min(bound,
                s.isArc() || edge.isArc()
                    ? pointSegmentDistance(middle, edge) - half
                    : lineLineDistance(pointAlong(s, from), pointAlong(s, to), edge.from, edge.to));
        }
        return bound;
    }

    void classify(std::size_t k, double from, double to, double clearance, std::vector<Stretch>& out) const
    {
        const double half = 0.5 * (to - from);
        const auto push = [&](Nearness kind) {
            // Neighbouring stretches of one kind are merged, also across segments; this relies on
            // the halves being visited in route order.
            if (!out.empty() && out.back().kind == kind) {
                out.back().to = { k, to };
            } else {
                out.push_back({ kind, { k, from }, { k, to } });
            }
        };
        if (leastPossible(k, from, to) >= clearance) {
            push(Nearness::clear);
            return;
        }
        const Point2d middle = pointAlong(m_route[k], from + half);
        const double d = distance(middle);
        // Off the outline all along, the stretch lies on one side of it.
        const bool oneSide = d - half > 1e-3;
        // Settled when too short to halve further, or when the whole stretch is off the outline
        // and within the clearance. With a clearance of 1, a middle at 0.5 and a half length of
        // 0.2, all its distances lie between 0.3 and 0.7, and the middle's side holds for all of
        // it.
        if (half < 1e-6 || (oneSide && d + half < clearance)) {
            const bool over = d > 1e-3 && nkgeo::d2::isInside(middle, m_piece, 1e-6);
            push(d >= clearance ? Nearness::clear : over ? Nearness::over : Nearness::near);
            return;
        }
        classify(k, from, from + half, clearance, out);
        classify(k, from + half, to, clearance, out);
    }

    // Some point between the places lies nearer the piece than `limit`.
    bool dipsBelow(Place from, Place to, double limit) const
    {
        for (std::size_t k = from.segment; k <= to.segment && k < m_route.size(); ++k) {
            const double a = k == from.segment ? from.along : 0.0;
            const double b = k == to.segment ? to.along : m_route[k].length;
            if (b > a && dipsBelow(k, a, b, limit)) {
                return true;
            }
        }
        return false;
    }

private:
    // A middle below the limit proves a dip, a least possible distance at or above it rules one
    // out, and anything between is halved until half the length is below 1e-6, where the answer is
    // no.
    bool dipsBelow(std::size_t k, double from, double to, double limit) const
    {
        if (leastPossible(k, from, to) >= limit) {
            return false;
        }
        const double half = 0.5 * (to - from);
        if (distance(pointAlong(m_route[k], from + half)) < limit) {
            return true;
        }
        return half >= 1e-6 && (dipsBelow(k, from, from + half, limit) || dipsBelow(k, from + half, to, limit));
    }

    const nkgeo::d2::Path& m_route;
    const nkgeo::d2::Polygon& m_piece;
};

} // namespace

bool keepsClearance(const nkgeo::d2::Path& route, const nkgeo::d2::Polygon& piece, double clearance)
{
    if (route.empty() || piece.segments.empty()) {
        return true;
    }
    nkgeo::Box2d reach;
    for (const Segment& s : route) {
        reach = nkgeo::united(reach, s.boundingBox());
    }
    const nkgeo::Box2d& box = piece.boundingBox();
    if (box.lower.x() > reach.upper.x() + clearance || box.upper.x() < reach.lower.x() - clearance
        || box.lower.y() > reach.upper.y() + clearance || box.upper.y() < reach.lower.y() - clearance) {
        return true;
    }
    const Measure measure(route, piece);
    std::vector<Stretch> stretches;
    for (std::size_t k = 0; k < route.size(); ++k) {
        if (route[k].length > 0.0) {
            measure.classify(k, 0.0, route[k].length, clearance, stretches);
        }
    }
    const auto is = [](Nearness kind) { return [kind](const Stretch& s) { return s.kind == kind; }; };
    if (std::any_of(stretches.begin(), stretches.end(), is(Nearness::over))) {
        return false;
    }
    // Leaving the start or arriving at the end, the route comes no nearer than that end itself.
    const double fromStart = measure.distance(route.front().from) - 1e-6;
    // The slack of 1e-6 keeps the end point itself, and rounding in its distance, from counting as
    // a dip.
    const double fromEnd = measure.distance(route.back().to) - 1e-6;
    const Place start { 0, 0.0 };
    const Place end { route.size() - 1, route.back().length };
    const auto first = std::find_if(stretches.begin(), stretches.end(), is(Nearness::clear));
    // Without a clear stretch the route is leaving and arriving at once, so the nearer of its two
    // ends sets the limit for all of it.
    if (first == stretches.end()) {
        return !measure.dipsBelow(start, end, std::min(fromStart, fromEnd));
    }
    // base() points one past the element the reverse search found, so one step back gives that
    // element.
    const auto last = std::find_if(stretches.rbegin(), stretches.rend(), is(Nearness::clear)).base() - 1;
    if (std::any_of(first, last, is(Nearness::near))) {
        return false;
    }
    // With a clearance of 1 and a start 0.4 from the piece, the route may run at 0.4 until it
    // first reaches 1, but not dip to 0.3.
    return !(first != stretches.begin() && measure.dipsBelow(start, first->from, fromStart))
        && !(last + 1 != stretches.end() && measure.dipsBelow(last->to, end, fromEnd));
}

} // namespace nkcam::manufacturer::trumpf::laser::detail
