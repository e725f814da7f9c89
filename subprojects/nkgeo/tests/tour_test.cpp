// The short closed tour: its generator, its results and their stability, and
// the tour of many points: short, and ended by the run's stop.
#include "tourpoints.h"

#include <kelo/testing/timefactor.h>
#include <nkcore/deadline.h>
#include <nkcore/xoroshiro128plus.h>
#include <nkgeo/d2/tour.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::closedLength;
using nkgeo::d2::shortTour;
using tourpoints::randomPoints;

bool isPermutation(std::vector<std::uint32_t> tour, std::size_t n)
{
    std::sort(tour.begin(), tour.end());
    std::vector<std::uint32_t> expected(n);
    std::iota(expected.begin(), expected.end(), 0u);
    return tour == expected;
}

TEST(Xoroshiro128Plus, FirstDrawsOfTheTourSeed)
{
    // Computed by an independent implementation of the published generator.
    nkcore::Xoroshiro128Plus g(0xF85CEB1B949C9140ULL, 0xDA8DA974EA24D843ULL);
    EXPECT_EQ(g(), 0xd2ea94907ec16983ULL);
    EXPECT_EQ(g(), 0xbdbb43e70e46ee42ULL);
    EXPECT_EQ(g(), 0xd728a79a495bb14bULL);
}

TEST(ShortTour, SmallInputs)
{
    EXPECT_TRUE(shortTour({}).empty());
    const std::vector<Point2d> one { { 3.0, 4.0 } };
    EXPECT_EQ(shortTour(one), (std::vector<std::uint32_t> { 0 }));
    const std::vector<Point2d> two { { 0.0, 0.0 }, { 1.0, 0.0 } };
    EXPECT_TRUE(isPermutation(shortTour(two), 2));
    const std::vector<Point2d> same { { 1.0, 1.0 }, { 1.0, 1.0 }, { 1.0, 1.0 } };
    EXPECT_TRUE(isPermutation(shortTour(same), 3));
}

TEST(ShortTour, CrossingSquareComesBackAlongItsSides)
{
    const std::vector<Point2d> square { { 0.0, 0.0 }, { 1.0, 1.0 }, { 1.0, 0.0 }, { 0.0, 1.0 } };
    const auto tour = shortTour(square);
    ASSERT_TRUE(isPermutation(tour, 4));
    EXPECT_DOUBLE_EQ(closedLength(square, tour), 4.0);
}

TEST(ShortTour, ScrambledCircleComesBackInCircularOrder)
{
    const int order[] = { 3, 0, 5, 1, 4, 2 };
    std::vector<Point2d> points;
    for (const int k : order) {
        points.push_back({ std::cos(k * M_PI / 3.0), std::sin(k * M_PI / 3.0) });
    }
    const auto tour = shortTour(points);
    ASSERT_TRUE(isPermutation(tour, 6));
    EXPECT_NEAR(closedLength(points, tour), 6.0, 1e-12);
}

// The generator's fixed seed and libstdc++'s shuffle make the tour a function of
// the input alone; a change of either shows here.
TEST(ShortTour, PinnedTour)
{
    std::vector<Point2d> points;
    for (int k = 0; k < 12; ++k) {
        points.push_back({ static_cast<double>((k * 7) % 12), static_cast<double>((k * 5) % 7) });
    }
    const auto tour = shortTour(points);
    ASSERT_TRUE(isPermutation(tour, points.size()));
    EXPECT_EQ(tour, shortTour(points));
    EXPECT_EQ(tour, (std::vector<std::uint32_t> { 8, 1, 11, 4, 9, 2, 0, 7, 6, 3, 10, 5 }));
}

// How a tour in a thread of its own ended: with the run's stop, or with its order.
struct Outcome {
    bool stopped = false;
    std::vector<std::uint32_t> tour;
};

