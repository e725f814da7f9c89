#include "d2/detail/cellchains.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>
#include <nkgeo/d2/segmentsplit.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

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

// A uniform grid over the segments: a line is entered only in the cells along
// its course, an arc in those of its box, each widened by half the margin. The
// members of all cells lie in one array (cell c holds members[start[c]] up to
// members[start[c + 1]]), each cell's in ascending segment order.
struct SegmentGrid {
    Box2d all;
    double cell = 1.0;
    std::int64_t nx = 1;
    std::int64_t ny = 1;
    std::vector<Box2d> boxes;
    std::vector<std::size_t> start;
    std::vector<std::uint32_t> members;

    std::int64_t column(double x) const
    {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((x - all.lower.x()) / cell), 0, nx - 1);
    }
    std::int64_t row(double y) const
    {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((y - all.lower.y()) / cell), 0, ny - 1);
    }
    std::size_t cellOf(const Point2d& p) const { return static_cast<std::size_t>(row(p.y()) * nx + column(p.x())); }
    std::size_t cellCount() const { return static_cast<std::size_t>(nx * ny); }

    // Calls f(cell) for every cell segment i is entered in; no cell twice.
    template <class F> void forEachCell(const Segment& s, std::size_t i, F&& f) const
    {
        const Box2d& b = boxes[i];
        const auto enter = [&](std::int64_t cx, double y0, double y1) {
            for (auto cy = row(y0); cy <= row(y1); ++cy) {
                f(static_cast<std::size_t>(cy * nx + cx));
            }
        };
        const double dx = s.to.x() - s.from.x();
        if (!s.isLine() || std::abs(dx) < cell) {
            for (auto cx = column(b.lower.x()); cx <= column(b.upper.x()); ++cx) {
                enter(cx, b.lower.y(), b.upper.y());
            }
            return;
        }
        const double slope = (s.to.y() - s.from.y()) / dx;
        const double pad = boxMargin / 2 * std::sqrt(1 + slope * slope);
        for (auto cx = column(b.lower.x()); cx <= column(b.upper.x()); ++cx) {
            const double x0 = std::max(b.lower.x(), all.lower.x() + static_cast<double>(cx) * cell);
            const double x1 = std::min(b.upper.x(), all.lower.x() + static_cast<double>(cx + 1) * cell);
            const double y0 = s.from.y() + slope * (x0 - s.from.x());
            const double y1 = s.from.y() + slope * (x1 - s.from.x());
            enter(cx, std::min(y0, y1) - pad, std::max(y0, y1) + pad);
        }
    }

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
            start.assign(2, 0);
            return;
        }
        const double width = all.upper.x() - all.lower.x();
        const double height = all.upper.y() - all.lower.y();
        cell = std::sqrt(width * height / static_cast<double>(n));
        cell = std::max({ cell, width / 8192.0, height / 8192.0, boxMargin });
        nx = static_cast<std::int64_t>(width / cell) + 1;
        ny = static_cast<std::int64_t>(height / cell) + 1;
        // Counted first, then filled: one array instead of a list per cell.
        start.assign(cellCount() + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            forEachCell(segments[i], i, [&](std::size_t c) { ++start[c + 1]; });
        }
        for (std::size_t c = 0; c < cellCount(); ++c) {
            start[c + 1] += start[c];
        }
        members.resize(start.back());
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            forEachCell(segments[i], i, [&](std::size_t c) { members[fill[c]++] = static_cast<std::uint32_t>(i); });
        }
    }
};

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
    // Cells of twice the tolerance: a kept point closer than it lies in one of
    // the four (rarely six or nine) cells the tolerance around p touches.
    constexpr double cell = 2 * tolerance;
    constexpr double reach = tolerance * (1 + 1e-6);
    std::vector<Point2d> result;
    const auto cellOf = [&](std::uint32_t k) {
        return std::pair { std::floor(result[k].x() / cell), std::floor(result[k].y() / cell) };
    };
    detail::CellChains kept(points.size(), cellOf);
    for (const Point2d& p : points) {
        const detail::CellRange columns = detail::cellRange(p.x(), cell, reach);
        const detail::CellRange rows = detail::cellRange(p.y(), cell, reach);
        bool near = false;
        for (int dx = 0; dx < columns.count && !near; ++dx) {
            for (int dy = 0; dy < rows.count && !near; ++dy) {
                for (auto k = kept.head(columns.first + dx, rows.first + dy); k != kept.none; k = kept.next(k)) {
                    if (squaredDistance(result[k], p) < tolerance * tolerance) {
                        near = true;
                        break;
                    }
                }
            }
        }
        if (!near) {
            result.push_back(p);
            const auto [cx, cy] = cellOf(static_cast<std::uint32_t>(result.size() - 1));
            kept.add(cx, cy);
        }
    }
    return result;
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
    const std::size_t n = segments.size();

    // The pairs (a, b), a < b, that come within the margin of each other, in
    // ascending (a, b) order: the order an all-pairs loop visits them, so the
    // split points are collected exactly as that loop would.
    const std::size_t budget = pairBudget(maxSegments);
    std::size_t entries = 0;
    std::vector<std::uint32_t> seenBy(n, std::numeric_limits<std::uint32_t>::max());
    std::vector<std::uint32_t> partners;
    std::vector<Point2d> points;
    points.reserve(2 * n);
    for (std::size_t a = 0; a < n; ++a) {
        const auto self = static_cast<std::uint32_t>(a);
        const Box2d& box = grid.boxes[a];
        partners.clear();
        grid.forEachCell(segments[a], a, [&](std::size_t c) {
            const auto first = grid.members.begin() + static_cast<std::ptrdiff_t>(grid.start[c]);
            const auto last = grid.members.begin() + static_cast<std::ptrdiff_t>(grid.start[c + 1]);
            for (auto it = std::upper_bound(first, last, self); it != last; ++it) {
                if (!overlaps(box, grid.boxes[*it])) {
                    continue;
                }
                // Counted once per cell the two share.
                if (++entries > budget) {
                    throw NKexception("Too many segments meet each other to split them (more than "
                        + std::to_string(budget) + " pairs)");
                }
                if (seenBy[*it] != self) {
                    seenBy[*it] = self;
                    partners.push_back(*it);
                }
            }
        });
        std::sort(partners.begin(), partners.end());
        for (const std::uint32_t b : partners) {
            collectSplitPoints(segments[a], segments[b], points);
        }
    }
    std::vector<std::uint32_t>().swap(seenBy);
    points = deduplicated(points);
    if (points.empty()) {
        return segments;
    }

    // The split points by grid cell: a point that lies near a segment lies in one of its cells.
    std::vector<std::size_t> pointStart(grid.cellCount() + 1, 0);
    std::vector<std::size_t> cellOfPoint(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        cellOfPoint[i] = grid.cellOf(points[i]);
        ++pointStart[cellOfPoint[i] + 1];
    }
    for (std::size_t c = 0; c < grid.cellCount(); ++c) {
        pointStart[c + 1] += pointStart[c];
    }
    std::vector<std::uint32_t> pointsByCell(points.size());
    {
        std::vector<std::size_t> fill(pointStart.begin(), pointStart.end() - 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            pointsByCell[fill[cellOfPoint[i]]++] = static_cast<std::uint32_t>(i);
        }
    }
    std::vector<std::size_t>().swap(cellOfPoint);

    Path result;
    result.reserve(n + points.size());
    std::vector<std::uint32_t> inside;
    std::vector<std::pair<double, Point2d>> entriesAlong;
    for (std::size_t k = 0; k < n; ++k) {
        const Segment& s = segments[k];
        inside.clear();
        grid.forEachCell(s, k, [&](std::size_t c) {
            for (std::size_t j = pointStart[c]; j < pointStart[c + 1]; ++j) {
                if (isNearInterior(points[pointsByCell[j]], s, tolerance)) {
                    inside.push_back(pointsByCell[j]);
                }
            }
        });
        std::sort(inside.begin(), inside.end());
        entriesAlong.clear();
        for (const std::size_t i : inside) {
            const Point2d& p = points[i];
            const double along = s.isLine() ? distance(p, s.from) : piece(s, s.from, p).length;
            entriesAlong.emplace_back(along, p);
        }
        std::stable_sort(
            entriesAlong.begin(), entriesAlong.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Point2d previous = s.from;
        for (const auto& entry : entriesAlong) {
            result.push_back(piece(s, previous, entry.second));
            previous = entry.second;
        }
        result.push_back(piece(s, previous, s.to));
    }
    return result;
}

} // namespace nkgeo::d2
