/*
 * Finds the closed loops formed by a set of flat lines that may cross, touch or overlap. The lines
 * are put in a standard direction, freed of repeats and cut wherever they meet, and the ends of
 * the pieces are snapped together so that nearby ends become one vertex. The pieces then form a
 * graph in which each edge is walked once in each direction, and each closed walk that covers
 * something becomes a polygon. Each step relies on the one before: walking needs shared vertices,
 * and these need the cuts.
 */
#include "d3tod2/outlineloops.h"

#include <nkgeo/d2/pathedit.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>
#include <unordered_map>

namespace nkgeo::d3tod2::detail {

namespace {

// This is also the cell size of the grid in `snapped`. Points closer than this are at most one
// cell apart, so searching the 3 by 3 neighbouring cells finds them.
constexpr double snapDistance = 0.001;

struct Line {
    Point2d a;
    Point2d b;
};

double cross2(const Vector2d& u, const Vector2d& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

double squared(const Vector2d& v)
{
    return v.x() * v.x() + v.y() * v.y();
}

// Orders by x, then by y. Sorting the vertices and the binary search for them must use this same
// order.
bool lexLess(const Point2d& p, const Point2d& q)
{
    return p.x() != q.x() ? p.x() < q.x() : p.y() < q.y();
}

// Where a line is cut by the others, as parameters in (0, 1).
std::vector<std::vector<double>> cuts(const std::vector<Line>& lines)
{
    std::vector<std::vector<double>> result(lines.size());
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    const auto minX = [&](std::size_t i) { return std::min(lines[i].a.x(), lines[i].b.x()); };
    const auto maxX = [&](std::size_t i) { return std::max(lines[i].a.x(), lines[i].b.x()); };
    // With lines sorted by their left end, each line is compared only with later ones, and the
    // search stops at the first that starts beyond its right end. Each pair is thus met once.
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return minX(i) < minX(j); });
    const auto addCut = [&](std::size_t i, double t) {
        // Cuts at a line's own ends are left out; closedLoops adds 0 and 1 itself.
        if (t > 1e-9 && t < 1.0 - 1e-9) {
            result[i].push_back(t);
        }
    };
    const auto parameterOn = [&](const Line& l, const Point2d& p) {
        const Vector2d d = l.b - l.a;
        // Gives 0 at l.a and 1 at l.b. The division needs a line with length, which closedLoops
        // ensures by dropping those shorter than 1e-4.
        return dot(p - l.a, d) / squared(d);
    };
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
        const std::size_t i = order[oi];
        const Line& l = lines[i];
        const double lowY = std::min(l.a.y(), l.b.y()) - 1e-9;
        const double highY = std::max(l.a.y(), l.b.y()) + 1e-9;
        for (std::size_t oj = oi + 1; oj < order.size() && minX(order[oj]) <= maxX(i) + 1e-9; ++oj) {
            const std::size_t j = order[oj];
            const Line& m = lines[j];
            if (std::max(m.a.y(), m.b.y()) < lowY || std::min(m.a.y(), m.b.y()) > highY) {
                continue;
            }
            const Vector2d d = l.b - l.a;
            const Vector2d e = m.b - m.a;
            const double denominator = cross2(d, e);
            // The cross product is scaled by both lengths, so this compares the sine of the angle
            // between the lines and does not depend on how long they are.
            if (std::abs(denominator) > 1e-12 * std::sqrt(squared(d) * squared(e))) {
                // Solves l.a + t * d = m.a + u * e. For l from (0, 0) to (4, 0) and m from (1, -1)
                // to (1, 1) the denominator is 8, t = 2 / 8 = 0.25 and u = 4 / 8 = 0.5.
                const double t = cross2(m.a - l.a, e) / denominator;
                const double u = cross2(m.a - l.a, d) / denominator;
                // The small margin keeps lines that just touch: where m ends on l, l is still cut,
                // while addCut drops the cut at m's end.
                if (t >= -1e-9 && t <= 1.0 + 1e-9 && u >= -1e-9 && u <= 1.0 + 1e-9) {
                    addCut(i, t);
                    addCut(j, u);
                }
                continue;
            }
            // Parallel: collinear overlaps cut each other at the other's ends.
            if (std::abs(cross2(d, m.a - l.a)) > 1e-9 * std::sqrt(squared(d))) {
                continue;
            }
            // With l from x = 0 to 4 and m from 2 to 6 on one line, both are cut at 0.5. The
            // shared stretch from 2 to 4 then appears as the same piece twice and is merged later.
            addCut(i, parameterOn(l, m.a));
            addCut(i, parameterOn(l, m.b));
            addCut(j, parameterOn(m, l.a));
            addCut(j, parameterOn(m, l.b));
        }
    }
    return result;
}

