#include "detail/neighbourtour.h"

#include <nkcore/deadline.h>
#include <nkcore/xoroshiro128plus.h>
#include <nkgeo/d2/tour.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d2 {

namespace {

constexpr int rounds = 256;
// Reinsertion costs some 128 n^2 distances: half a second at this size.
// Larger sets take the nearest-neighbour tour improved by local moves, whose
// cost grows with about n log n.
constexpr std::size_t reinsertionLimit = 1000;
constexpr std::uint64_t seed0 = 0xF85CEB1B949C9140ULL;
constexpr std::uint64_t seed1 = 0xDA8DA974EA24D843ULL;

double dist(const Point2d& a, const Point2d& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The tour being rebuilt, with the lengths of its legs kept beside it so that
// each candidate place costs one new distance. Distances are symmetric to the
// last bit, so a kept leg is the very value a fresh evaluation would give.
class Insertion {
public:
    Insertion(std::vector<std::uint32_t>& tour, std::span<const Point2d> points)
        : m_tour(tour)
        , m_points(points)
    {
        reset();
    }

    // Ties keep the earlier place, the place after the last index first; each
    // cost is evaluated term by term in the order |A - T[k]| + |T[k-1] - A| - |T[k-1] - T[k]|.
    void insert(std::uint32_t index)
    {
        const std::size_t m = m_tour.size();
        if (m < 2) {
            m_tour.push_back(index);
            reset();
            return;
        }
        const Point2d& a = m_points[index];
        m_toA.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            m_toA[k] = dist(a, m_points[m_tour[k]]);
        }
        double best = m_toA[0] + m_toA[m - 1] - m_closing;
        std::size_t place = m;
        for (std::size_t k = 1; k < m; ++k) {
            const double cost = m_toA[k] + m_toA[k - 1] - m_legs[k];
            if (cost < best) {
                best = cost;
                place = k;
            }
        }
        if (place == m) {
            m_tour.push_back(index);
            m_legs.push_back(m_toA[m - 1]);
            m_closing = m_toA[0];
        } else {
            m_tour.insert(m_tour.begin() + static_cast<std::ptrdiff_t>(place), index);
            m_legs[place] = m_toA[place - 1];
            m_legs.insert(m_legs.begin() + static_cast<std::ptrdiff_t>(place + 1), m_toA[place]);
        }
    }

    void reset()
    {
        const std::size_t m = m_tour.size();
        m_legs.assign(m, 0.0);
        for (std::size_t k = 1; k < m; ++k) {
            m_legs[k] = dist(m_points[m_tour[k - 1]], m_points[m_tour[k]]);
        }
        m_closing = m >= 2 ? dist(m_points[m_tour.back()], m_points[m_tour.front()]) : 0.0;
    }

private:
    std::vector<std::uint32_t>& m_tour;
    std::span<const Point2d> m_points;
    // m_legs[k]: |T[k-1] - T[k]| for k >= 1.
    std::vector<double> m_legs;
    double m_closing = 0.0;
    std::vector<double> m_toA;
};

} // namespace

double closedLength(std::span<const Point2d> points, std::span<const std::uint32_t> tour)
{
    double length = 0.0;
    for (std::size_t k = 0; k + 1 < tour.size(); ++k) {
        length += dist(points[tour[k]], points[tour[k + 1]]);
    }
    if (!tour.empty()) {
        length += dist(points[tour.back()], points[tour.front()]);
    }
    return length;
}

std::vector<std::uint32_t> shortTour(std::span<const Point2d> points)
{
    const std::size_t n = points.size();
    if (n == 0) {
        return {};
    }
    if (n > reinsertionLimit) {
        return detail::neighbourTour(points);
    }
    // One reinsertion walks the whole tour: checked every few of them.
    nkcore::DeadlineCheck deadline(16);
    std::vector<std::uint32_t> tour(n);
    for (std::size_t i = 0; i < n; ++i) {
        tour[i] = static_cast<std::uint32_t>(i);
    }
    std::vector<std::uint32_t> best = tour;
    double bestLength = std::numeric_limits<double>::max();
    std::vector<std::uint32_t> removed;
    std::vector<std::uint32_t> kept;
    removed.reserve(n);
    kept.reserve(n);
    nkcore::Xoroshiro128Plus generator(seed0, seed1);
    for (int round = 0; round < rounds; ++round) {
        const std::size_t i = static_cast<std::size_t>(generator() % n);
        const std::size_t j = static_cast<std::size_t>(generator() % n);
        removed.clear();
        kept.clear();
        if (j + 1 < i) {
            removed.insert(removed.end(), tour.begin() + static_cast<std::ptrdiff_t>(i), tour.end());
            removed.insert(removed.end(), tour.begin(), tour.begin() + static_cast<std::ptrdiff_t>(j + 1));
            kept.insert(kept.end(), tour.begin() + static_cast<std::ptrdiff_t>(j + 1),
                tour.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            removed.insert(removed.end(), tour.begin() + static_cast<std::ptrdiff_t>(i),
                tour.begin() + static_cast<std::ptrdiff_t>(j + 1));
            kept.insert(kept.end(), tour.begin(), tour.begin() + static_cast<std::ptrdiff_t>(i));
            kept.insert(kept.end(), tour.begin() + static_cast<std::ptrdiff_t>(j + 1), tour.end());
        }
        // libstdc++'s shuffle is the uniform shuffle whose draws the pinned tours depend on.
        std::shuffle(removed.begin(), removed.end(), generator);
        tour.swap(kept);
        Insertion insertion(tour, points);
        for (const std::uint32_t index : removed) {
            deadline();
            insertion.insert(index);
        }
        const double length = closedLength(points, tour);
        if (bestLength <= length) {
            tour = best;
        } else {
            best = tour;
            bestLength = length;
        }
    }
    return best;
}

} // namespace nkgeo::d2
