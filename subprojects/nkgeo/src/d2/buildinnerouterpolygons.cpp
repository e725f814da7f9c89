#include <nkcore/deadline.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/polygonrelation.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace nkgeo::d2 {

namespace {

struct PointHash {
    std::size_t operator()(const Point2d& p) const noexcept
    {
        // +0.0 and -0.0 compare equal and must hash alike.
        const double x = p.x() == 0 ? 0.0 : p.x();
        const double y = p.y() == 0 ? 0.0 : p.y();
        return std::hash<double> {}(x)*31 + std::hash<double> {}(y);
    }
};

Segment flipped(Segment s)
{
    std::swap(s.from, s.to);
    if (s.type == Segment::Type::arcCcw) {
        s.type = Segment::Type::arcCw;
    } else if (s.type == Segment::Type::arcCw) {
        s.type = Segment::Type::arcCcw;
    }
    return s;
}

void report(Point2d* location, const Point2d& p)
{
    if (location != nullptr) {
        location->entries = p.entries;
    }
}

// The first end point that has not exactly one partner, by distance below tol or by exact equality.
std::optional<Point2d> unpairedEndPoint(
    const std::vector<Segment>& segments, double tol, nkcore::DeadlineCheck& deadline)
{
    const std::size_t n = segments.size() * 2;
    const auto point
        = [&](std::size_t i) -> const Point2d& { return i % 2 == 0 ? segments[i / 2].from : segments[i / 2].to; };
    // Points sorted by x: only a window of nearly equal x can hold partners.
    // Non-finite points have no partner (and are never accepted); they stay out of the sort.
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(point(i).x()) && std::isfinite(point(i).y())) {
            order.push_back(i);
        }
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return point(a).x() < point(b).x(); });
    std::vector<std::size_t> rank(n, n);
    for (std::size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = r;
    }
    const double t2 = tol * tol;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& p = point(i);
        if (rank[i] == n) {
            return p;
        }
        std::size_t nearCount = 0;
        std::size_t exactCount = 0;
        const auto visit = [&](std::size_t j) {
            deadline();
            const Point2d& q = point(j);
            const double dx = q.x() - p.x();
            if (!(std::abs(dx) < tol) && dx != 0) {
                return false;
            }
            if (nkgeo::squaredDistance(p, q) < t2) {
                ++nearCount;
            }
            if (q == p) {
                ++exactCount;
            }
            return true;
        };
        for (std::size_t r = rank[i]; r < order.size() && visit(order[r]);) {
            ++r;
        }
        for (std::size_t r = rank[i]; r > 0 && visit(order[r - 1]);) {
            --r;
        }
        if (nearCount != 2 && exactCount != 2) {
            return p;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<Polygon>> chained(
    const std::vector<Segment>& segments, double tol, nkcore::DeadlineCheck& deadline)
{
    const std::size_t n = segments.size();
    std::vector<bool> isChained(n, false);
    // Exact partners are unique once every end point has exactly one partner.
    std::unordered_multimap<Point2d, std::size_t, PointHash> byStart;
    std::unordered_multimap<Point2d, std::size_t, PointHash> byEnd;
    for (std::size_t i = 0; i < n; ++i) {
        byStart.emplace(segments[i].from, i);
        byEnd.emplace(segments[i].to, i);
    }
    const auto exactNext = [&](const Point2d& end) -> std::optional<Segment> {
        std::size_t best = n;
        bool reverse = false;
        const auto [s0, s1] = byStart.equal_range(end);
        for (auto it = s0; it != s1; ++it) {
            if (!isChained[it->second] && it->second < best) {
                best = it->second;
                reverse = false;
            }
        }
        const auto [e0, e1] = byEnd.equal_range(end);
        for (auto it = e0; it != e1; ++it) {
            if (!isChained[it->second] && it->second < best) {
                best = it->second;
                reverse = true;
            }
        }
        if (best == n) {
            return std::nullopt;
        }
        isChained[best] = true;
        return reverse ? flipped(segments[best]) : segments[best];
    };
    std::vector<Polygon> contours;
    for (std::size_t first = 0; first < n; ++first) {
        if (isChained[first]) {
            continue;
        }
        isChained[first] = true;
        Path chain { segments[first] };
        while (auto next = exactNext(chain.back().to)) {
            chain.push_back(*next);
        }
        const double t2 = tol * tol;
        while (!(nkgeo::squaredDistance(chain.front().from, chain.back().to) < t2)) {
            bool appended = false;
            for (std::size_t i = 0; i < n; ++i) {
                deadline();
                if (isChained[i]) {
                    continue;
                }
                if (nkgeo::squaredDistance(segments[i].from, chain.back().to) < t2) {
                    chain.push_back(segments[i]);
                } else if (nkgeo::squaredDistance(segments[i].to, chain.back().to) < t2) {
                    chain.push_back(flipped(segments[i]));
                } else {
                    continue;
                }
                isChained[i] = true;
                appended = true;
            }
            if (!appended) {
                return std::nullopt;
            }
        }
        Path joined = rejoined(chain);
        if (joined.empty()) {
            return std::nullopt;
        }
        contours.emplace_back(joined);
    }
    return contours;
}

bool boxesApart(const Box2d& a, const Box2d& b, double gap)
{
    return a.lower.x() - b.upper.x() >= gap || b.lower.x() - a.upper.x() >= gap || a.lower.y() - b.upper.y() >= gap
        || b.lower.y() - a.upper.y() >= gap;
}

// The first pair (k, l), k < l, in the order of the contour's segments whose
// boxes are less than `gap` apart and which cross away from shared ends. The
// pairs come from a sweep over the boxes in x, so a contour costs about its
// size times the segments overlapping one in x, not its size squared.
std::optional<std::pair<std::size_t, std::size_t>> firstSelfCrossing(
    const Path& s, const std::vector<Box2d>& boxes, double gap, nkcore::DeadlineCheck& deadline)
{
    std::vector<std::size_t> order(s.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return boxes[a].lower.x() < boxes[b].lower.x(); });
    std::optional<std::pair<std::size_t, std::size_t>> first;
    for (std::size_t r = 0; r < order.size(); ++r) {
        const Box2d& a = boxes[order[r]];
        for (std::size_t q = r + 1; q < order.size() && boxes[order[q]].lower.x() - a.upper.x() < gap; ++q) {
            deadline();
            const std::size_t k = std::min(order[r], order[q]);
            const std::size_t l = std::max(order[r], order[q]);
            if ((first && std::pair(k, l) >= *first) || boxesApart(boxes[k], boxes[l], gap)
                || !intersects(s[k], s[l], true, true, 1e-4)) {
                continue;
            }
            first = std::pair(k, l);
        }
    }
    return first;
}

} // namespace

