// The segmented tour of many points against a tour in one plain array: after
// every exchange both are the same cycle, through splits of segments, turns
// of whole segments, turns within one and the layouts anew.
#include "d2/detail/segmenttour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using nkgeo::d2::detail::SegmentTour;

// A closed tour in one array, reversed point by point.
class PlainTour {
public:
    explicit PlainTour(std::vector<std::uint32_t> order)
        : m_order(std::move(order))
        , m_position(m_order.size())
    {
        for (std::size_t k = 0; k < m_order.size(); ++k) {
            m_position[m_order[k]] = k;
        }
    }

    std::uint32_t next(std::uint32_t a) const { return m_order[(m_position[a] + 1) % m_order.size()]; }
    std::uint32_t prev(std::uint32_t a) const { return m_order[(m_position[a] + m_order.size() - 1) % m_order.size()]; }

    // Legs (a, b) and (c, d), b after a and d after c one way round, become (a, c) and (b, d).
    void exchange(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
    {
        if (next(a) == b) {
            reverse(m_position[b], m_position[c]);
        } else {
            reverse(m_position[a], m_position[d]);
        }
    }

private:
    // Reverses positions i forward to j, round the end if need be.
    void reverse(std::size_t i, std::size_t j)
    {
        const std::size_t n = m_order.size();
        const std::size_t swaps = ((j + n - i) % n + 1) / 2;
        for (std::size_t s = 0; s < swaps; ++s) {
            std::swap(m_order[i], m_order[j]);
            m_position[m_order[i]] = i;
            m_position[m_order[j]] = j;
            i = (i + 1) % n;
            j = (j + n - 1) % n;
        }
    }

    std::vector<std::uint32_t> m_order;
    std::vector<std::size_t> m_position;
};

// Whether both tours have the same neighbours at every point, and the
// segmented tour's order walks its own cycle through every point once.
testing::AssertionResult sameCycle(const SegmentTour& tour, const PlainTour& plain, std::size_t n)
{
    for (std::uint32_t a = 0; a < n; ++a) {
        std::pair<std::uint32_t, std::uint32_t> got { tour.next(a), tour.prev(a) };
        std::pair<std::uint32_t, std::uint32_t> expected { plain.next(a), plain.prev(a) };
        if (got != expected && got != std::make_pair(expected.second, expected.first)) {
            return testing::AssertionFailure() << "point " << a << " lies between " << got.second << " and "
                                               << got.first << ", not " << expected.second << " and " << expected.first;
        }
        if (tour.prev(tour.next(a)) != a) {
            return testing::AssertionFailure() << "the point after " << a << " has another before it";
        }
    }
    const std::vector<std::uint32_t> order = tour.order();
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (tour.next(order[k]) != order[(k + 1) % order.size()]) {
            return testing::AssertionFailure() << "the order leaves its cycle at place " << k;
        }
    }
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> all(n);
    std::iota(all.begin(), all.end(), 0u);
    if (sorted != all) {
        return testing::AssertionFailure() << "the order is no permutation";
    }
    return testing::AssertionSuccess();
}

TEST(SegmentTour, ExchangesGiveTheSameCycleAsOnePlainArray)
{
    for (const std::size_t n : { 1, 2, 3, 4, 5, 8, 9, 17, 50, 400, 1000 }) {
        SCOPED_TRACE(std::to_string(n) + " points");
        std::mt19937_64 random(n);
        std::vector<std::uint32_t> start(n);
        std::iota(start.begin(), start.end(), 0u);
        std::shuffle(start.begin(), start.end(), random);
        SegmentTour tour(start);
        PlainTour plain(start);
        ASSERT_TRUE(sameCycle(tour, plain, n));
        if (n < 4) {
            continue;
        }
        std::uniform_int_distribution<std::uint32_t> point(0, static_cast<std::uint32_t>(n - 1));
        for (int move = 0; move < 1500; ++move) {
            // Legs both ways round, between points anywhere or a few steps apart.
            const bool forward = move % 2 == 0;
            const auto step = [&](std::uint32_t x) { return forward ? tour.next(x) : tour.prev(x); };
            const std::uint32_t a = point(random);
            std::uint32_t c = point(random);
            if (move % 3 == 0) {
                c = a;
                for (std::uint32_t s = 2 + point(random) % 12; s > 0; --s) {
                    c = step(c);
                }
            }
            const std::uint32_t b = step(a);
            const std::uint32_t d = step(c);
            if (c == a || c == b || d == a) {
                continue;
            }
            tour.exchange(a, b, c, d);
            plain.exchange(a, b, c, d);
            ASSERT_TRUE(sameCycle(tour, plain, n)) << "after move " << move;
        }
    }
}

} // namespace
