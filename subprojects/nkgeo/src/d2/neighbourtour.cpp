#include "detail/neighbourtour.h"

#include "detail/pointtree.h"
#include "detail/segmenttour.h"

#include <nkcore/deadline.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2::detail {

namespace {

// How many nearest neighbours a point's moves try: ten take nearly all that
// more would on spread points, and keep the moves' cost linear.
constexpr std::size_t neighbourCount = 10;
// The longest run an Or-opt move carries elsewhere.
constexpr std::size_t longestMovedRun = 3;
// The fewest points for which the moves are well defined (a run of three,
// the legs either side of it and a leg elsewhere).
constexpr std::size_t fewestForMoves = 8;
// Coordinates up to 2^500 have squares and sums of squares far from overflow,
// and down to 2^-500 far from underflow.
constexpr int largestExponent = 500;
// A move must gain more than rounding: without it, legs of equal length
// could trade places again and again.
constexpr double minGain = 1e-12;

// 2-opt and Or-opt moves from the points whose surroundings changed, each
// trying only legs towards the point's nearest neighbours. A point is tried
// again only when a move changed one of its legs.
class LocalSearch {
public:
    LocalSearch(
        std::span<const Point2d> points, const std::vector<std::uint32_t>& neighbours, std::size_t k, SegmentTour& tour)
        : m_points(points)
        , m_neighbours(neighbours)
        , m_k(k)
        , m_tour(tour)
        , m_queued(points.size(), true)
    {
        m_queue = tour.order();
        m_count = m_queue.size();
    }

    void run(nkcore::DeadlineCheck& deadline)
    {
        while (m_count > 0) {
            deadline();
            const std::uint32_t a = m_queue[m_head];
            m_head = (m_head + 1) % m_queue.size();
            --m_count;
            m_queued[a] = false;
            if (!twoOpt(a)) {
                orOpt(a);
            }
        }
    }

private:
    double d(std::uint32_t a, std::uint32_t b) const { return distance(m_points[a], m_points[b]); }
    std::span<const std::uint32_t> neighboursOf(std::uint32_t a) const
    {
        return std::span<const std::uint32_t>(m_neighbours).subspan(a * m_k, m_k);
    }

    void push(std::uint32_t a)
    {
        if (!m_queued[a]) {
            m_queued[a] = true;
            m_queue[(m_head + m_count) % m_queue.size()] = a;
            ++m_count;
        }
    }

    // The best exchange of the leg from `a` (either way) with a leg from one
    // of its neighbours, where the new leg to the neighbour is the shorter.
    bool twoOpt(std::uint32_t a)
    {
        struct Move {
            std::uint32_t b, c, d;
        };
        double bestGain = 0.0;
        Move best {};
        for (const bool forward : { true, false }) {
            const std::uint32_t b = forward ? m_tour.next(a) : m_tour.prev(a);
            const double ab = d(a, b);
            for (const std::uint32_t c : neighboursOf(a)) {
                const double ac = d(a, c);
                if (!(ac < ab)) {
                    break;
                }
                const std::uint32_t e = forward ? m_tour.next(c) : m_tour.prev(c);
                if (c == b || e == a) {
                    continue;
                }
                const double removed = ab + d(c, e);
                const double gain = removed - (ac + d(b, e));
                if (gain > minGain * removed && gain > bestGain) {
                    bestGain = gain;
                    best = { b, c, e };
                }
            }
        }
        if (!(bestGain > 0.0)) {
            return false;
        }
        m_tour.exchange(a, best.b, best.c, best.d);
        for (const std::uint32_t x : { a, best.b, best.c, best.d }) {
            push(x);
        }
        return true;
    }

