#include <nkgeo/d2/tour.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d2 {

namespace {

constexpr int rounds = 256;
constexpr std::uint64_t seed0 = 0xF85CEB1B949C9140ULL;
constexpr std::uint64_t seed1 = 0xDA8DA974EA24D843ULL;

double dist(const Point2d& a, const Point2d& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

// Ties keep the earlier place, the place after the last index first; the
// costs are evaluated term by term in this order so that ties stay ties.
void insertCheapest(std::vector<std::uint32_t>& tour, std::uint32_t index, std::span<const Point2d> points)
{
    if (tour.size() < 2) {
        tour.push_back(index);
        return;
    }
    const Point2d& a = points[index];
    const Point2d& first = points[tour.front()];
    const Point2d& last = points[tour.back()];
    double best = dist(a, first) + dist(last, a) - dist(last, first);
    std::size_t place = tour.size();
    for (std::size_t k = 1; k < tour.size(); ++k) {
        const Point2d& p = points[tour[k - 1]];
        const Point2d& q = points[tour[k]];
        const double cost = dist(a, q) + dist(p, a) - dist(p, q);
        if (cost < best) {
            best = cost;
            place = k;
        }
    }
    tour.insert(tour.begin() + static_cast<std::ptrdiff_t>(place), index);
}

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
    Xoroshiro128Plus generator(seed0, seed1);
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
        for (const std::uint32_t index : removed) {
            insertCheapest(tour, index, points);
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
