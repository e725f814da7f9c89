// Uniform and per-edge growth of integer polygons and the simple-ring repair.
#include <nkgeo/nest/offsetter.h>
#include <nkgeo/nest/ringrepair.h>

#include <gtest/gtest.h>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

IntRing square(int x0, int y0, int x1, int y1)
{
    return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
}

BoostPolygon<int> polygon(IntRing outer, std::vector<IntRing> holes = {})
{
    BoostPolygon<int> p;
    p.outer = std::move(outer);
    p.holes = std::move(holes);
    return p;
}

} // namespace

TEST(Offsetter, UniformAndPerEdgeGrowthOfASquare)
{
    const IntPolygonOffsetter offsetter;
    const BoostPolygon<int> uniform = offsetter.offset(polygon(square(0, 0, 10, 10)), 2);
    EXPECT_EQ(boundingBox(uniform.outer), (IntBox { -2, -2, 12, 12 }));
    EXPECT_EQ(std::abs(area(uniform.outer)), 2 * 14 * 14);
    EXPECT_EQ(uniform.outer.size(), 4u);

    const BoostPolygon<int> perEdge
        = offsetter.offset(polygon(square(0, 0, 10, 10)), EdgeOffsets { { 2, 2, 2, 2 }, {} });
    EXPECT_EQ(boundingBox(perEdge.outer), (IntBox { -2, -2, 12, 12 }));
    EXPECT_EQ(std::abs(area(perEdge.outer)), 2 * 14 * 14);

    // The bottom edge stays; its neighbours are clipped by its line.
    const BoostPolygon<int> oneStill
        = offsetter.offset(polygon(square(0, 0, 10, 10)), EdgeOffsets { { 0, 2, 2, 2 }, {} });
    EXPECT_EQ(boundingBox(oneStill.outer), (IntBox { -2, 0, 12, 12 }));
    EXPECT_EQ(std::abs(area(oneStill.outer)), 2 * 14 * 12);

    // Nothing to grow: only the repair and the collinear cleaning.
    const BoostPolygon<int> none
        = offsetter.offset(polygon({ { 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }), -3);
    EXPECT_EQ(none.outer, square(0, 0, 10, 10));
}

TEST(Offsetter, HolesShrinkOrVanish)
{
    const IntPolygonOffsetter offsetter;
    const IntRing hole { { 3, 3 }, { 3, 7 }, { 7, 7 }, { 7, 3 } };
    const BoostPolygon<int> p = offsetter.offsetByEdges(
        polygon(square(0, 0, 10, 10), { hole, IntRing {} }), EdgeOffsets { { 0, 0, 0, 0 }, { { 1, 1, 1, 1 }, {} } });
    ASSERT_EQ(p.holes.size(), 2u);
    EXPECT_EQ(area(p.holes[0]), -8); // 2 x 2, clockwise
    EXPECT_EQ(boundingBox(p.holes[0]), (IntBox { 4, 4, 6, 6 }));
    EXPECT_TRUE(p.holes[1].empty());
    // A thin hole consumed by the growth leaves no ring, not garbage.
    const IntRing slot { { 3, 3 }, { 3, 5 }, { 7, 5 }, { 7, 3 } };
    EXPECT_TRUE(offsetter.offsetHole(slot, { 2, 2, 2, 2 }).empty());
    // A degenerate outer ring gives an empty polygon.
    EXPECT_TRUE(offsetter.offsetOuter({ { 0, 0 }, { 5, 5 } }, { 0, 0 }).outer.empty());
}

TEST(Offsetter, DiagonalFallbackAndZeroWidthStrips)
{
    const IntPolygonOffsetter offsetter;
    // A diagonal edge with distance 1 truncates to (0, 0) and falls back to (1, 1).
    const IntRing diamond { { 0, -10 }, { 10, 0 }, { 0, 10 }, { -10, 0 } };
    const IntPolygonSet grown = offsetter.edgeOffsetSet(diamond, { 1, 1, 1, 1 }, false);
    EXPECT_GT(grown.area(), std::abs(area(diamond)));
    // A shallow edge whose vector truncates to nothing: the ring itself comes back.
    const IntRing shallow { { 0, 0 }, { 100, 1 }, { 0, 50 } };
    EXPECT_GE(offsetter.edgeOffsetSet(shallow, { 0, 0, 0 }, false).area(), std::abs(area(shallow)));
}

TEST(Offsetter, ScaleBoundTriangleNeedsNoIntOverflow)
{
    // The whole nesting range with an edge along the box diagonal: the reach
    // products pass the int range and are formed in 64 bits, the half-planes clipped.
    const IntPolygonOffsetter offsetter;
    const IntRing triangle { { 0, 0 }, { 23170, 0 }, { 0, 23170 } };
    const BoostPolygon<int> grown = offsetter.offset(polygon(triangle), EdgeOffsets { { 50, 50, 50 }, {} });
    const IntBox b = boundingBox(grown.outer);
    EXPECT_LE(b.minX, -50);
    EXPECT_LE(b.minY, -50);
    EXPECT_GE(b.maxX, 23170);
    EXPECT_GE(b.maxY, 23170);
    EXPECT_GT(std::abs(area(grown.outer)), std::abs(area(triangle)));
    EXPECT_TRUE(isSimple(grown.outer));
    const BoostPolygon<int> uniform = offsetter.offset(polygon(triangle), 100);
    EXPECT_EQ(boundingBox(uniform.outer), (IntBox { -100, -100, 23270, 23270 }));
}

TEST(SimpleRing, KeepsTheOrientation)
{
    const IntRing ccwEight { { 0, 0 }, { 6, 6 }, { 6, 2 }, { 0, 8 } };
    EXPECT_EQ(simpleRing(ccwEight), (IntRing { { 0, 0 }, { 4, 4 }, { 0, 8 } }));
    IntRing cwEight(ccwEight.rbegin(), ccwEight.rend());
    const IntRing cw = simpleRing(cwEight);
    EXPECT_LT(area(cw), 0);
    EXPECT_TRUE(isSimple(cw));
    EXPECT_EQ(simpleRing(square(0, 0, 3, 3)), square(0, 0, 3, 3));
}
