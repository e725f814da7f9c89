#include "detail/pointtree.h"

#include <nkcore/deadline.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace nkgeo::d2::detail {

namespace {

// Few enough points that scanning them costs less than splitting further.
constexpr std::uint32_t leafSize = 8;
constexpr std::uint32_t pollingSize = 1024;

// A squared distance of 0 between distinct points, or an infinite one, is
// what is left of one that vanished or overflowed: a search takes any of
// such equals rather than the lowest index, which would have it search every
// box as far, and every box may be as far.
bool degenerate(double squaredDistance)
{
    return squaredDistance == 0.0 || squaredDistance == std::numeric_limits<double>::infinity();
}

// The k best (distance, index) pairs seen so far, best first.
class Best {
public:
    explicit Best(std::size_t k)
        : m_k(k)
    {
        m_items.reserve(k + 1);
    }

    bool full() const { return m_items.size() >= m_k; }
    double worst() const { return m_items.back().first; }

    void offer(double distance, std::uint32_t index)
    {
        const std::pair<double, std::uint32_t> item { distance, index };
        if (full() && !(item < m_items.back())) {
            return;
        }
        if (full()) {
            m_items.pop_back();
        }
        m_items.insert(std::upper_bound(m_items.begin(), m_items.end(), item), item);
    }

    void copyTo(std::span<std::uint32_t> out) const
    {
        for (std::size_t k = 0; k < m_items.size() && k < out.size(); ++k) {
            out[k] = m_items[k].second;
        }
    }

private:
    std::size_t m_k;
    std::vector<std::pair<double, std::uint32_t>> m_items;
};

} // namespace

PointTree::PointTree(std::span<const Point2d> points)
    : m_points(points)
    , m_order(points.size())
    , m_leafOf(points.size(), 0)
    , m_taken(points.size(), false)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        m_order[i] = static_cast<std::uint32_t>(i);
    }
    m_nodes.reserve(2 * (points.size() / leafSize + 1));
    build(0, static_cast<std::uint32_t>(points.size()), 0);
    m_placed.reserve(points.size());
    for (const std::uint32_t i : m_order) {
        m_placed.push_back(points[i]);
    }
}

std::uint32_t PointTree::build(std::uint32_t begin, std::uint32_t end, std::uint32_t parent)
{
    // Each node costs its points: the stop is checked where that is much.
    if (end - begin > pollingSize) {
        nkcore::checkDeadline();
    }
    const auto id = static_cast<std::uint32_t>(m_nodes.size());
    m_nodes.emplace_back();
    Node node;
    node.begin = begin;
    node.end = end;
    node.parent = parent;
    node.left = end - begin;
    node.lowX = node.lowY = std::numeric_limits<double>::infinity();
    node.highX = node.highY = -std::numeric_limits<double>::infinity();
    for (std::uint32_t k = begin; k < end; ++k) {
        const Point2d& p = m_points[m_order[k]];
        node.lowX = std::min(node.lowX, p.x());
        node.lowY = std::min(node.lowY, p.y());
        node.highX = std::max(node.highX, p.x());
        node.highY = std::max(node.highY, p.y());
    }
    if (end - begin <= leafSize) {
        for (std::uint32_t k = begin; k < end; ++k) {
            m_leafOf[m_order[k]] = id;
        }
        m_nodes[id] = node;
        return id;
    }
    // Halved before subtracting, so that the spread of huge coordinates stays finite.
    const bool alongX = node.highX / 2 - node.lowX / 2 >= node.highY / 2 - node.lowY / 2;
    const std::uint32_t middle = begin + (end - begin) / 2;
    // Split by count, ties by index: the halves are the same sets with every
    // standard library, and coincident points still halve.
    std::nth_element(m_order.begin() + begin, m_order.begin() + middle, m_order.begin() + end,
        [&](std::uint32_t a, std::uint32_t b) {
            const double u = alongX ? m_points[a].x() : m_points[a].y();
            const double v = alongX ? m_points[b].x() : m_points[b].y();
            return u < v || (u == v && a < b);
        });
    node.low = build(begin, middle, id);
    node.high = build(middle, end, id);
    m_nodes[id] = node;
    return id;
}

double PointTree::boxDistance(const Node& node, const Point2d& p) const
{
    const double dx = std::max({ 0.0, node.lowX - p.x(), p.x() - node.highX });
    const double dy = std::max({ 0.0, node.lowY - p.y(), p.y() - node.highY });
    return dx * dx + dy * dy;
}

std::array<std::pair<double, std::uint32_t>, 2> PointTree::children(const Node& node, const Point2d& p) const
{
    std::array<std::pair<double, std::uint32_t>, 2> both { { { boxDistance(m_nodes[node.low], p), node.low },
        { boxDistance(m_nodes[node.high], p), node.high } } };
    if (both[1].first < both[0].first) {
        std::swap(both[0], both[1]);
    }
    return both;
}

void PointTree::nearest(std::uint32_t i, std::span<std::uint32_t> out) const
{
    if (out.empty()) {
        return;
    }
    const Point2d& p = m_points[i];
    Best best(out.size());
    const auto visit = [&](const auto& self, std::uint32_t id) -> void {
        const Node& node = m_nodes[id];
        if (node.low == 0) {
            for (std::uint32_t s = node.begin; s < node.end; ++s) {
                const std::uint32_t j = m_order[s];
                if (j != i) {
                    best.offer(squaredDistance(p, m_placed[s]), j);
                }
            }
            return;
        }
        for (const auto& [distance, child] : children(node, p)) {
            if (!best.full() || distance < best.worst() || (distance == best.worst() && !degenerate(distance))) {
                self(self, child);
            }
        }
    };
    visit(visit, 0);
    best.copyTo(out);
}

void PointTree::take(std::uint32_t i)
{
    if (m_taken[i]) {
        return;
    }
    m_taken[i] = true;
    for (std::uint32_t id = m_leafOf[i];; id = m_nodes[id].parent) {
        --m_nodes[id].left;
        if (id == 0) {
            break;
        }
    }
}

std::uint32_t PointTree::nearestLeft(const Point2d& p) const
{
    const auto none = static_cast<std::uint32_t>(m_points.size());
    std::uint32_t found = none;
    double bestDistance = std::numeric_limits<double>::infinity();
    // Boxes as far as the best are searched too, for a point of lower index.
    const auto reaches = [&](double distance) {
        return found == none || distance < bestDistance || (distance == bestDistance && !degenerate(distance));
    };
    const auto visit = [&](const auto& self, std::uint32_t id) -> void {
        const Node& node = m_nodes[id];
        if (node.left == 0) {
            return;
        }
        if (node.low == 0) {
            for (std::uint32_t s = node.begin; s < node.end; ++s) {
                const std::uint32_t j = m_order[s];
                if (!m_taken[j]) {
                    const double distance = squaredDistance(p, m_placed[s]);
                    if (found == none || distance < bestDistance || (distance == bestDistance && j < found)) {
                        found = j;
                        bestDistance = distance;
                    }
                }
            }
            return;
        }
        for (const auto& [distance, child] : children(node, p)) {
            if (reaches(distance)) {
                self(self, child);
            }
        }
    };
    visit(visit, 0);
    return found;
}

} // namespace nkgeo::d2::detail
