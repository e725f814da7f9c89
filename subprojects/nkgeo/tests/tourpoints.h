#pragma once
// Point sets for closed tours, with the shortest tour where it is known, and
// the plain nearest-neighbour tour that a short tour must not be longer than.

#include <nkgeo/point.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace tourpoints {

using nkgeo::Point2d;

struct PointSet {
    std::string name;
    std::vector<Point2d> points;
    // The shortest closed tour; 0 where it is not known.
    double shortest = 0.0;
};

// Points drawn uniformly in a square of side `side`.
inline std::vector<Point2d> randomPoints(std::size_t n, double side, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> coordinate(0.0, side);
    std::vector<Point2d> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coordinate(random);
        points.push_back({ x, coordinate(random) });
    }
    return points;
}

// n holes evenly on a circle of radius 500, in an order that jumps across it
// (n must not be a multiple of the prime 7919): the shortest tour is the
// regular polygon.
inline PointSet ring(std::size_t n)
{
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k) {
        order[k] = (k * 7919) % n;
    }
    PointSet set { "ring of " + std::to_string(n), {}, 2.0 * n * 500.0 * std::sin(std::numbers::pi / n) };
    for (const std::size_t k : order) {
        const double angle = 2.0 * std::numbers::pi * k / n;
        set.points.push_back({ 500.0 * std::cos(angle), 500.0 * std::sin(angle) });
    }
    return set;
}

// Holes 10 apart in rows and columns, `rows` even: the shortest tour is one
// spacing per hole. With `jitter`, each hole is moved by up to that much
// either way in x and y, and the shortest is not known.
inline PointSet grid(int rows, int columns, double jitter = 0.0, std::uint64_t seed = 1)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    PointSet set { (jitter > 0.0 ? "jittered grid " : "grid ") + std::to_string(rows) + " x " + std::to_string(columns),
        {}, jitter > 0.0 ? 0.0 : 10.0 * rows * columns };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const double dx = jitter > 0.0 ? shift(random) : 0.0;
            const double dy = jitter > 0.0 ? shift(random) : 0.0;
            set.points.push_back({ 10.0 * column + dx, 10.0 * row + dy });
        }
    }
    return set;
}

// n holes in groups of 50 around random centres in a square of side 3000,
// normally spread by `width` (8 by default) around them.
inline PointSet clusters(std::size_t n, std::uint64_t seed, double width = 8.0)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> centre(0.0, 3000.0);
    std::normal_distribution<double> spread(0.0, width);
    PointSet set { "clusters of " + std::to_string(n) + " spread by " + std::to_string(width), {}, 0.0 };
    double cx = 0.0;
    double cy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 50 == 0) {
            cx = centre(random);
            cy = centre(random);
        }
        const double x = cx + spread(random);
        set.points.push_back({ x, cy + spread(random) });
    }
    return set;
}

// n / 2 random holes (rounded up), each given twice, the second copies after
// all the first.
inline PointSet coincidentPairs(std::size_t n, std::uint64_t seed)
{
    const std::size_t pairs = (n + 1) / 2;
    PointSet set { "coincident pairs of " + std::to_string(2 * pairs), randomPoints(pairs, 1000.0, seed), 0.0 };
    for (std::size_t i = 0; i < pairs; ++i) {
        set.points.push_back(set.points[i]);
    }
    return set;
}

// The closed length of the plain nearest-neighbour tour from the first point:
// on from each point to the nearest one not yet visited (the first of equals).
// The points not yet visited are kept in one flat list, so that the quadratic
// search stays quick in a build without optimisation.
inline double nearestNeighbourLength(const std::vector<Point2d>& points)
{
    const std::size_t n = points.size();
    if (n < 2) {
        return 0.0;
    }
    // x, y and index of each point not yet visited.
    std::vector<double> left;
    left.reserve(3 * n);
    for (std::size_t i = 1; i < n; ++i) {
        left.insert(left.end(), { points[i].x(), points[i].y(), static_cast<double>(i) });
    }
    double* const rows = left.data();
    std::size_t count = n - 1;
    double x = points[0].x();
    double y = points[0].y();
    double length = 0.0;
    while (count > 0) {
        std::size_t nearest = 0;
        double nearestSquared = std::numeric_limits<double>::infinity();
        for (std::size_t r = 0; r < count; ++r) {
            const double* row = rows + 3 * r;
            const double dx = row[0] - x;
            const double dy = row[1] - y;
            const double squared = dx * dx + dy * dy;
            if (squared < nearestSquared || (squared == nearestSquared && row[2] < rows[3 * nearest + 2])) {
                nearestSquared = squared;
                nearest = r;
            }
        }
        length += std::sqrt(nearestSquared);
        x = rows[3 * nearest];
        y = rows[3 * nearest + 1];
        --count;
        for (std::size_t c = 0; c < 3; ++c) {
            rows[3 * nearest + c] = rows[3 * count + c];
        }
    }
    return length + std::hypot(x - points[0].x(), y - points[0].y());
}

} // namespace tourpoints