// The tour of `points` under `stop` (none: outside a run), in a thread of its
// own; nothing when it has not ended within a watchdog far beyond what it
// needs, so that a tour that takes its time fails the test rather than
// holding it up. The thread is detached: such a tour is left behind.
std::optional<Outcome> guardedTour(std::vector<Point2d> points, std::shared_ptr<nkcore::RunStop> stop = nullptr)
{
    auto input = std::make_shared<const std::vector<Point2d>>(std::move(points));
    auto outcome = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> ended = outcome->get_future();
    std::thread([input, stop, outcome] {
        const nkcore::ScopedRunStop run(stop);
        try {
            outcome->set_value(Outcome { false, shortTour(*input) });
        } catch (const nkcore::DeadlineExceeded&) {
            outcome->set_value(Outcome { true, {} });
        }
    }).detach();
    if (ended.wait_for(kelo::testing::scaled(std::chrono::seconds(40))) != std::future_status::ready) {
        return std::nullopt;
    }
    return ended.get();
}

// No closed tour is shorter than half the sum, over its points, of the
// distances to their nearest and second nearest other point: the two legs at
// a point are at least that long. Found on a grid of cells of about two
// points each, ring by ring, until the ring reaches past the second distance.
double neighbourBound(const std::vector<Point2d>& points)
{
    double lower = std::numeric_limits<double>::max();
    double upper = std::numeric_limits<double>::lowest();
    for (const Point2d& p : points) {
        lower = std::min({ lower, p.x(), p.y() });
        upper = std::max({ upper, p.x(), p.y() });
    }
    const int side = std::max(1, static_cast<int>(std::sqrt(points.size() / 2.0)));
    const double cell = (upper - lower) / side;
    const auto cellOf = [&](double v) { return std::min(side - 1, static_cast<int>((v - lower) / cell)); };
    std::vector<std::vector<std::size_t>> cells(static_cast<std::size_t>(side) * side);
    for (std::size_t i = 0; i < points.size(); ++i) {
        cells[cellOf(points[i].y()) * side + cellOf(points[i].x())].push_back(i);
    }
    double bound = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int cx = cellOf(points[i].x());
        const int cy = cellOf(points[i].y());
        double first = std::numeric_limits<double>::infinity();
        double second = first;
        for (int ring = 0; ring <= side && !(second <= (ring - 1) * cell); ++ring) {
            for (int y = cy - ring; y <= cy + ring; ++y) {
                for (int x = cx - ring; x <= cx + ring; ++x) {
                    if (x < 0 || y < 0 || x >= side || y >= side
                        || std::max(std::abs(x - cx), std::abs(y - cy)) != ring) {
                        continue;
                    }
                    for (const std::size_t j : cells[y * side + x]) {
                        if (j == i) {
                            continue;
                        }
                        const double d = std::hypot(points[i].x() - points[j].x(), points[i].y() - points[j].y());
                        if (d < first) {
                            second = first;
                            first = d;
                        } else if (d < second) {
                            second = d;
                        }
                    }
                }
            }
        }
        bound += (first + second) / 2.0;
    }
    return bound;
}

