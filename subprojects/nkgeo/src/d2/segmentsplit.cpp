#include <nkcore/nkexception.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>
#include <nkgeo/d2/segmentsplit.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>

namespace nkgeo::d2 {

namespace {

constexpr double tolerance = 1e-4;
// Pairs whose boxes are farther apart than this cannot contribute a split point
// (every test below works within `tolerance`).
constexpr double boxMargin = 1e-3;
// Segments lying close together (long lines crossing each other, many near
// copies) make the pair work quadratic; past this many candidate pairs per
// allowed segment the splitting is refused rather than left to exhaust memory.
constexpr std::size_t pairBudgetPerSegment = 64;

std::size_t pairBudget(std::size_t maxSegments)
{
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    return maxSegments > most / pairBudgetPerSegment ? most
                                                     : pairBudgetPerSegment * std::max<std::size_t>(maxSegments, 1);
}

double reach(const Segment& s)
{
    return s.isLine() ? s.length : 2 * s.radius;
}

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

// A uniform grid over the segments: a line is entered only in the cells along
// its course, an arc in those of its box, each widened by half the margin.
struct SegmentGrid {
    Box2d all;
    double cell = 1.0;
    std::int64_t nx = 1;
    std::int64_t ny = 1;
    std::vector<Box2d> boxes;
    std::vector<std::vector<std::uint32_t>> cells;

    std::int64_t column(double x) const
    {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((x - all.lower.x()) / cell), 0, nx - 1);
    }
    std::int64_t row(double y) const
    {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((y - all.lower.y()) / cell), 0, ny - 1);
    }
    std::size_t cellOf(const Point2d& p) const { return static_cast<std::size_t>(row(p.y()) * nx + column(p.x())); }

    SegmentGrid(const Path& segments, std::vector<Box2d> segmentBoxes)
        : boxes(std::move(segmentBoxes))
    {
        const std::size_t n = boxes.size();
        for (Box2d& b : boxes) {
            b.lower = b.lower - Vector2d(boxMargin / 2, boxMargin / 2);
            b.upper = b.upper + Vector2d(boxMargin / 2, boxMargin / 2);
            extend(all, b);
        }
        if (n == 0) {
            return;
        }
        const double width = all.upper.x() - all.lower.x();
        const double height = all.upper.y() - all.lower.y();
        cell = std::sqrt(width * height / static_cast<double>(n));
        cell = std::max({ cell, width / 8192.0, height / 8192.0, boxMargin });
        nx = static_cast<std::int64_t>(width / cell) + 1;
        ny = static_cast<std::int64_t>(height / cell) + 1;
        cells.resize(static_cast<std::size_t>(nx * ny));
        const auto enter = [&](std::uint32_t i, std::int64_t cx, double y0, double y1) {
            for (auto cy = row(y0); cy <= row(y1); ++cy) {
                cells[static_cast<std::size_t>(cy * nx + cx)].push_back(i);
            }
        };
        for (std::uint32_t i = 0; i < n; ++i) {
            const Box2d& b = boxes[i];
            const Segment& s = segments[i];
            const double dx = s.to.x() - s.from.x();
            if (!s.isLine() || std::abs(dx) < cell) {
                for (auto cx = column(b.lower.x()); cx <= column(b.upper.x()); ++cx) {
                    enter(i, cx, b.lower.y(), b.upper.y());
                }
                continue;
            }
            const double slope = (s.to.y() - s.from.y()) / dx;
            const double pad = boxMargin / 2 * std::sqrt(1 + slope * slope);
            for (auto cx = column(b.lower.x()); cx <= column(b.upper.x()); ++cx) {
                const double x0 = std::max(b.lower.x(), all.lower.x() + static_cast<double>(cx) * cell);
                const double x1 = std::min(b.upper.x(), all.lower.x() + static_cast<double>(cx + 1) * cell);
                const double y0 = s.from.y() + slope * (x0 - s.from.x());
                const double y1 = s.from.y() + slope * (x1 - s.from.x());
                enter(i, cx, std::min(y0, y1) - pad, std::max(y0, y1) + pad);
            }
        }
    }
};

// The pairs (a, b), a < b, that come within the margin of each other, in
// ascending (a, b) order: the order an all-pairs loop visits them, so the split
// points are collected exactly as that loop would.
std::vector<std::pair<std::uint32_t, std::uint32_t>> candidatePairs(const SegmentGrid& grid, std::size_t budget)
{
    const std::size_t n = grid.boxes.size();
    std::vector<std::vector<std::uint32_t>> partners(n);
    std::size_t entries = 0;
    for (const auto& members : grid.cells) {
        for (std::size_t i = 0; i < members.size(); ++i) {
            const Box2d& a = grid.boxes[members[i]];
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                if (overlaps(a, grid.boxes[members[j]])) {
                    if (++entries > budget) {
                        throw NKexception("Too many segments meet each other to split them (more than "
                            + std::to_string(budget) + " pairs)");
                    }
                    partners[std::min(members[i], members[j])].push_back(std::max(members[i], members[j]));
                }
            }
        }
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::uint32_t a = 0; a < n; ++a) {
        auto& list = partners[a];
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        for (const std::uint32_t b : list) {
            pairs.emplace_back(a, b);
        }
        std::vector<std::uint32_t>().swap(list);
    }
    return pairs;
}

