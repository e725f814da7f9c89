#include "d2/detail/cellchains.h"

#include <nkgeo/box.h>
#include <nkgeo/d2/pointclusters.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace nkgeo::d2 {

namespace {

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

} // namespace

std::vector<Point2d> weldedPoints(const std::vector<Point2d>& points, double t)
{
    const std::size_t n = points.size();
    if (n == 0) {
        return {};
    }
    // Cells of twice the size t: a member closer than t lies in one of the two
    // columns and two rows that the point's reach (t, widened for the rounding
    // of the distance test) touches, four cells instead of nine to look up.
    const double cellSize = t > 0 ? 2 * t : 1.0;
    const double reach = t > 0 ? t * (1 + 1e-6) : 1.0;
    const auto cellOf = [&](std::uint32_t k) {
        return std::pair { std::floor(points[k].x() / cellSize), std::floor(points[k].y() / cellSize) };
    };
    detail::CellChains grid(n, cellOf);
    std::vector<std::size_t> clusterOf(n);
    std::vector<Box2d> boxes;
    const Vector2d grow(t, t);
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& p = points[i];
        const detail::CellRange columns = detail::cellRange(p.x(), cellSize, reach);
        const detail::CellRange rows = detail::cellRange(p.y(), cellSize, reach);
        std::size_t best = boxes.size();
        for (int dx = 0; dx < columns.count; ++dx) {
            for (int dy = 0; dy < rows.count; ++dy) {
                for (auto k = grid.head(columns.first + dx, rows.first + dy); k != grid.none; k = grid.next(k)) {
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
        const auto [cx, cy] = cellOf(static_cast<std::uint32_t>(i));
        grid.add(cx, cy);
    }

    // Merge clusters with meeting boxes until none meet; merged boxes grow, so
    // repeat sweeps. Every sweep finds all meeting pairs of the current boxes,
    // so the clusters that come out do not depend on the order of equal x.
    std::vector<std::size_t> parent(boxes.size());
    std::iota(parent.begin(), parent.end(), 0);
    struct Live {
        Box2d box;
        std::size_t cluster;
    };
    std::vector<Live> live;
    live.reserve(boxes.size());
    for (std::size_t c = 0; c < boxes.size(); ++c) {
        live.push_back({ boxes[c], c });
    }
    for (bool merged = true; merged;) {
        merged = false;
        std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) {
            return a.box.lower.x() != b.box.lower.x() ? a.box.lower.x() < b.box.lower.x() : a.cluster < b.cluster;
        });
        for (std::size_t i = 0; i < live.size(); ++i) {
            const Box2d& a = live[i].box;
            for (std::size_t j = i + 1; j < live.size() && live[j].box.lower.x() <= a.upper.x(); ++j) {
                const Box2d& b = live[j].box;
                if (a.lower.y() <= b.upper.y() && b.lower.y() <= a.upper.y()) {
                    const std::size_t ra = findRoot(parent, live[i].cluster);
                    const std::size_t rb = findRoot(parent, live[j].cluster);
                    if (ra != rb) {
                        parent[std::max(ra, rb)] = std::min(ra, rb);
                        merged = true;
                    }
                }
            }
        }
        if (merged) {
            std::vector<Box2d> united(boxes.size());
            for (const Live& l : live) {
                extend(united[findRoot(parent, l.cluster)], l.box);
            }
            std::vector<Live> next;
            for (const Live& l : live) {
                if (findRoot(parent, l.cluster) == l.cluster) {
                    next.push_back({ united[l.cluster], l.cluster });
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