// A tour of many points visits each once, the same for the same input, and is
// not much longer than the shortest: within a factor of a bound below the
// shortest tour, or of the shortest itself where the points show it. Every
// kind of input the points allow is drawn: spread, coincident, on a line, in
// clusters, far out and not finite.
TEST(ShortTour, ManyPointsGiveAShortTourThroughEachOnce)
{
    struct Case {
        std::string name;
        std::vector<Point2d> points;
        // No tour is shorter; 0 where the case checks the order only.
        double bound;
        double factor;
    };
    std::vector<Case> cases;
    {
        auto points = randomPoints(20000, 1000.0, 11);
        const double bound = neighbourBound(points);
        // The shortest tour is some 14% above the bound here.
        cases.push_back({ "random", std::move(points), bound, 1.4 });
    }
    {
        // 150 x 150 points 1 apart, in rows: the shortest tour is 22500 long.
        std::vector<Point2d> points;
        for (int row = 0; row < 150; ++row) {
            for (int column = 0; column < 150; ++column) {
                points.push_back({ static_cast<double>(column), static_cast<double>(row) });
            }
        }
        cases.push_back({ "lattice", std::move(points), 22500.0, 1.1 });
    }
    {
        // Out and back along the line.
        auto points = randomPoints(5000, 1000.0, 12);
        double lower = std::numeric_limits<double>::max();
        double upper = std::numeric_limits<double>::lowest();
        for (Point2d& p : points) {
            p = { p.x(), 0.5 * p.x() + 3.0 };
            lower = std::min(lower, p.x());
            upper = std::max(upper, p.x());
        }
        cases.push_back({ "line", std::move(points), 2.0 * std::hypot(upper - lower, 0.5 * (upper - lower)), 1.05 });
    }
    {
        // 30 x 30 clusters 10 apart of 4 coincident points each, in an order that
        // jumps between clusters: the shortest tour is 9000 long.
        std::vector<Point2d> points;
        for (int k = 0; k < 3600; ++k) {
            const int cluster = (k * 7) % 900;
            points.push_back({ 10.0 * (cluster % 30), 10.0 * (cluster / 30) });
        }
        cases.push_back({ "clusters", std::move(points), 9000.0, 1.1 });
    }
    cases.push_back({ "coincident", std::vector<Point2d>(3000, Point2d { -7.0, 2.0 }), 0.0, 1.0 });
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double huge = std::numeric_limits<double>::max();
        auto points = randomPoints(3000, 1000.0, 13);
        const Point2d odd[] = { { std::nan(""), 1.0 }, { 1.0, std::nan("") }, { inf, 0.0 }, { -inf, -inf },
            { huge, -huge }, { -huge, huge }, { 1e-310, -1e-310 } };
        for (std::size_t k = 0; k < points.size(); k += 97) {
            points[k] = odd[(k / 97) % std::size(odd)];
        }
        cases.push_back({ "not finite and far", std::move(points), 0.0, 0.0 });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Outcome> outcome = guardedTour(c.points);
        ASSERT_TRUE(outcome) << "the tour did not end";
        const auto& tour = outcome->tour;
        ASSERT_TRUE(isPermutation(tour, c.points.size()));
        const std::optional<Outcome> again = guardedTour(c.points);
        ASSERT_TRUE(again) << "the tour did not end";
        EXPECT_EQ(tour, again->tour);
        if (c.factor > 0.0) {
            EXPECT_LE(closedLength(c.points, tour), c.factor * c.bound);
        }
    }
}

// Above the reinsertion search's limit, a tour is never longer than the plain
// nearest-neighbour tour from the first point, and is the shortest, or within
// 1 % of it, where the points show it: holes evenly on a circle (given in an
// order that jumps across it) and grids; jittered grids, clusters (loose and
// tight) and holes given twice against the nearest-neighbour tour alone. Holes given twice are
// visited one right after the other.
TEST(ShortTour, ManyPointsAreNoLongerThanTheNearestNeighbourTour)
{
    std::vector<tourpoints::PointSet> sets;
    for (const std::size_t n : { 1001, 5000, 20000 }) {
        sets.push_back(tourpoints::ring(n));
    }
    sets.push_back(tourpoints::grid(26, 39));
    sets.push_back(tourpoints::grid(50, 100));
    sets.push_back(tourpoints::grid(140, 143));
    sets.push_back(tourpoints::grid(26, 39, 3.0, 2));
    sets.push_back(tourpoints::grid(50, 100, 3.0, 3));
    sets.push_back(tourpoints::clusters(1001, 4));
    sets.push_back(tourpoints::clusters(5000, 5));
    // So tight that a point's nearest neighbours are all of its own cluster.
    sets.push_back(tourpoints::clusters(5000, 8, 0.01));
    sets.push_back(tourpoints::coincidentPairs(1002, 6));
    sets.push_back(tourpoints::coincidentPairs(5000, 7));
    for (const tourpoints::PointSet& set : sets) {
        SCOPED_TRACE(set.name);
        const std::optional<Outcome> outcome = guardedTour(set.points);
        ASSERT_TRUE(outcome) << "the tour did not end";
        const auto& tour = outcome->tour;
        ASSERT_TRUE(isPermutation(tour, set.points.size()));
        const double length = closedLength(set.points, tour);
        // The quadratic plain tour is left out where the shortest is known and large.
        if (set.points.size() <= 5000) {
            EXPECT_LE(length, tourpoints::nearestNeighbourLength(set.points) * (1.0 + 1e-9));
        }
        if (set.shortest > 0.0) {
            EXPECT_LE(length, set.shortest * 1.01);
        }
        if (set.name.starts_with("coincident")) {
            std::size_t sameLegs = 0;
            for (std::size_t k = 0; k < tour.size(); ++k) {
                const Point2d& p = set.points[tour[k]];
                const Point2d& q = set.points[tour[(k + 1) % tour.size()]];
                sameLegs += p.x() == q.x() && p.y() == q.y() ? 1 : 0;
            }
            EXPECT_EQ(sameLegs, set.points.size() / 2);
        }
    }
}