std::optional<InnerOuterPolygon> buildInnerOuterPolygons(
    std::vector<Segment> segments, double tol, Point2d* errorLocation)
{
    // Checked every few thousand steps: the run's stop ends the work with DeadlineExceeded.
    nkcore::DeadlineCheck deadline;
    // A step that walks a whole contour (a point's containment) counts its
    // segments: one test against an outline of many thousand segments costs
    // as much as thousands of simple steps.
    std::size_t walked = 0;
    const auto walkedContour = [&walked](std::size_t segmentCount) {
        walked += segmentCount;
        if (walked >= 16384) {
            walked = 0;
            nkcore::checkDeadline();
        }
    };
    try {
        std::erase_if(segments, [tol](const Segment& s) { return s.length < tol; });
        {
            std::vector<Segment> kept;
            kept.reserve(segments.size());
            std::unordered_multimap<std::uint64_t, std::size_t> grid;
            // Duplicates lie within 1e-4 at both ends: a grid of 1e-3 cells on the start point finds
            // the candidates in the 3 x 3 cells around it. Far coordinates share the outermost cells.
            const auto cell = [](double v) -> std::int64_t {
                const double q = std::floor(v / 1e-3);
                if (std::isnan(q)) {
                    return 0;
                }
                return static_cast<std::int64_t>(std::clamp(q, -1e15, 1e15));
            };
            const auto key = [](std::int64_t x, std::int64_t y) {
                return static_cast<std::uint64_t>(x) * 1000003ULL + static_cast<std::uint64_t>(y);
            };
            for (const auto& s : segments) {
                deadline();
                const std::int64_t cx = cell(s.from.x());
                const std::int64_t cy = cell(s.from.y());
                bool duplicate = false;
                for (std::int64_t dx = -1; dx <= 1 && !duplicate; ++dx) {
                    for (std::int64_t dy = -1; dy <= 1 && !duplicate; ++dy) {
                        const auto [b, e] = grid.equal_range(key(cx + dx, cy + dy));
                        for (auto it = b; it != e; ++it) {
                            if (isAlmostEqual(s, kept[it->second], 1e-4)) {
                                duplicate = true;
                                break;
                            }
                        }
                    }
                }
                if (!duplicate) {
                    grid.emplace(key(cx, cy), kept.size());
                    kept.push_back(s);
                }
            }
            segments = std::move(kept);
        }
        if (const auto p = unpairedEndPoint(segments, tol, deadline)) {
            report(errorLocation, *p);
            return std::nullopt;
        }
        if (segments.empty()) {
            return std::nullopt;
        }
        auto contours = chained(segments, tol, deadline);
        if (!contours) {
            return std::nullopt;
        }
        const std::size_t n = contours->size();
        std::vector<std::vector<Box2d>> segmentBoxes(n);
        for (std::size_t i = 0; i < n; ++i) {
            for (const auto& s : (*contours)[i].segments) {
                segmentBoxes[i].push_back(s.boundingBox());
            }
        }
        // A box 2e-4 or more away holds no point within 1e-4 of both segments.
        constexpr double gap = 2e-4;
        std::vector<Box2d> contourBoxes(n);
        for (std::size_t i = 0; i < n; ++i) {
            contourBoxes[i] = (*contours)[i].boundingBox();
        }
        // Contours sorted by the left side of their boxes: a sweep meets only
        // the pairs whose boxes overlap in x, so thousands of holes side by side
        // cost about their number times a column of them, not their number
        // squared. Of the pairs that cross, the first in index order is reported.
        std::vector<std::size_t> byLeft(n);
        std::iota(byLeft.begin(), byLeft.end(), std::size_t { 0 });
        std::sort(byLeft.begin(), byLeft.end(),
            [&](std::size_t a, std::size_t b) { return contourBoxes[a].lower.x() < contourBoxes[b].lower.x(); });
        const auto contoursCross = [&](std::size_t i, std::size_t j) {
            const Polygon& ci = (*contours)[i];
            const Polygon& cj = (*contours)[j];
            const Box2d& cjBox = contourBoxes[j];
            for (std::size_t a = 0; a < ci.segments.size(); ++a) {
                deadline();
                if (boxesApart(segmentBoxes[i][a], cjBox, gap)) {
                    continue;
                }
                for (std::size_t b = 0; b < cj.segments.size(); ++b) {
                    deadline();
                    if (!boxesApart(segmentBoxes[i][a], segmentBoxes[j][b], gap)
                        && intersects(ci.segments[a], cj.segments[b], false, false, 1e-4)) {
                        return true;
                    }
                }
            }
            return false;
        };
        std::optional<std::pair<std::size_t, std::size_t>> firstCrossing;
        for (std::size_t r = 0; r < n; ++r) {
            const Box2d& left = contourBoxes[byLeft[r]];
            for (std::size_t q = r + 1; q < n && contourBoxes[byLeft[q]].lower.x() - left.upper.x() < gap; ++q) {
                deadline();
                const std::size_t i = std::min(byLeft[r], byLeft[q]);
                const std::size_t j = std::max(byLeft[r], byLeft[q]);
                if ((firstCrossing && std::pair(i, j) >= *firstCrossing)
                    || boxesApart(contourBoxes[i], contourBoxes[j], gap) || !contoursCross(i, j)) {
                    continue;
                }
                firstCrossing = std::pair(i, j);
            }
        }
        if (firstCrossing) {
            const auto points
                = intersectionPoints((*contours)[firstCrossing->first], (*contours)[firstCrossing->second], 1e-4);
            if (!points.empty()) {
                report(errorLocation, points.front());
            }
            return std::nullopt;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Path& s = (*contours)[i].segments;
            if (const auto pair = firstSelfCrossing(s, segmentBoxes[i], gap, deadline)) {
                const auto points = intersections(s[pair->first], s[pair->second], 1e-4);
                if (points.first) {
                    report(errorLocation, *points.first);
                }
                return std::nullopt;
            }
        }
        std::size_t outer = 0;
        if (n > 1) {
            const auto startOf = [&](std::size_t l) -> const Point2d& { return (*contours)[l].segments.front().from; };
            const auto outsideBox = [&](const Point2d& p, std::size_t k) {
                const Box2d& b = contourBoxes[k];
                return b.lower.x() - p.x() >= 1e-4 || p.x() - b.upper.x() >= 1e-4 || b.lower.y() - p.y() >= 1e-4
                    || p.y() - b.upper.y() >= 1e-4;
            };
            const auto inside = [&](std::size_t k, std::size_t l) {
                const Point2d& start = startOf(l);
                if (outsideBox(start, k)) {
                    return false;
                }
                walkedContour((*contours)[k].segments.size());
                return isInside(start, (*contours)[k], 1e-4);
            };
            // The matrix is n x n bits; only its counts are kept, the few bits the rules
            // name again are recomputed. A contour can hold only the start points
            // within its box: with the start points sorted by x, each row looks at
            // the slab of its box (widened, so that rounding keeps every candidate;
            // `inside` tests the box exactly).
            std::vector<std::size_t> startsByX(n);
            std::iota(startsByX.begin(), startsByX.end(), std::size_t { 0 });
            std::sort(startsByX.begin(), startsByX.end(),
                [&](std::size_t a, std::size_t b) { return startOf(a).x() < startOf(b).x(); });
            std::vector<std::size_t> rowCount(n, 0);
            std::vector<std::size_t> columnCount(n, 0);
            std::size_t c = 0;
            std::optional<std::size_t> firstRow;
            for (std::size_t k = 0; k < n; ++k) {
                deadline();
                const double from = contourBoxes[k].lower.x() - 2e-4;
                auto it = std::partition_point(
                    startsByX.begin(), startsByX.end(), [&](std::size_t l) { return !(startOf(l).x() > from); });
                for (; it != startsByX.end() && startOf(*it).x() - contourBoxes[k].upper.x() < 2e-4; ++it) {
                    deadline();
                    const std::size_t l = *it;
                    if (k != l && inside(k, l)) {
                        ++rowCount[k];
                        ++columnCount[l];
                        ++c;
                        if (!firstRow) {
                            firstRow = k;
                        }
                    }
                }
            }
            if (c == n - 1) {
                outer = *firstRow;
                for (std::size_t m = 0; m < n; ++m) {
                    if (m != outer && !inside(outer, m)) {
                        report(errorLocation, (*contours)[m].segments.front().from);
                        return std::nullopt;
                    }
                }
            } else if (c < n - 1) {
                std::optional<std::size_t> smallest;
                for (std::size_t m = 0; m < n; ++m) {
                    if (columnCount[m] == 0 && (!smallest || (*contours)[m].area() < (*contours)[*smallest].area())) {
                        smallest = m;
                    }
                }
                if (smallest) {
                    report(errorLocation, (*contours)[*smallest].segments.front().from);
                }
                return std::nullopt;
            } else {
                for (std::size_t m = 0; m < n; ++m) {
                    if (columnCount[m] >= 2) {
                        report(errorLocation, (*contours)[m].segments.front().from);
                        break;
                    }
                }
                return std::nullopt;
            }
        }
        for (const auto& contour : *contours) {
            if (std::abs(contour.signedArea()) < 1e-4) {
                report(errorLocation, contour.segments.front().from);
                return std::nullopt;
            }
        }
        InnerOuterPolygon result;
        result.innerPolygons.reserve(n - 1);
        for (std::size_t i = 0; i < n; ++i) {
            if (i == outer) {
                result.outerPolygon = std::move((*contours)[i]);
            } else {
                result.innerPolygons.push_back(std::move((*contours)[i]));
            }
        }
        return result;
    } catch (const nkcore::DeadlineExceeded&) {
        throw;
    } catch (...) {
        // Resource failures (absurd sample counts, memory) give no region rather than an exception.
        return std::nullopt;
    }
}

} // namespace nkgeo::d2
