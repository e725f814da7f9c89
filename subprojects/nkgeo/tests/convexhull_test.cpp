#include <nkgeo/d2/convexhull.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace nkgeo;

TEST(ConvexHull, StartsAtTheLastPointAndRunsCounterClockwise)
{
    using Points = std::vector<Point2d>;
    struct Case {
        Points input;
        Points hull;
    };
    for (const Case& c : {
             Case { {}, {} },
             Case { { Point2d(1, 1) }, { Point2d(1, 1) } },
             Case { { Point2d(1, 0), Point2d(0, 0), Point2d(1, 0) }, { Point2d(0, 0), Point2d(1, 0) } },
             // Collinear points: the last then the first.
             Case { { Point2d(2, 2), Point2d(0, 0), Point2d(1, 1) }, { Point2d(2, 2), Point2d(0, 0) } },
             Case { { Point2d(0.5, 0.5), Point2d(0, 0), Point2d(1, 1), Point2d(0, 1), Point2d(1, 0) },
                 { Point2d(1, 1), Point2d(0, 1), Point2d(0, 0), Point2d(1, 0) } },
             // Points on the hull's sides are not corners.
             Case { { Point2d(0, 0), Point2d(2, 0), Point2d(2, 2), Point2d(0, 2), Point2d(1, 0), Point2d(2, 1),
                        Point2d(1, 2), Point2d(0, 1) },
                 { Point2d(2, 2), Point2d(0, 2), Point2d(0, 0), Point2d(2, 0) } },
         }) {
        EXPECT_EQ(convexHull(c.input), c.hull) << c.input.size();
    }
}

TEST(ConvexHull, EveryPointLiesInsideItsHull)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-10, 10);
    for (int round = 0; round < 50; ++round) {
        std::vector<Point2d> points(40);
        for (auto& p : points) {
            p = Point2d(coordinate(random), coordinate(random));
        }
        const auto hull = convexHull(points);
        ASSERT_GE(hull.size(), 3u);
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Point2d& a = hull[i];
            const Point2d& b = hull[(i + 1) % hull.size()];
            for (const Point2d& p : points) {
                EXPECT_GE(cross(b - a, p - a), -1e-12);
            }
        }
    }
}

TEST(MinimumAreaRectangle, FitsTheRingAlongOneOfItsEdges)
{
    EXPECT_EQ(minimalAreaRectangle({}), (std::array<Point2d, 4> {}));
    EXPECT_EQ(minimalAreaRectangle({ Point2d(1, 2) }),
        (std::array<Point2d, 4> { Point2d(1, 2), Point2d(1, 2), Point2d(1, 2), Point2d(1, 2) }));
    EXPECT_EQ(minimalAreaRectangle({ Point2d(0, 0), Point2d(3, 1) }),
        (std::array<Point2d, 4> { Point2d(0, 0), Point2d(3, 1), Point2d(3, 1), Point2d(0, 0) }));

    // A rectangle 4 x 1 turned by 30 degrees is found again.
    const double a = std::acos(-1.0) / 6;
    const Vector2d u(std::cos(a), std::sin(a));
    const Vector2d v(-u.y(), u.x());
    const Point2d o(5, 5);
    const std::vector<Point2d> ring { o, o + u * 4.0, o + u * 4.0 + v, o + v * 1.0 };
    const auto corners = minimalAreaRectangle(convexHull(ring));
    EXPECT_EQ(minimumAreaRectangle(convexHull(ring)), corners);
    EXPECT_NEAR(distance(corners[0], corners[1]) * distance(corners[1], corners[2]), 4.0, 1e-9);
    for (const Point2d& c : corners) {
        const bool isCorner
            = std::any_of(ring.begin(), ring.end(), [&](const Point2d& p) { return squaredDistance(p, c) < 1e-18; });
        EXPECT_TRUE(isCorner) << c.x() << ", " << c.y();
    }
}