// Far out or tiny, points give the order they give at their everyday size:
// scaling by a power of two is exact, so no comparison of lengths may change,
// however large or small the squares of the coordinates would be. And one
// point far out leaves the order of everyday points beside it short.
TEST(ShortTour, ScaledPointsGiveTheSameOrder)
{
    const std::vector<Point2d> points = randomPoints(5000, 1000.0, 31);
    const std::optional<Outcome> everyday = guardedTour(points);
    ASSERT_TRUE(everyday) << "the tour did not end";
    for (const int exponent : { -900, 300, 900 }) {
        SCOPED_TRACE("scaled by 2^" + std::to_string(exponent));
        std::vector<Point2d> scaled;
        for (const Point2d& p : points) {
            scaled.push_back({ std::ldexp(p.x(), exponent), std::ldexp(p.y(), exponent) });
        }
        const std::optional<Outcome> outcome = guardedTour(scaled);
        ASSERT_TRUE(outcome) << "the tour did not end";
        EXPECT_EQ(outcome->tour, everyday->tour);
    }
    for (const double far : { 1e200, 1e300, std::numeric_limits<double>::max() }) {
        SCOPED_TRACE("beside a point at " + std::to_string(far));
        std::vector<Point2d> beside = points;
        beside.push_back({ far, -far });
        const std::optional<Outcome> outcome = guardedTour(beside);
        ASSERT_TRUE(outcome) << "the tour did not end";
        ASSERT_TRUE(isPermutation(outcome->tour, beside.size()));
        std::vector<std::uint32_t> everydayOrder;
        std::copy_if(outcome->tour.begin(), outcome->tour.end(), std::back_inserter(everydayOrder),
            [&](std::uint32_t i) { return i < points.size(); });
        // The legs to the far point stay where the first tour put them: the
        // rest is as short as a path between their ends can be made.
        EXPECT_LE(closedLength(points, everydayOrder), closedLength(points, everyday->tour) * 1.05);
    }
}

// The tour of 1,001 random points is no longer than that of their first 1,000,
// ordered by the reinsertion search, beyond the one point more.
TEST(ShortTour, NoLongerJustAboveTheReinsertionSearchsLimit)
{
    for (const std::uint64_t seed : { 21, 22, 23 }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<Point2d> points = randomPoints(1001, 1000.0, seed);
        const std::vector<Point2d> first(points.begin(), points.end() - 1);
        const std::optional<Outcome> small = guardedTour(first);
        const std::optional<Outcome> large = guardedTour(points);
        ASSERT_TRUE(small && large) << "a tour did not end";
        EXPECT_LE(closedLength(points, large->tour), closedLength(first, small->tour) * 1.01);
    }
}

// A tour ends with the run's stop, whether it was asked for or its deadline
// has passed, on either size of input.
TEST(ShortTour, EndsAtTheRunsStop)
{
    struct Case {
        std::size_t points;
        bool requested;
    };
    const Case cases[] = { { 200000, true }, { 200000, false }, { 1000, true }, { 1000, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + (c.requested ? " points, stop requested" : " points, deadline passed"));
        auto stop = c.requested
            ? std::make_shared<nkcore::RunStop>()
            : std::make_shared<nkcore::RunStop>(nkcore::RunStop::Clock::now() - std::chrono::seconds(1));
        if (c.requested) {
            stop->requestStop("stopped by the test");
        }
        const std::optional<Outcome> outcome = guardedTour(randomPoints(c.points, 3000.0, 5), stop);
        ASSERT_TRUE(outcome) << "the tour did not stop";
        EXPECT_TRUE(outcome->stopped) << "the tour ran to its end";
    }
}

} // namespace
