// The short closed tour: its generator, its results and their stability.
#include <nkgeo/d2/tour.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::closedLength;
using nkgeo::d2::shortTour;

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
    nkgeo::d2::Xoroshiro128Plus g(0xF85CEB1B949C9140ULL, 0xDA8DA974EA24D843ULL);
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

} // namespace