// Every point replaced by the mean of its cluster of points closer than the snap distance.
std::vector<Point2d> snapped(const std::vector<Point2d>& points)
{
    // Disjoint sets over the points: following `parent` leads to the root that stands for the
    // cluster.
    std::vector<std::size_t> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](std::size_t i) {
        while (parent[i] != i) {
            // Shortens the path while walking it, which keeps later searches quick.
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    // Rounds down rather than towards zero, so the cells on both sides of zero have equal size:
    // -0.0005 falls in cell -1 and 0.0005 in cell 0.
    const auto cell = [](double v) { return static_cast<std::int64_t>(std::floor(v / snapDistance)); };
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>> grid;
    for (std::size_t i = 0; i < points.size(); ++i) {
        grid[{ cell(points[i].x()), cell(points[i].y()) }].push_back(i);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto cx = cell(points[i].x());
        const auto cy = cell(points[i].y());
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = grid.find({ cx + dx, cy + dy });
                if (it == grid.end()) {
                    continue;
                }
                for (const std::size_t j : it->second) {
                    if (squared(points[j] - points[i]) < snapDistance * snapDistance) {
                        // Clusters grow through chains: points at 0, 0.0008 and 0.0016 all end at
                        // the mean 0.0008, although the outer two are farther apart than the snap
                        // distance.
                        parent[find(i)] = find(j);
                    }
                }
            }
        }
    }
    std::vector<Vector2d> sum(points.size());
    std::vector<double> count(points.size(), 0.0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        sum[find(i)] += points[i].toVector();
        count[find(i)] += 1.0;
    }
    std::vector<Point2d> result(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t r = find(i);
        // All members of a cluster get exactly the same value, so closedLoops can compare vertices
        // with ==. The result keeps the order of the input.
        result[i] = Point2d::fromVector((1.0 / count[r]) * sum[r]);
    }
    return result;
}

} // namespace

