#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d1::IntervalIndex;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using Type = Segment::Type;

Polygon unitSquare()
{
    return Polygon(Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 1, 1 }), Segment({ 1, 1 }, { 0, 1 }),
        Segment({ 0, 1 }, { 0, 0 }) });
}

IntervalIndex idx(std::uint32_t i)
{
    return IntervalIndex(i);
}

TEST(PolygonBoundary, IndicesAndDirections)
{
    const Polygon p = unitSquare();
    EXPECT_EQ(p.closestPointIndex({ 1.1, -0.1 }), idx(11));
    EXPECT_EQ(p.indexDistance(idx(1), idx(43)), 2u);
    EXPECT_EQ(p.closestPointIntervals({ 0.5, -1 }).size(), 1u);

    const auto corner = idx(11);
    const Vector2d in = p.incomingDirection(corner);
    const Vector2d out = p.outgoingDirection(corner);
    EXPECT_NEAR(in.x(), 1, 1e-12);
    EXPECT_NEAR(out.y(), 1, 1e-12);
    EXPECT_FALSE(p.isSmooth(corner));
    EXPECT_EQ(p.curvature(corner), std::numeric_limits<double>::max());
    EXPECT_TRUE(p.isConvex(corner));
    EXPECT_FALSE(p.isConcave(corner));
    EXPECT_TRUE(p.isSmooth(idx(5)));
    EXPECT_EQ(p.curvature(idx(5)), 0);
    EXPECT_EQ(&p.incomingSegment(idx(5)), &p.subPath(idx(4), idx(5)).back());

    // Two arcs of radii 2 and 4 joining tangentially at (0, 2): curvature 2 / (2 + 4).
    const Polygon arcs(Path { Segment({ 2, 0 }, { 0, 2 }, { 0, 0 }, Type::arcCcw),
        Segment({ 0, 2 }, { -4, -2 }, { 0, -2 }, Type::arcCcw), Segment({ -4, -2 }, { 2, 0 }) });
    const auto join = arcs.closestPointIndex({ 0, 2 });
    EXPECT_TRUE(arcs.isSmooth(join));
    EXPECT_NEAR(arcs.curvature(join), 1.0 / 3, 1e-12);
}

TEST(PolygonBoundary, NarrowPlaces)
{
    // No narrow place: the whole boundary.
    const auto whole = nkgeo::d2::intervalsBetweenNarrowPlaces(unitSquare(), 0.5, 0.05);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], std::make_pair(idx(0), idx(0)));
    // A long slot 0.2 wide: the stretches along both long sides are narrow.
    const Polygon slot(Path { Segment({ 0, 0 }, { 10, 0 }), Segment({ 10, 0 }, { 10, 0.2 }),
        Segment({ 10, 0.2 }, { 0, 0.2 }), Segment({ 0, 0.2 }, { 0, 0 }) });
    const auto between = nkgeo::d2::intervalsBetweenNarrowPlaces(slot, 1, 0.5);
    std::ostringstream os;
    os << between;
    EXPECT_TRUE(between.empty()) << os.str();
    EXPECT_EQ(nkgeo::d2::intervalsBetweenNarrowPlaces(Polygon(), 1, 1).size(), 1u);
}

} // namespace