    // The best move of a run of one to three points that starts or ends at
    // `a` into a leg at one of a's neighbours, either way round.
    bool orOpt(std::uint32_t a)
    {
        struct Move {
            std::uint32_t s1, s2, u, v;
            bool reversed;
        };
        double bestGain = 0.0;
        Move best {};
        for (std::size_t length = 1; length <= longestMovedRun; ++length) {
            for (const bool forward : { true, false }) {
                if (length == 1 && !forward) {
                    continue;
                }
                // The run s1 .. s2 in the direction of next.
                std::uint32_t run[longestMovedRun] = { a, a, a };
                for (std::size_t k = 1; k < length; ++k) {
                    run[k] = forward ? m_tour.next(run[k - 1]) : m_tour.prev(run[k - 1]);
                }
                const std::uint32_t s1 = forward ? a : run[length - 1];
                const std::uint32_t s2 = forward ? run[length - 1] : a;
                const auto inRun = [&](std::uint32_t x) { return std::find(run, run + length, x) != run + length; };
                const std::uint32_t p = m_tour.prev(s1);
                const std::uint32_t nx = m_tour.next(s2);
                const double out = d(p, s1) + d(s2, nx);
                const double saved = out - d(p, nx);
                if (!(saved > minGain * out)) {
                    continue;
                }
                for (const std::uint32_t c : neighboursOf(a)) {
                    if (!(d(a, c) < saved)) {
                        break;
                    }
                    if (inRun(c)) {
                        continue;
                    }
                    const std::uint32_t legs[2][2] = { { c, m_tour.next(c) }, { m_tour.prev(c), c } };
                    for (const auto& leg : legs) {
                        const std::uint32_t u = leg[0];
                        const std::uint32_t v = leg[1];
                        if (inRun(u) || inRun(v)) {
                            continue;
                        }
                        const double uv = d(u, v);
                        const double straight = d(u, s1) + d(s2, v);
                        const double turned = d(u, s2) + d(s1, v);
                        const double removed = out + uv;
                        const double gain = saved - (std::min(straight, turned) - uv);
                        if (gain > minGain * removed && gain > bestGain) {
                            bestGain = gain;
                            best = { s1, s2, u, v, turned < straight };
                        }
                    }
                }
            }
        }
        if (!(bestGain > 0.0)) {
            return false;
        }
        moveRun(best.s1, best.s2, best.u, best.v, best.reversed);
        return true;
    }

    // Moves the run s1 .. s2 (in the direction of next) into the leg (u, v)
    // (v after u), as exchanges: first turned, between u and s2 and between
    // s1 and v, then straight again unless `reversed`.
    void moveRun(std::uint32_t s1, std::uint32_t s2, std::uint32_t u, std::uint32_t v, bool reversed)
    {
        const std::uint32_t p = m_tour.prev(s1);
        const std::uint32_t nx = m_tour.next(s2);
        if (u == nx) {
            m_tour.exchange(p, s1, nx, v);
        } else if (v == p) {
            m_tour.exchange(nx, s2, p, u);
        } else {
            m_tour.exchange(p, s1, u, v);
            m_tour.exchange(p, u, nx, s2);
        }
        if (!reversed) {
            m_tour.exchange(u, s2, s1, v);
        }
        for (const std::uint32_t x : { p, nx, s1, s2, u, v }) {
            push(x);
        }
    }

