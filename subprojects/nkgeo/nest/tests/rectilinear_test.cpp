// Rectilinear approximations and coarse integer rings.
#include <nkgeo/nest/polygonfrompoints.h>
#include <nkgeo/nest/rectilinear.h>

#include <gtest/gtest.h>

using namespace nkgeo;
using namespace nkgeo::d2;

TEST(Rectilinear, TrianglesDiamondsAndOrientation)
{
    const IntRing tri { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    const IntRing around = rectilinearRing(tri, false);
    EXPECT_EQ(boundingBox(around), (IntBox { 0, 0, 10, 10 }));
    // area gives twice the enclosed area: the outer approximation of the triangle is its whole 10
    // by 10 box, hence 200 and not 100.
    EXPECT_EQ(std::abs(area(around)), 200);
    EXPECT_TRUE(rectilinearRing(tri, true).empty());
    const IntRing diamond { { 5, 0 }, { 10, 5 }, { 5, 10 }, { 0, 5 } };
    EXPECT_TRUE(rectilinearRing(diamond, true).empty());
    EXPECT_EQ(std::abs(area(rectilinearRing(diamond, false))), 200);

    const IntRing square { { 0, 0 }, { 4, 0 }, { 4, 3 }, { 0, 3 } };
    const RectilinearPolygon c = toRectilinearPolygon(square, true);
    EXPECT_EQ(area(c), 24);
    IntRing cw(square.rbegin(), square.rend());
    // The direction of the input survives the conversion, so the clockwise 4 by 3 rectangle gives
    // -24.
    EXPECT_EQ(area(toRectilinearPolygon(cw, true)), -24);

    BoostPolygon<int> p;
    p.outer = tri;
    p.holes.push_back({ { 1, 1 }, { 1, 2 }, { 2, 1 } });
    const RectilinearPolygonWithHoles r = toRectilinearPolygon(p, false);
    EXPECT_EQ(area(r.outer), 200);
    EXPECT_TRUE(r.holes.empty()); // the hole's inner approximation vanishes
}

TEST(Rectilinear, LoopToCut)
{
    // A small loop between two visits of (10, 0) and a large rest: the loop goes.
    const IntRing small { { 0, 0 }, { 10, 0 }, { 12, -2 }, { 12, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // The result holds the indices of the two visits; the points after the first and up to the
    // second are the loop.
    EXPECT_EQ(loopToCut(small), (std::pair<std::size_t, std::size_t> { 1, 4 }));
    // The large loop between the visits and a rest of two points: the rest goes.
    const IntRing large { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 }, { -1, -1 } };
    // A first index above the second means that the stretch to cut runs over the end of the ring,
    // here from index 4 past (-1, -1) to index 0.
    EXPECT_EQ(loopToCut(large), (std::pair<std::size_t, std::size_t> { 4, 0 }));
    const IntRing none { { 0, 0 }, { 1, 0 }, { 1, 1 } };
    // Without a repeated point both indices are the size of the ring.
    EXPECT_EQ(loopToCut(none), (std::pair<std::size_t, std::size_t> { 3, 3 }));
}

TEST(CoarseIntRing, TruncatesAndThinsArcs)
{
    const Polygon rect = polygonFromPoints({ { 0.5, 0.5 }, { 10.7, 0.5 }, { 10.7, 5.9 }, { 0.5, 5.9 } }, 1.0);
    EXPECT_EQ(toCoarseIntRing(rect), (IntRing { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 0, 5 } }));
    const Polygon negative = polygonFromPoints({ { -0.7, 3.2 }, { 5.0, 3.2 }, { 5.0, 8.0 } }, 1.0);
    // Rounding goes towards zero: -0.7 becomes 0, where rounding down would give -1.
    EXPECT_EQ(toCoarseIntRing(negative)[0], (IntPoint { 0, 3 }));
    const Polygon circle(
        Path { Segment(Point2d(100.0, 0.0), Point2d(100.0, 0.0), Point2d(0.0, 0.0), Segment::Type::arcCcw) });
    const IntRing coarse = toCoarseIntRing(circle);
    // The circumference is about 628, so roughly one point for every six units is expected.
    EXPECT_GT(coarse.size(), 90u);
    EXPECT_LT(coarse.size(), 110u);
    // A tiny circle: fewer than four samples, yet the thinning ends.
    const Polygon tiny(
        Path { Segment(Point2d(0.01, 0.0), Point2d(0.01, 0.0), Point2d(0.0, 0.0), Segment::Type::arcCcw) });
    EXPECT_LE(toCoarseIntRing(tiny).size(), 8u);
}
