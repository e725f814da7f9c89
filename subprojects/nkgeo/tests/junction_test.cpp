#include <nkgeo/d2/junction.h>
#include <nkgeo/d2/pointclusters.h>

#include <gtest/gtest.h>

namespace {

using nkgeo::Point2d;
using nkgeo::d1::IntervalIndex;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;

TEST(Junction, WeldedPoints)
{
    EXPECT_EQ(d2::weldedPoints({ { 0, 0 }, { 0.00005, 0 }, { 5, 5 } }, 1e-4),
        (std::vector<Point2d> { { 0.000025, 0 }, { 0.000025, 0 }, { 5, 5 } }));
    // Not within t, but the boxes meet: merged all the same.
    EXPECT_EQ(
        d2::weldedPoints({ { 0, 0 }, { 1.5e-4, 0 } }, 1e-4), (std::vector<Point2d> { { 7.5e-5, 0 }, { 7.5e-5, 0 } }));
    EXPECT_TRUE(d2::weldedPoints({}, 1e-4).empty());
    // Kept as it always was: clusters chain through their grown boxes, so a run of
    // points each less than 2t from the next collapses into one mean point.
    const auto chain = d2::weldedPoints({ { 0, 0 }, { 1.5e-4, 0 }, { 3e-4, 0 }, { 4.5e-4, 0 } }, 1e-4);
    for (const auto& p : chain) {
        EXPECT_NEAR(p.x(), 2.25e-4, 1e-18);
    }
}

// Clusters merge until no two boxes meet, also where a box reaches another
// only after a later merge made it grow: 0 meets the chain 2, 2.9, 3.8 and
// that chain meets 5, so all five points weld, whatever their order.
TEST(Junction, WeldedPointsMergeUntilNoBoxesMeet)
{
    for (const std::vector<Point2d>& points :
        { std::vector<Point2d> { { 0, 0 }, { 5, 0 }, { 2, 0 }, { 2.9, 0 }, { 3.8, 0 } },
            std::vector<Point2d> { { 5, 0 }, { 0, 0 }, { 2, 0 }, { 2.9, 0 }, { 3.8, 0 } },
            std::vector<Point2d> { { 2, 0 }, { 2.9, 0 }, { 3.8, 0 }, { 0, 0 }, { 5, 0 } } }) {
        const auto welded = d2::weldedPoints(points, 1.0);
        ASSERT_EQ(welded.size(), points.size());
        for (const auto& p : welded) {
            EXPECT_NEAR(p.x(), 2.74, 1e-12);
            EXPECT_EQ(p.y(), 0);
        }
    }
}

TEST(Junction, Order)
{
    const d2::JunctionOrder order(Segment({ 0, 0 }, { 1, 0 }), 1e-3);
    EXPECT_TRUE(order(Segment({ 0, 0 }, { 1, 0 }), Segment({ 0, 0 }, { 0, -1 })));
    EXPECT_FALSE(order(Segment({ 0, 0 }, { 0, -1 }), Segment({ 0, 0 }, { 1, 0 })));
    EXPECT_TRUE(order(Segment({ 0, 0 }, { 0, -1 }), Segment({ 0, 0 }, { 0, 1 })));
    EXPECT_FALSE(order(Segment({ 0, 0 }, { 0, 1 }), Segment({ 0, 0 }, { 0, -1 })));
    // A candidate ending at the junction is reversed first.
    EXPECT_TRUE(order(Segment({ 0, -1 }, { 0, 0 }), Segment({ 0, 0 }, { 0, 1 })));
    EXPECT_TRUE(order(Path { Segment({ 0, -1 }, { 0, 0 }) }, Path { Segment({ 0, 0 }, { 0, 1 }) }));
    EXPECT_FALSE(order(Path { Segment({ 5, -1 }, { 5, 0 }) }, Path { Segment({ 0, 0 }, { 0, 1 }) }));
    const d2::JunctionOrder none(Segment({ 0, 0 }, { 1, 0 }), 0);
    EXPECT_FALSE(none(Segment({ 0, 0 }, { 1, 0 }), Segment({ 0, 0 }, { 0, -1 })));
    // Arcs leaving along the reference: the one bending right (clockwise) first.
    const Segment up({ 0, 0 }, { 1, 1 }, { 0, 1 }, Type::arcCcw);
    const Segment down({ 0, 0 }, { 1, -1 }, { 0, -1 }, Type::arcCw);
    EXPECT_TRUE(order(down, up));
    EXPECT_FALSE(order(up, down));
}

TEST(Junction, RayCrossings)
{
    struct Case {
        Point2d p;
        Segment s;
        bool crosses;
    };
    const Case cases[] = {
        { { 0, 0 }, Segment({ 1, -1 }, { 1, 1 }), true },
        { { 2, 0 }, Segment({ 1, -1 }, { 1, 1 }), false },
        { { 0, 0 }, Segment({ 1, 0 }, { 1, 1 }), true },
        { { 0, 0 }, Segment({ 1, -1 }, { 1, 0 }), false },
        { { 0, 0 }, Segment({ 1, -1 }, { 3, 1 }), true },
        { { 0, 0 }, Segment({ 1, 1 }, { 3, 2 }), false },
        { { 0, 0 }, Segment({ 2, -1 }, { 2, 1 }, { 2, 0 }, Type::arcCcw), true }, // right half of a circle about (2, 0)
        { { 0, 0 }, Segment({ 2, 1 }, { 2, -1 }, { 2, 0 }, Type::arcCcw), true }, // left half
        { { 0, 0 }, Segment({ 0, 1 }, { 0, -1 }, { 0, 0 }, Type::arcCcw),
            false }, // left half about p: the ray misses it
        { { 0, 0 }, Segment({ 0, -1 }, { 0, 1 }, { 0, 0 }, Type::arcCcw), true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d2::crossesRightwardRay(c.p, c.s, 1e-4), c.crosses)
            << c.s.from.x() << "," << c.s.from.y() << " -> " << c.s.to.x() << "," << c.s.to.y();
    }
}

TEST(Junction, NearestRuns)
{
    const std::vector<Point2d> ring { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    const auto runs = d2::nearestRuns({ 0, 0.5 }, ring);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(IntervalIndex(3), IntervalIndex(1)));
    EXPECT_EQ(d2::nearestPointIndex({ 0.9, 0.1 }, ring), 1u);
    EXPECT_EQ(d2::nearestPointIndex({ 0, 0 }, {}), 0u);
}

} // namespace
