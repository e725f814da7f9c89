#include <nkgeo/box.h>
#include <nkgeo/d2/pointclusters.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace nkgeo::d2 {

namespace {

struct CellKey {
    double x;
    double y;
    friend bool operator==(const CellKey&, const CellKey&) = default;
};

struct CellHash {
    std::size_t operator()(const CellKey& k) const noexcept
    {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, &k.x, sizeof a);
        std::memcpy(&b, &k.y, sizeof b);
        return std::hash<std::uint64_t> {}(a * 0x9E3779B97F4A7C15ULL ^ b);
    }
};

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

} // namespace

std::vector<Point2d> clusterPoints(const std::vector<Point2d>& points, double t)
{
    const std::size_t n = points.size();
    if (n == 0) {
        return {};
    }
    // Cells of the size t: a member closer than t lies in one of the nine cells around a point.
    const double cellSize = t > 0 ? t : 1.0;
    const auto cellOf = [&](const Point2d& p) {
        return CellKey { std::floor(p.x() / cellSize), std::floor(p.y() / cellSize) };
    };
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> grid;
    grid.reserve(n);
    std::vector<std::size_t> clusterOf(n);
    std::vector<Box2d> boxes;
    const Vector2d grow(t, t);
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& p = points[i];
        const CellKey c = cellOf(p);
        std::size_t best = boxes.size();
        for (double dx = -1; dx <= 1; ++dx) {
            for (double dy = -1; dy <= 1; ++dy) {
                const auto it = grid.find(CellKey { c.x + dx, c.y + dy });
                if (it == grid.end()) {
                    continue;
                }
                for (const std::size_t k : it->second) {
                    if (clusterOf[k] < best && squaredDistance(points[k], p) < t * t) {
                        best = clusterOf[k];
                    }
                }
            }
        }
        if (best == boxes.size()) {
            boxes.emplace_back();
        }
        clusterOf[i] = best;
        extend(boxes[best], p - grow);
        extend(boxes[best], p + grow);
        grid[c].push_back(i);
    }

    // Merge clusters with meeting boxes until none meet; merged boxes grow, so repeat sweeps.
    std::vector<std::size_t> parent(boxes.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<std::size_t> live(boxes.size());
    std::iota(live.begin(), live.end(), 0);
    for (bool merged = true; merged;) {
        merged = false;
        std::sort(live.begin(), live.end(),
            [&](std::size_t a, std::size_t b) { return boxes[a].lower.x() < boxes[b].lower.x(); });
        for (std::size_t i = 0; i < live.size(); ++i) {
            for (std::size_t j = i + 1; j < live.size() && boxes[live[j]].lower.x() <= boxes[live[i]].upper.x(); ++j) {
                const Box2d& a = boxes[live[i]];
                const Box2d& b = boxes[live[j]];
                if (a.lower.y() <= b.upper.y() && b.lower.y() <= a.upper.y()) {
                    const std::size_t ra = findRoot(parent, live[i]);
                    const std::size_t rb = findRoot(parent, live[j]);
                    if (ra != rb) {
                        parent[std::max(ra, rb)] = std::min(ra, rb);
                        merged = true;
                    }
                }
            }
        }
        if (merged) {
            std::vector<Box2d> united(boxes.size());
            for (const std::size_t c : live) {
                extend(united[findRoot(parent, c)], boxes[c]);
            }
            std::vector<std::size_t> next;
            for (const std::size_t c : live) {
                if (findRoot(parent, c) == c) {
                    boxes[c] = united[c];
                    next.push_back(c);
                }
            }
            live = std::move(next);
        }
    }

    std::vector<Vector2d> sum(boxes.size(), Vector2d(0, 0));
    std::vector<std::size_t> count(boxes.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = findRoot(parent, clusterOf[i]);
        sum[r] += points[i].toVector();
        ++count[r];
    }
    std::vector<Point2d> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = findRoot(parent, clusterOf[i]);
        result[i] = Point2d::fromVector((1.0 / static_cast<double>(count[r])) * sum[r]);
    }
    return result;
}

} // namespace nkgeo::d2
