#include "detail/curvetour.h"

#include <nkcore/deadline.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nkgeo::d2::detail {

namespace {

// How far along the tour a local move looks: each pass costs n times this,
// and points near on the curve are mostly near in the plane.
constexpr std::size_t window = 24;
// Longer runs are seldom worth moving once the short ones have settled.
constexpr std::size_t longestMovedRun = 3;
// Three passes take nearly all that more would (within 0.2% of eight in a
// square of random points).
constexpr int maxPasses = 3;
// A move must gain more than rounding: without it, legs of equal length
// could trade places pass after pass.
constexpr double minGain = 1e-12;

double dist(const Point2d& a, const Point2d& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The distance along the Hilbert curve of order 32 of the cell (x, y).
std::uint64_t hilbertKey(std::uint32_t x, std::uint32_t y)
{
    std::uint64_t d = 0;
    for (std::uint32_t s = std::uint32_t { 1 } << 31; s != 0; s >>= 1) {
        const std::uint32_t rx = (x & s) != 0 ? 1 : 0;
        const std::uint32_t ry = (y & s) != 0 ? 1 : 0;
        d += std::uint64_t { s } * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = ~x;
                y = ~y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

struct Range {
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();

    void add(double v)
    {
        if (std::isfinite(v)) {
            lower = std::min(lower, v);
            upper = std::max(upper, v);
        }
    }

    // The cell of v among 2^32 across the range. Halved first, so that the
    // width of a range of huge coordinates stays finite; what is not finite
    // goes to an end.
    std::uint32_t cell(double v) const
    {
        if (!(v >= lower)) {
            return 0;
        }
        if (!(v <= upper)) {
            return std::numeric_limits<std::uint32_t>::max();
        }
        const double width = upper / 2 - lower / 2;
        if (!(width > 0)) {
            return 0;
        }
        const double f = std::min((v / 2 - lower / 2) / width, 1.0);
        return static_cast<std::uint32_t>(f * 4294967295.0);
    }
};

std::vector<std::uint32_t> curveOrder(std::span<const Point2d> points, nkcore::DeadlineCheck& deadline)
{
    Range xs;
    Range ys;
    for (const Point2d& p : points) {
        xs.add(p.x());
        ys.add(p.y());
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        deadline();
        keyed[i] = { hilbertKey(xs.cell(points[i].x()), ys.cell(points[i].y())), static_cast<std::uint32_t>(i) };
    }
    nkcore::checkDeadline();
    // Keys with their indices are unique: the order is the input's alone.
    std::sort(keyed.begin(), keyed.end());
    nkcore::checkDeadline();
    std::vector<std::uint32_t> tour(points.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        tour[i] = keyed[i].second;
    }
    return tour;
}

class LocalMoves {
public:
    LocalMoves(std::vector<std::uint32_t>& tour, std::span<const Point2d> points, nkcore::DeadlineCheck& deadline)
        : m_tour(tour)
        , m_points(points)
        , m_deadline(deadline)
    {
    }

    // Reverses a stretch of at most `window` points where that shortens the
    // tour: legs (t[i], t[i+1]) and (t[j], t[j+1]) become (t[i], t[j]) and
    // (t[i+1], t[j+1]).
    bool reversals()
    {
        const std::size_t n = m_tour.size();
        bool improved = false;
        for (std::size_t i = 0; i + 3 < n; ++i) {
            m_deadline();
            double ab = dist(at(i), at(i + 1));
            const std::size_t last = std::min(n - 1, i + window);
            for (std::size_t j = i + 2; j <= last; ++j) {
                if (i == 0 && j == n - 1) {
                    break;
                }
                const Point2d& c = at(j);
                const Point2d& d = at((j + 1) % n);
                const double before = ab + dist(c, d);
                const double after = dist(at(i), c) + dist(at(i + 1), d);
                if (after < before - minGain * before) {
                    std::reverse(m_tour.begin() + static_cast<std::ptrdiff_t>(i + 1),
                        m_tour.begin() + static_cast<std::ptrdiff_t>(j + 1));
                    ab = dist(at(i), at(i + 1));
                    improved = true;
                }
            }
        }
        return improved;
    }

    // Moves a run of one to `longestMovedRun` points, either way round, into
    // a leg at most `window` places before or after it where that shortens
    // the tour.
    bool runMoves()
    {
        const std::size_t n = m_tour.size();
        bool improved = false;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            m_deadline();
            for (std::size_t length = 1; length <= longestMovedRun && i + length < n; ++length) {
                if (moveRun(i, length)) {
                    improved = true;
                    break;
                }
            }
        }
        return improved;
    }

private:
    const Point2d& at(std::size_t position) const { return m_points[m_tour[position]]; }

    // The run t[i .. i+length-1] between t[i-1] and t[i+length].
    bool moveRun(std::size_t i, std::size_t length)
    {
        const std::size_t n = m_tour.size();
        const std::size_t end = i + length;
        const Point2d& p = at(i - 1);
        const Point2d& first = at(i);
        const Point2d& last = at(end - 1);
        const Point2d& q = at(end);
        const double gain = dist(p, first) + dist(last, q) - dist(p, q);
        if (!(gain > 0)) {
            return false;
        }
        const auto cost = [&](std::size_t j, bool& reversed) {
            const Point2d& x = at(j);
            const Point2d& y = at(j + 1);
            const double forward = dist(x, first) + dist(last, y);
            const double backward = dist(x, last) + dist(first, y);
            reversed = backward < forward;
            return (reversed ? backward : forward) - dist(x, y);
        };
        std::size_t bestLeg = n;
        bool bestReversed = false;
        double bestCost = gain - minGain * gain;
        const std::size_t afterLast = std::min(n - 2, end + window);
        for (std::size_t j = end; j <= afterLast; ++j) {
            bool reversed = false;
            const double c = cost(j, reversed);
            if (c < bestCost) {
                bestCost = c;
                bestLeg = j;
                bestReversed = reversed;
            }
        }
        const std::size_t beforeFirst = i >= window + 1 ? i - 1 - window : 0;
        for (std::size_t j = beforeFirst; j + 2 <= i; ++j) {
            bool reversed = false;
            const double c = cost(j, reversed);
            if (c < bestCost) {
                bestCost = c;
                bestLeg = j;
                bestReversed = reversed;
            }
        }
        if (bestLeg == n) {
            return false;
        }
        const auto begin = m_tour.begin();
        std::ptrdiff_t placed = 0;
        if (bestLeg >= end) {
            std::rotate(begin + static_cast<std::ptrdiff_t>(i), begin + static_cast<std::ptrdiff_t>(end),
                begin + static_cast<std::ptrdiff_t>(bestLeg + 1));
            placed = static_cast<std::ptrdiff_t>(bestLeg + 1 - length);
        } else {
            std::rotate(begin + static_cast<std::ptrdiff_t>(bestLeg + 1), begin + static_cast<std::ptrdiff_t>(i),
                begin + static_cast<std::ptrdiff_t>(end));
            placed = static_cast<std::ptrdiff_t>(bestLeg + 1);
        }
        if (bestReversed) {
            std::reverse(begin + placed, begin + placed + static_cast<std::ptrdiff_t>(length));
        }
        return true;
    }

    std::vector<std::uint32_t>& m_tour;
    std::span<const Point2d> m_points;
    nkcore::DeadlineCheck& m_deadline;
};

} // namespace

std::vector<std::uint32_t> curveTour(std::span<const Point2d> points)
{
    nkcore::DeadlineCheck deadline(256);
    std::vector<std::uint32_t> tour = curveOrder(points, deadline);
    LocalMoves moves(tour, points, deadline);
    for (int pass = 0; pass < maxPasses; ++pass) {
        const bool reversed = moves.reversals();
        const bool moved = moves.runMoves();
        if (!reversed && !moved) {
            break;
        }
    }
    return tour;
}

} // namespace nkgeo::d2::detail
