#pragma once
// A k-d tree over finite plane points: the nearest neighbours of each point,
// and the nearest point not yet taken, for tours of many points. Balanced by
// count whatever the spread of the points (coincident or far apart), so every
// search descends O(log n) levels.

#include <nkgeo/point.h>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace nkgeo::d2::detail {

class PointTree {
public:
    // `points` must be finite and outlive the tree. Polls the run's deadline
    // (nkcore::checkDeadline) while it builds.
    explicit PointTree(std::span<const Point2d> points);

    // The `out.size()` points nearest to point `i` (other than i itself),
    // nearest first and equally near ones by index, into `out`; there must be
    // that many other points.
    void nearest(std::uint32_t i, std::span<std::uint32_t> out) const;
    // The point indices in the order of the tree's leaves: points near in
    // this order are mostly near in the plane.
    const std::vector<std::uint32_t>& leafOrder() const { return m_order; }

    // Takes point `i` out of the searches of nearestLeft.
    void take(std::uint32_t i);
    // The point not yet taken nearest to `p`, the lowest index of equally near
    // ones; the point count when all are taken.
    std::uint32_t nearestLeft(const Point2d& p) const;

private:
    struct Node {
        double lowX = 0.0;
        double lowY = 0.0;
        double highX = 0.0;
        double highY = 0.0;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        // Children; 0 for a leaf (the root is no one's child).
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::uint32_t parent = 0;
        std::uint32_t left = 0;
    };

    std::uint32_t build(std::uint32_t begin, std::uint32_t end, std::uint32_t parent);
    // The squared distance from p to the node's box.
    double boxDistance(const Node& node, const Point2d& p) const;
    // An inner node's children with their box distances, the nearer first.
    std::array<std::pair<double, std::uint32_t>, 2> children(const Node& node, const Point2d& p) const;

    std::span<const Point2d> m_points;
    // Point indices, each leaf's a contiguous run.
    std::vector<std::uint32_t> m_order;
    // The points in that order, which a search through a leaf reads one after the other.
    std::vector<Point2d> m_placed;
    std::vector<Node> m_nodes;
    std::vector<std::uint32_t> m_leafOf;
    std::vector<bool> m_taken;
};

} // namespace nkgeo::d2::detail
