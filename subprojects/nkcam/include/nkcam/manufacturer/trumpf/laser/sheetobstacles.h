#pragma once
// Pieces already cut free, kept as convex outlines the head travels around,
// and the integer geometry the travel planning tests them with.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace nkgeo::d2 {
class Polygon;
}

namespace nkcam::manufacturer::trumpf::laser {

struct IntegerPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const IntegerPoint&, const IntegerPoint&) = default;
};

struct IntegerPointHash {
    std::size_t operator()(const IntegerPoint& p) const noexcept
    {
        return std::hash<std::uint64_t> {}(
            (std::uint64_t { static_cast<std::uint32_t>(p.x) } << 32) | static_cast<std::uint32_t>(p.y));
    }
};

using IntegerRing = std::vector<IntegerPoint>;

struct Obstacle {
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    // Convex, closed implicitly.
    IntegerRing ring;
    // Grown 3 mm more than `ring`: the travel nodes lie on it.
    IntegerRing nodeRing;
    std::uint32_t polygon = 0;
};

// Point in ring; `boundaryCounts` decides for points on an edge.
bool ringContains(const IntegerRing& ring, const IntegerPoint& p, bool boundaryCounts);

// The point lies strictly inside the obstacle's ring.
bool isInsideObstacle(const Obstacle& obstacle, const IntegerPoint& p);

// The segment p-q crosses or touches an edge of the obstacle or starts strictly inside it.
bool segmentHitsObstacle(const IntegerPoint& p, const IntegerPoint& q, const Obstacle& obstacle);

// One polygon: its hull; more: the hull of all their vertices; none: empty.
IntegerRing convexHullOfPolygons(const std::vector<IntegerRing>& polygons);

// The rings of the polygon set of `ring` grown outward by `distance` with square corners.
std::vector<IntegerRing> grownRings(const IntegerRing& ring, std::int32_t distance);

// Halves away from zero, clamped into 32 bits; not a number gives 0.
std::int32_t roundedCoordinate(double v);

// The outline's polyline at whole millimetres, without repeated points.
IntegerRing integerOutline(const nkgeo::d2::Polygon& polygon);

// The obstacle of a piece of the given outline: the convex hulls of the
// outline grown by `margin` and by `nodeMargin`; none when growing leaves
// nothing.
std::optional<Obstacle> grownObstacle(
    const IntegerRing& outline, std::int32_t margin, std::int32_t nodeMargin, std::uint32_t polygon);

// Travel nodes round obstacles: one flag per node, false once the node lies
// in a later obstacle, and every point ever made a node.
struct TravelNodes {
    std::vector<IntegerPoint>& points;
    std::vector<bool>& active;
    std::unordered_set<IntegerPoint, IntegerPointHash>& index;
};

// Appends the obstacle to the list: the nodes it covers are switched off, and
// the corners of its node ring become nodes unless they lie off the sheet
// (0 <= x < limitX, 0 <= y < limitY), were nodes before or lie in an earlier
// obstacle.
void appendObstacle(
    Obstacle obstacle, std::vector<Obstacle>& obstacles, TravelNodes nodes, std::int64_t limitX, std::int64_t limitY);

} // namespace nkcam::manufacturer::trumpf::laser
