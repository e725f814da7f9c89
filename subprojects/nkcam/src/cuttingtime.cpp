/*
 * Estimates the travel time along a chain of lines and arcs that starts and ends at rest. The
 * contour and segment entry points wrap their input as records for segmentChainTime. That caps the
 * speed at each joint, lowers these speeds in a forward and then a backward sweep, and adds up one
 * traversalTime per segment; each step reads what the one before left in q.
 */
#include <nkcam/cuttingtime.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nkcam {

namespace {

using nkgeo::d2::Segment;

// The direction of travel at p, unnormalised: the smoothness test compares
// squared cosines and does not depend on the lengths.
nkgeo::Vector2d arcDirection(const Segment& s, const nkgeo::Point2d& p)
{
    // r points from the centre to p, and travel is r turned by a quarter: (1, 0) gives (0, 1)
    // counter-clockwise and (0, -1) otherwise. Whatever is not arcCcw counts as clockwise, so
    // callers test isArc first.
    const nkgeo::Vector2d r = p - s.center;
    if (s.type == Segment::Type::arcCcw) {
        return nkgeo::Vector2d { -r.y(), r.x() };
    }
    return nkgeo::Vector2d { r.y(), -r.x() };
}

nkgeo::Vector2d directionAtEnd(const Segment& s)
{
    return s.isArc() ? arcDirection(s, s.to) : s.to - s.from;
}

nkgeo::Vector2d directionAtStart(const Segment& s)
{
    return s.isArc() ? arcDirection(s, s.from) : s.to - s.from;
}

// Speeds at a joint start out unbounded.
constexpr double unbounded = 1e40;
// Directions closer than this cosine meet smoothly (about 0.256 degrees).
constexpr double smoothCosine = 0.99999;
// Arc speed limit factor: v = 0.28 * sqrt(r * a).
constexpr double arcSpeedFactor = 0.28;

} // namespace

double traversalTime(double distance, double entrySpeed, double exitSpeed, double acceleration, double maxSpeed)
{
    const double d = distance;
    const double vin = entrySpeed;
    const double vout = exitSpeed;
    const double a = acceleration;
    const double v = maxSpeed;
    const double sAcc = ((v - vin) / 2 + vin) * (v - vin) / a;
    const double sDec = ((v - vout) / 2 + vout) * (v - vout) / a;
    const double h = sAcc + sDec;
    double g0 = sAcc;
    double g1 = sDec;
    double accelerating = sAcc;
    double braking = sDec;
    // Too short to reach maxSpeed: the excess comes off both ramps equally, and if one turns
    // negative the other takes the whole distance. With d = 10, a = 10, v = 20 and both end speeds
    // 0, each ramp drops from 20 to 5, the peak speed is 10 and the time is 2.
    if (h > d) {
        const double t0 = (h - d) / 2;
        g0 = sAcc - t0;
        g1 = sDec - t0;
        if (g0 < 0) {
            accelerating = 0;
            braking = g0 + g1;
        } else if (g1 < 0) {
            accelerating = g0 + g1;
            braking = 0;
        } else {
            accelerating = g0;
            braking = g1;
        }
    }
    return (std::sqrt(vin * vin + 2 * a * accelerating) - vin + std::sqrt(vout * vout + 2 * a * braking) - vout) / a
        + (d - (g0 + g1)) / v;
}

std::pair<double, double> segmentLimits(const Segment& segment, const AxisLimits& limits)
{
    if (segment.isArc()) {
        const double a = std::min(limits.accelerationX, limits.accelerationY);
        const double v
            = std::min(arcSpeedFactor * std::sqrt(segment.radius * a), std::min(limits.speedX, limits.speedY));
        return { a, v };
    }
    // A line gets each axis limit weighted by its direction, so its length must not be zero. A
    // 3-4-5 line with speedX 100 and speedY 50 gets 60 + 40 = 100.
    const double ux = std::abs(segment.to.x() - segment.from.x()) / segment.length;
    const double uy = std::abs(segment.to.y() - segment.from.y()) / segment.length;
    return { limits.accelerationX * ux + limits.accelerationY * uy, limits.speedX * ux + limits.speedY * uy };
}

double segmentChainTime(std::span<const TraversalRecord> records, const AxisLimits& limits)
{
    const std::size_t n = records.size();
    if (n == 0) {
        return 0.0;
    }
    // q[i] is the speed at the joint before segment i, and q[n] the speed at the end.
    std::vector<double> q(n + 1, unbounded);
    const double corner = std::min(arcSpeedFactor * std::sqrt(std::min(limits.accelerationX, limits.accelerationY)),
        std::min(limits.speedX, limits.speedY));
    for (std::size_t i = 0; i < n; ++i) {
        const TraversalRecord& r = records[i];
        q[i] = i == 0 ? 0.0 : std::min(q[i], r.vMax);
        if (i == n - 1) {
            q[n] = 0.0;
            break;
        }
        q[i + 1] = std::min(q[i + 1], r.vMax);
        const nkgeo::Vector2d t1 = directionAtEnd(*r.segment);
        const nkgeo::Vector2d t2 = directionAtStart(*records[i + 1].segment);
        const double dot = nkgeo::dot(t1, t2);
        if (dot * dot < smoothCosine * smoothCosine * nkgeo::squaredNorm(t1) * nkgeo::squaredNorm(t2)) {
            q[i + 1] = corner;
        }
    }

    // Limits and lengths per segment, gathered once for the three passes that read them.
    struct Bound {
        double acceleration;
        double speed;
        double length;
    };
    std::vector<Bound> bounds(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [acceleration, speed] = segmentLimits(*records[i].segment, limits);
        bounds[i]
            = { std::min(records[i].aMax, acceleration), std::min(speed, records[i].vMax), records[i].segment->length };
    }
    // Caps the end speed by what the segment can reach from q[i]. The formula equals sqrt(q*q +
    // 2*a*length) at q = 0 and stays at or below it otherwise: with a = 10 and length 5, q = 10
    // gives 12.4 rather than 14.1.
    for (std::size_t i = 0; i < n; ++i) {
        const Bound& b = bounds[i];
        q[i + 1] = std::min(
            q[i + 1], std::min(std::sqrt(2 * (b.acceleration * b.length + 2 * q[i] * q[i])) - q[i], b.speed));
    }
    // The same bound from the end backwards, so that each segment can brake to the speed its
    // successor allows.
    for (std::size_t k = n; k-- > 0;) {
        const Bound& b = bounds[k];
        q[k] = std::min(
            q[k], std::min(std::sqrt(2 * (b.acceleration * b.length + 2 * q[k + 1] * q[k + 1])) - q[k + 1], b.speed));
    }
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Bound& b = bounds[i];
        total += traversalTime(b.length, q[i], q[i + 1], b.acceleration, b.speed);
    }
    return total;
}

double computeSegmentsTime(std::span<const Segment> segments, double vMax, double aMax, const AxisLimits& limits)
{
    std::vector<TraversalRecord> records;
    records.reserve(segments.size());
    for (const Segment& s : segments) {
        // The record takes acceleration before speed, the reverse of the parameter order, and a
        // swap would compile unnoticed.
        records.push_back({ &s, aMax, vMax });
    }
    return segmentChainTime(records, limits);
}

double computeContourTime(const nkgeo::d2::Polygon& polygon, double vMax, double aMax, const AxisLimits& limits)
{
    return computeSegmentsTime(polygon.segments, vMax, aMax, limits);
}

} // namespace nkcam