std::vector<d2::Polygon> closedLoops(const d2::Path& segments)
{
    std::vector<Line> lines;
    for (const d2::Segment& s : segments) {
        if (squared(s.to - s.from) >= 1e-8) {
            // With the smaller end first, a line and its reverse become equal, and the unique step
            // below keeps one of them.
            lines.push_back(lexLess(s.from, s.to) ? Line { s.from, s.to } : Line { s.to, s.from });
        }
    }
    std::sort(lines.begin(), lines.end(),
        [](const Line& p, const Line& q) { return lexLess(p.a, q.a) || (p.a == q.a && lexLess(p.b, q.b)); });
    lines.erase(
        std::unique(lines.begin(), lines.end(), [](const Line& p, const Line& q) { return p.a == q.a && p.b == q.b; }),
        lines.end());

    // Cut pieces, their ends snapped, as vertex pairs.
    const auto cutList = cuts(lines);
    std::vector<Point2d> ends;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<double> ts = cutList[i];
        ts.push_back(0.0);
        ts.push_back(1.0);
        std::sort(ts.begin(), ts.end());
        const Vector2d d = lines[i].b - lines[i].a;
        for (std::size_t k = 1; k < ts.size(); ++k) {
            // The stored ends are used at both ends of a line, since computing them from the
            // parameter could add a rounding error. Each piece adds two entries, so entries 2k and
            // 2k + 1 belong together.
            ends.push_back(k == 1 ? lines[i].a : lines[i].a + ts[k - 1] * d);
            ends.push_back(k + 1 == ts.size() ? lines[i].b : lines[i].a + ts[k] * d);
        }
    }
    const std::vector<Point2d> snappedEnds = snapped(ends);
    std::vector<Point2d> vertices = snappedEnds;
    std::sort(vertices.begin(), vertices.end(), lexLess);
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    const auto vertexOf = [&](const Point2d& p) {
        // The search finds an exact match because `vertices` holds every snapped end.
        return static_cast<std::size_t>(
            std::lower_bound(vertices.begin(), vertices.end(), p, lexLess) - vertices.begin());
    };
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    for (std::size_t k = 0; k + 1 < snappedEnds.size(); k += 2) {
        const std::size_t u = vertexOf(snappedEnds[k]);
        const std::size_t v = vertexOf(snappedEnds[k + 1]);
        // Pieces whose ends snapped to one vertex vanish here, including those between repeated
        // cuts. Storing the smaller index first lets the unique step merge pieces that overlap.
        if (u != v) {
            edges.emplace_back(std::min(u, v), std::max(u, v));
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Half-edges 2e (u -> v) and 2e + 1 (v -> u); per vertex its outgoing ones counter-clockwise.
    const auto source = [&](std::size_t h) { return h % 2 == 0 ? edges[h / 2].first : edges[h / 2].second; };
    const auto target = [&](std::size_t h) { return h % 2 == 0 ? edges[h / 2].second : edges[h / 2].first; };
    const auto angle = [&](std::size_t h) {
        const Vector2d d = vertices[target(h)] - vertices[source(h)];
        return std::atan2(d.y(), d.x());
    };
    std::vector<std::vector<std::size_t>> outgoing(vertices.size());
    for (std::size_t h = 0; h < 2 * edges.size(); ++h) {
        outgoing[source(h)].push_back(h);
    }
    // The place of each half-edge in the sorted list of its source vertex, so the walk below finds
    // the next one without searching.
    std::vector<std::size_t> position(2 * edges.size());
    for (auto& out : outgoing) {
        std::sort(out.begin(), out.end(), [&](std::size_t p, std::size_t q) { return angle(p) < angle(q); });
        for (std::size_t i = 0; i < out.size(); ++i) {
            position[out[i]] = i;
        }
    }
    std::vector<char> used(2 * edges.size(), 0);
    std::vector<d2::Polygon> loops;
    for (std::size_t first = 0; first < 2 * edges.size(); ++first) {
        if (used[first]) {
            continue;
        }
        // A line that hangs off the face (a dead end) is walked out and back:
        // such a pair of a half-edge and its twin in a row covers nothing and
        // is cancelled, also across the loop's start.
        std::deque<std::size_t> walk;
        std::size_t h = first;
        // Each half-edge has exactly one successor and one predecessor, so the walk comes back to
        // `first` and never runs into an earlier loop.
        while (!used[h]) {
            used[h] = 1;
            // Flipping the lowest bit gives the twin: 6 and 7 are the two directions of edge 3.
            if (!walk.empty() && walk.back() == (h ^ 1u)) {
                walk.pop_back();
            } else {
                walk.push_back(h);
            }
            // Rightmost turn: the first outgoing half-edge counter-clockwise after the way back.
            const auto& out = outgoing[target(h)];
            const std::size_t back = h ^ 1u;
            // Arriving from the west at a vertex with outgoing angles 0, 90 and 180 degrees, the
            // way back is at position 2, so the next is (2 + 1) % 3 = 0, straight on to the east.
            // The line to the north is passed by, which is why outer borders are walked
            // counter-clockwise.
            h = out[(position[back] + 1) % out.size()];
        }
        while (walk.size() >= 2 && walk.front() == (walk.back() ^ 1u)) {
            walk.pop_front();
            walk.pop_back();
        }
        // Lines that enclose nothing, such as an open chain, cancel completely and give no loop.
        if (walk.empty()) {
            continue;
        }
        d2::Path chain;
        for (const std::size_t w : walk) {
            chain.push_back(d2::Segment(vertices[source(w)], vertices[target(w)]));
        }
        loops.emplace_back(d2::mergeSegments(chain, 1e-4));
    }
    return loops;
}

} // namespace nkgeo::d3tod2::detail