void collectSplitPoints(const Segment& a, const Segment& b, std::vector<Point2d>& points)
{
    const double r = reach(a) + reach(b);
    if (squaredDistance(a.from, b.from) > r * r) {
        return;
    }
    const bool A = isNearInterior(a.from, b, tolerance);
    const bool B = isNearInterior(b.to, a, tolerance);
    const bool C = isNearInterior(a.to, b, tolerance);
    const bool D = isNearInterior(b.from, a, tolerance);
    if (A && B) {
        points.push_back(a.from);
        points.push_back(b.to);
    } else if (C && D) {
        points.push_back(a.to);
        points.push_back(b.from);
    } else if (A && C) {
        points.push_back(a.from);
        points.push_back(a.to);
    } else if (B && D) {
        points.push_back(b.from);
        points.push_back(b.to);
    } else if (intersects(a, b, true, false, tolerance) || intersects(a, b, false, true, tolerance)) {
        const IntersectionPoints hits = intersections(a, b, tolerance);
        if (hits.first) {
            points.push_back(*hits.first);
        }
        if (hits.second) {
            points.push_back(*hits.second);
        }
    }
}

// Of every cluster of points closer than the tolerance, the first one found.
std::vector<Point2d> deduplicated(const std::vector<Point2d>& points)
{
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> grid;
    std::vector<Point2d> kept;
    const auto cellOf = [](const Point2d& p) {
        return CellKey { std::floor(p.x() / tolerance), std::floor(p.y() / tolerance) };
    };
    for (const Point2d& p : points) {
        const CellKey c = cellOf(p);
        bool near = false;
        for (double dx = -1; dx <= 1 && !near; ++dx) {
            for (double dy = -1; dy <= 1 && !near; ++dy) {
                const auto it = grid.find(CellKey { c.x + dx, c.y + dy });
                if (it == grid.end()) {
                    continue;
                }
                for (const std::size_t k : it->second) {
                    if (squaredDistance(kept[k], p) < tolerance * tolerance) {
                        near = true;
                        break;
                    }
                }
            }
        }
        if (!near) {
            grid[c].push_back(kept.size());
            kept.push_back(p);
        }
    }
    return kept;
}

Segment piece(const Segment& s, const Point2d& from, const Point2d& to)
{
    return s.isLine() ? Segment(from, to) : Segment(from, to, s.center, s.type);
}

} // namespace

bool isWellFormed(const Segment& s)
{
    const auto finite = [](const Point2d& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    if (!finite(s.from) || !finite(s.to) || !std::isfinite(s.length)) {
        return false;
    }
    if (s.isLine()) {
        return true;
    }
    return s.isArc() && finite(s.center) && std::isfinite(s.radius);
}

Path splitAtIntersections(const Path& segments, std::size_t maxSegments)
{
    if (segments.size() > maxSegments) {
        throw NKexception("Too many segments to split: " + std::to_string(segments.size()) + " (at most "
            + std::to_string(maxSegments) + ")");
    }
    if (!std::all_of(segments.begin(), segments.end(), isWellFormed)) {
        return {};
    }
    std::vector<Box2d> boxes;
    boxes.reserve(segments.size());
    for (const Segment& s : segments) {
        boxes.push_back(s.boundingBox());
    }
    const SegmentGrid grid(segments, std::move(boxes));
    std::vector<Point2d> points;
    points.reserve(2 * segments.size());
    for (const auto& [a, b] : candidatePairs(grid, pairBudget(maxSegments))) {
        collectSplitPoints(segments[a], segments[b], points);
    }
    points = deduplicated(points);
    if (points.empty()) {
        return segments;
    }

    // Per segment, the split points in its interior: a point that near a segment lies in one of its cells.
    std::vector<std::vector<std::uint32_t>> pointsInCell(grid.cells.size());
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        pointsInCell[grid.cellOf(points[i])].push_back(i);
    }
    std::vector<std::vector<std::uint32_t>> interior(segments.size());
    for (std::size_t c = 0; c < grid.cells.size(); ++c) {
        if (pointsInCell[c].empty()) {
            continue;
        }
        for (const std::uint32_t k : grid.cells[c]) {
            for (const std::uint32_t i : pointsInCell[c]) {
                if (isNearInterior(points[i], segments[k], tolerance)) {
                    interior[k].push_back(i);
                }
            }
        }
    }

    Path result;
    result.reserve(segments.size() + points.size());
    std::vector<std::pair<double, Point2d>> entries;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        std::vector<std::uint32_t>& inside = interior[k];
        std::sort(inside.begin(), inside.end());
        entries.clear();
        for (const std::size_t i : inside) {
            const Point2d& p = points[i];
            const double along = s.isLine() ? distance(p, s.from) : piece(s, s.from, p).length;
            entries.emplace_back(along, p);
        }
        std::stable_sort(
            entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Point2d previous = s.from;
        for (const auto& entry : entries) {
            result.push_back(piece(s, previous, entry.second));
            previous = entry.second;
        }
        result.push_back(piece(s, previous, s.to));
    }
    return result;
}

} // namespace nkgeo::d2