    std::span<const Point2d> m_points;
    const std::vector<std::uint32_t>& m_neighbours;
    std::size_t m_k;
    SegmentTour& m_tour;
    std::vector<std::uint32_t> m_queue;
    std::vector<bool> m_queued;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

// From the first point, always on to the nearest one not yet visited.
std::vector<std::uint32_t> nearestNeighbourOrder(std::span<const Point2d> points, PointTree& tree,
    const std::vector<std::uint32_t>& neighbours, std::size_t k, nkcore::DeadlineCheck& deadline)
{
    const std::size_t n = points.size();
    std::vector<bool> visited(n, false);
    std::vector<std::uint32_t> order;
    order.reserve(n);
    std::uint32_t current = 0;
    for (std::size_t step = 0; step < n; ++step) {
        deadline();
        order.push_back(current);
        visited[current] = true;
        tree.take(current);
        if (step + 1 == n) {
            break;
        }
        // The nearest not visited is the first such neighbour, if any is left.
        std::uint32_t following = static_cast<std::uint32_t>(n);
        for (std::size_t s = 0; s < k; ++s) {
            const std::uint32_t c = neighbours[current * k + s];
            if (!visited[c]) {
                following = c;
                break;
            }
        }
        current = following < n ? following : tree.nearestLeft(points[current]);
    }
    return order;
}

// The tour `order` after the moves. They run on the points renumbered in
// `byPlace`'s order (the tree's), where near points have near numbers and
// their data lie close in memory: the same moves, with far fewer cache misses
// on many points.
std::vector<std::uint32_t> improved(std::span<const Point2d> points, const std::vector<std::uint32_t>& byPlace,
    const std::vector<std::uint32_t>& neighbours, std::size_t k, std::vector<std::uint32_t> order,
    nkcore::DeadlineCheck& deadline)
{
    const std::size_t n = points.size();
    std::vector<std::uint32_t> number(n);
    for (std::size_t r = 0; r < n; ++r) {
        number[byPlace[r]] = static_cast<std::uint32_t>(r);
    }
    std::vector<Point2d> placed;
    placed.reserve(n);
    std::vector<std::uint32_t> near(n * k);
    for (std::size_t r = 0; r < n; ++r) {
        deadline();
        placed.push_back(points[byPlace[r]]);
        for (std::size_t s = 0; s < k; ++s) {
            near[r * k + s] = number[neighbours[byPlace[r] * k + s]];
        }
    }
    for (std::uint32_t& place : order) {
        place = number[place];
    }
    SegmentTour tour(order);
    LocalSearch(placed, near, k, tour).run(deadline);
    order = tour.order();
    for (std::uint32_t& place : order) {
        place = byPlace[place];
    }
    return order;
}

} // namespace

std::vector<std::uint32_t> neighbourTour(std::span<const Point2d> points)
{
    nkcore::DeadlineCheck deadline(256);
    // The finite points by place: coincident ones next to each other, and
    // each place once in `located`. Points at one place are best visited one
    // after the other (in their order), so the tour through the places is the
    // tour through all.
    std::vector<std::uint32_t> finite;
    std::vector<std::uint32_t> others;
    for (std::size_t i = 0; i < points.size(); ++i) {
        deadline();
        const auto index = static_cast<std::uint32_t>(i);
        (std::isfinite(points[i].x()) && std::isfinite(points[i].y()) ? finite : others).push_back(index);
    }
    // Polled through the comparisons: a stop ends the sort with the indices
    // in some order, and the tour with it.
    nkcore::DeadlineCheck comparisons(4096);
    std::sort(finite.begin(), finite.end(), [&](std::uint32_t a, std::uint32_t b) {
        comparisons();
        const Point2d& p = points[a];
        const Point2d& q = points[b];
        return p.x() < q.x() || (p.x() == q.x() && (p.y() < q.y() || (p.y() == q.y() && a < b)));
    });
    // The runs of `finite` at one place each, as (first, end).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
    for (std::uint32_t s = 0; s < finite.size(); ++s) {
        const Point2d& p = points[finite[s]];
        const Point2d& q = points[finite[places.empty() ? s : places.back().first]];
        if (places.empty() || !(p.x() == q.x() && p.y() == q.y())) {
            places.emplace_back(s, s);
        }
        ++places.back().second;
    }
    // Numbered by their first point, so that the tour starts at the first
    // point and, like the plain nearest-neighbour tour, takes the first of
    // equally near places: the tour is never longer than that one.
    std::sort(
        places.begin(), places.end(), [&](const auto& a, const auto& b) { return finite[a.first] < finite[b.first]; });
    // Scaled by a power of two where the squares of the coordinates would
    // overflow or vanish, so that the largest is 2^500: exact, so every
    // comparison of distances comes out as it would for everyday points, and
    // points far smaller than the largest keep some 150 decimal orders of room.
    double largest = 0.0;
    for (const std::uint32_t i : finite) {
        largest = std::max({ largest, std::abs(points[i].x()), std::abs(points[i].y()) });
    }
    const int exponent = largest > 0.0 ? std::ilogb(largest) : 0;
    const int shift = std::abs(exponent) > largestExponent ? largestExponent - exponent : 0;
    std::vector<Point2d> located;
    located.reserve(places.size());
    for (const auto& place : places) {
        const Point2d& p = points[finite[place.first]];
        located.push_back({ std::ldexp(p.x(), shift), std::ldexp(p.y(), shift) });
    }
    std::vector<std::uint32_t> tour;
    tour.reserve(points.size());
    if (!located.empty()) {
        PointTree tree(located);
        nkcore::checkDeadline();
        const std::size_t n = located.size();
        // Every place has k neighbours: there are more than k places.
        const std::size_t k = std::min(neighbourCount, n - 1);
        std::vector<std::uint32_t> neighbours(n * k);
        // In the tree's order, whose searches walk much the same nodes one after the other.
        for (const std::uint32_t i : tree.leafOrder()) {
            deadline();
            tree.nearest(i, std::span<std::uint32_t>(neighbours).subspan(i * k, k));
        }
        std::vector<std::uint32_t> order = nearestNeighbourOrder(located, tree, neighbours, k, deadline);
        if (n >= fewestForMoves) {
            order = improved(located, tree.leafOrder(), neighbours, k, order, deadline);
        }
        for (const std::uint32_t place : order) {
            tour.insert(tour.end(), finite.begin() + places[place].first, finite.begin() + places[place].second);
        }
    }
    tour.insert(tour.end(), others.begin(), others.end());
    return tour;
}

} // namespace nkgeo::d2::detail
