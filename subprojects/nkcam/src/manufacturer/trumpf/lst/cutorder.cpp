/*
 * Finds a cutting order with short travel by repeatedly tearing a stretch out of a closed tour and
 * putting its items back where they cost least. cutOrder uses this search on two levels:
 * orderGroup orders the children of each part, the part itself is appended, and then the groups
 * are ordered among each other. The search knows only positions from 0 to n-1; a Level supplies
 * the travel time and the permitted places, and the callers map positions back to contour numbers.
 * An empty result for a non-empty input means the search failed.
 */
#include <nkcore/xoroshiro128plus.h>

#include <nkcam/cuttingtime.h>
#include <nkcam/manufacturer/trumpf/lst/cutorder.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

namespace kelo::cam {

namespace {

using Tour = std::vector<std::uint32_t>;
using Generator = nkcore::Xoroshiro128Plus;

// The fixed seeds make the same contours give the same order on each run.
constexpr std::uint64_t seed0 = 0xf85ceb1b949c9140ULL;
constexpr std::uint64_t seed1 = 0xda8da974ea24d843ULL;
constexpr int iterations = 64;
constexpr double acceleration = 10000.0; // mm/s²
// This is 200 m/min.
constexpr double maxSpeed = 10000.0 / 3.0; // mm/s

double travelTime(const nkgeo::Point2d& a, const nkgeo::Point2d& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return nkcam::traversalTime(std::sqrt(dx * dx + dy * dy), 0.0, 0.0, acceleration, maxSpeed);
}

// The level's rules: the travel time between two items and the places
// (positions k: before the item at k; the tour's size: at the end) tried
// for an item, in the order they are tried.
struct Level {
    std::function<double(std::uint32_t, std::uint32_t)> time;
    std::function<std::vector<std::size_t>(const Tour&, std::uint32_t, std::size_t& fallback)> places;
};

double tourCost(const Level& level, const Tour& tour)
{
    if (tour.empty()) {
        return 0.0;
    }
    // The tour is closed, so the way from the last item back to the first counts too.
    double cost = level.time(tour.back(), tour.front());
    for (std::size_t k = 0; k + 1 < tour.size(); ++k) {
        cost += level.time(tour[k], tour[k + 1]);
    }
    return cost;
}

// Removes a cyclic stretch of the tour and shuffles it. The shuffle is our
// own Fisher-Yates draw from the same generator, so that the order is the
// same with every standard library.
Tour ruinSegment(Generator& random, Tour& tour)
{
    const std::uint64_t n = tour.size();
    // The tour must not be empty, as n divides. i lies in 0 to n-1 and j in 1 to n; equal values
    // remove nothing, and j below i wraps round: with n = 5, i = 3 and j = 1 the items at 3, 4 and
    // 0 go, those at 1 and 2 stay.
    const auto i = static_cast<std::size_t>(random() % n);
    const auto j = static_cast<std::size_t>(random() % n + 1);
    Tour removed;
    if (j >= i) {
        removed.assign(tour.begin() + static_cast<std::ptrdiff_t>(i), tour.begin() + static_cast<std::ptrdiff_t>(j));
        tour.erase(tour.begin() + static_cast<std::ptrdiff_t>(i), tour.begin() + static_cast<std::ptrdiff_t>(j));
    } else {
        removed.assign(tour.begin() + static_cast<std::ptrdiff_t>(i), tour.end());
        removed.insert(removed.end(), tour.begin(), tour.begin() + static_cast<std::ptrdiff_t>(j));
        // The tail goes first; erasing the front before it would shift the position i.
        tour.erase(tour.begin() + static_cast<std::ptrdiff_t>(i), tour.end());
        tour.erase(tour.begin(), tour.begin() + static_cast<std::ptrdiff_t>(j));
    }
    for (std::size_t k = removed.size(); k > 1; --k) {
        std::swap(removed[k - 1], removed[static_cast<std::size_t>(random() % k)]);
    }
    return removed;
}

void recreate(const Level& level, Tour& tour, const Tour& removed)
{
    for (const std::uint32_t x : removed) {
        if (tour.empty()) {
            tour.push_back(x);
            continue;
        }
        std::size_t fallback = tour.size();
        std::optional<std::size_t> best;
        double bestCost = 0.0;
        for (const std::size_t k : level.places(tour, x, fallback)) {
            const std::uint32_t a = k == 0 || k == tour.size() ? tour.back() : tour[k - 1];
            const std::uint32_t b = k == tour.size() ? tour.front() : tour[k];
            // The detour x adds between a and b: ways of 3 and 4 in place of one of 5 cost 2. On a
            // tie the place tried first stays.
            const double cost = level.time(a, x) + level.time(x, b) - level.time(a, b);
            if (!best || cost < bestCost) {
                best = k;
                bestCost = cost;
            }
        }
        tour.insert(tour.begin() + static_cast<std::ptrdiff_t>(best.value_or(fallback)), x);
    }
}

std::optional<Tour> search(const Level& level, Tour current)
{
    Generator random(seed0, seed1);
    const std::size_t items = current.size();
    Tour best = current;
    // The starting tour is not costed, so the first rebuilt tour is accepted even if it is longer;
    // after that only a cheaper one replaces the best. A NaN cost never compares as less, so a
    // search that sees nothing else ends in nullopt.
    double bestCost = std::numeric_limits<double>::max();
    for (int iteration = 0; iteration < iterations; ++iteration) {
        const Tour removed = ruinSegment(random, current);
        recreate(level, current, removed);
        const double cost = tourCost(level, current);
        if (cost < bestCost) {
            best = current;
            bestCost = cost;
        } else {
            current = best;
        }
    }
    if (bestCost < std::numeric_limits<double>::max() && best.size() == items) {
        return best;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::uint32_t> orderGroup(const CutOrderContours& contours, const std::vector<std::uint32_t>& group)
{
    if (group.empty()) {
        return {};
    }
    Level level;
    level.time = [&](std::uint32_t a, std::uint32_t b) {
        const nkgeo::Point2d& p = contours.startPoints[group[a]];
        const nkgeo::Point2d& q = contours.startPoints[group[b]];
        const double dx = q.x() - p.x();
        const double dy = q.y() - p.y();
        // Start points less than 1e-4 mm apart count as one.
        return dx * dx + dy * dy < 1e-8 ? 0.0 : travelTime(p, q);
    };
    level.places = [](const Tour& tour, std::uint32_t, std::size_t&) {
        // Place 0 is left out because in a closed tour it costs the same as the end, which is
        // always offered; fallback can therefore stay untouched.
        std::vector<std::size_t> places { tour.size() };
        for (std::size_t k = 1; k < tour.size(); ++k) {
            places.push_back(k);
        }
        return places;
    };
    Tour initial(group.size());
    std::iota(initial.begin(), initial.end(), 0U);
    const std::optional<Tour> best = search(level, initial);
    if (!best) {
        return {};
    }
    std::vector<std::uint32_t> ordered;
    for (const std::uint32_t position : *best) {
        ordered.push_back(group[position]);
    }
    return ordered;
}

std::vector<std::uint32_t> cutOrder(const CutOrderContours& contours)
{
    const std::vector<std::uint32_t>& parts = contours.parts;
    if (parts.empty()) {
        return {};
    }
    std::vector<std::vector<std::uint32_t>> groups;
    for (const std::uint32_t part : parts) {
        std::vector<std::uint32_t> group = orderGroup(contours, contours.children[part]);
        // With the part last in its group, the travel between groups runs from the part's start
        // point to that of the next group's first contour.
        group.push_back(part);
        groups.push_back(std::move(group));
    }
    auto encloses = [&](std::uint32_t a, std::uint32_t b) {
        const auto& inside = contours.enclosedParts[parts[a]];
        return std::find(inside.begin(), inside.end(), parts[b]) != inside.end();
    };

    Level level;
    level.time = [&](std::uint32_t a, std::uint32_t b) {
        return travelTime(contours.startPoints[groups[a].back()], contours.startPoints[groups[b].front()]);
    };
    level.places = [&](const Tour& tour, std::uint32_t x, std::size_t& fallback) {
        // Never before a part nested in x's holes, never after a part whose
        // holes hold x: cutting the outer part first would drop x with the scrap.
        std::size_t upper = tour.size();
        for (std::size_t k = 0; k < tour.size(); ++k) {
            if (encloses(tour[k], x)) {
                upper = k;
                break;
            }
        }
        std::size_t lower = 1;
        for (std::size_t k = tour.size(); k-- > 0;) {
            if (encloses(x, tour[k])) {
                // The place right behind the nested part is not tried. In a tour of 5 with a part
                // nested in x at 1 and a part around x at 4, lower is 3 and upper is 4: only place
                // 3 is costed, and 4 is the fallback.
                lower = k + 2;
                break;
            }
        }
        fallback = upper;
        std::vector<std::size_t> places;
        for (std::size_t k = lower; k < upper; ++k) {
            places.push_back(k);
        }
        return places;
    };
    Tour initial(parts.size());
    std::iota(initial.begin(), initial.end(), 0U);
    // The places keep the nesting order only if the starting tour has it. A part around others
    // sorts after them because it lists more enclosed parts, provided the lists include the deeper
    // nested ones; ties stay in the order of parts.
    std::stable_sort(initial.begin(), initial.end(), [&](std::uint32_t a, std::uint32_t b) {
        return contours.enclosedParts[parts[a]].size() < contours.enclosedParts[parts[b]].size();
    });
    const std::optional<Tour> best = search(level, initial);
    if (!best) {
        return {};
    }
    std::vector<std::uint32_t> order;
    for (const std::uint32_t position : *best) {
        order.insert(order.end(), groups[position].begin(), groups[position].end());
    }
    return order;
}

} // namespace kelo::cam
