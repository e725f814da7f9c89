#pragma once
// The edge of every 2D contour: a straight line or a circular arc. Radius and
// length are computed once by the constructors, which also settle an arc's centre.

#include <nkgeo/box.h>
#include <nkgeo/point.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace nkgeo::d2 {

class Segment {
public:
    enum class Type : std::int32_t { undefined = 0, line = 1, arcCcw = 2, arcCw = 3 };

    Point2d from;
    Point2d to;
    Point2d center;
    double radius = -1.0;
    double length = -1.0;
    Type type = Type::undefined;

    Segment() = default;
    // A line.
    Segment(const Point2d& from, const Point2d& to);
    // An arc; `center` is approximate and repaired so that both ends lie on the
    // circle, except for a full circle (ends coincide), whose centre is kept.
    Segment(const Point2d& from, const Point2d& to, const Point2d& center, Type type);

    bool isLine() const { return type == Type::line; }
    bool isArc() const { return type == Type::arcCcw || type == Type::arcCw; }

    // Signed sweep in radians: (0, 2pi] counter-clockwise, [-2pi, 0) clockwise.
    double sweepAngle() const;
    Box2d boundingBox() const;
    // n >= 2 points from `from` to `to`, both included and copied exactly.
    std::vector<Point2d> samplePoints(std::size_t n) const;
    // Points about 0.1 apart from `from` on, `to` excluded.
    std::vector<Point2d> discretize() const;
    // The number of points samplePoints gets from discretize (clamped, never below 2).
    std::size_t discretizeCount() const;
    // Unit tangent at the start; non-finite for a degenerate segment.
    Vector2d startDirection() const;
    // Unit tangent at the end.
    Vector2d endDirection() const;

    template <class Archive> void serialize(Archive& ar, std::uint32_t version);

    friend bool operator==(const Segment&, const Segment&) = default;
};

// The most points one segment or one contour is sampled into; a request above it is an error.
inline constexpr std::size_t maxSampleCount = std::size_t { 1 } << 22;

// The two meeting points of the circles (c1, r1) and (c2, r2), the first on the
// left of the direction from c1 to c2. Circles that do not meet give the point
// on the centre line twice. Equal centres are outside the contract.
std::pair<Point2d, Point2d> circleIntersections(const Point2d& c1, double r1, const Point2d& c2, double r2);

// Whether the arc runs into greater y right after its start point.
bool leavesStartUpward(const Segment& arc, double tol);
// Whether the arc comes from greater y right before its end point.
bool arrivesAtEndFromAbove(const Segment& arc, double tol);

} // namespace nkgeo::d2
