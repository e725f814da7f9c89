#include <gtest/gtest.h>
#include <nknest/rectilinearsimplification.h>

using nkgeo::d2::RectilinearPolygon;
using nkgeo::d2::RectilinearPolygonWithHoles;
using nknest::simplification::simplifyPolygon;
using nknest::simplification::simplifyRing;
using Coordinates = std::vector<std::int32_t>;

TEST(RectilinearSimplification, FillsNotchesOrCutsArmsByTheCheaperRectangle)
{
    // The L (0,0) (10,0) (10,4) (4,4) (4,10) (0,10).
    const RectilinearPolygon l(Coordinates { 0, 0, 10, 4, 4, 10 });
    EXPECT_EQ(simplifyRing(l, false, false, 4).coordinates, (Coordinates { 0, 0, 10, 10 }));
    EXPECT_EQ(simplifyRing(l, false, true, 4).coordinates, (Coordinates { 0, 0, 4, 10 }));
    // Small limits act as 4; a ring within the limit stays as it is.
    EXPECT_EQ(simplifyRing(l, false, false, 1).coordinates, (Coordinates { 0, 0, 10, 10 }));
    EXPECT_EQ(simplifyRing(l, false, false, 6).coordinates, l.coordinates);
    // A rectangle has no vertex that may move outwards.
    const RectilinearPolygon rectangle(Coordinates { 0, 0, 10, 5 });
    EXPECT_EQ(simplifyRing(rectangle, false, false, 4).coordinates, rectangle.coordinates);
}

TEST(RectilinearSimplification, ABlockedNotchStaysAndTheCoverIsKept)
{
    // A U shape: its notch holds the vertices of the inner walls, so filling
    // one reflex corner would swallow another vertex.
    // (0,0) (30,0) (30,20) (20,20) (20,5) (10,5) (10,20) (0,20)
    const RectilinearPolygon u(Coordinates { 0, 0, 30, 20, 20, 5, 10, 20 });
    const auto reduced = simplifyRing(u, false, false, 4);
    ASSERT_GE(reduced.coordinates.size(), 4u);
    // Whatever it keeps, the ring only grows: it still covers the original box corners.
    EXPECT_GE(nkgeo::d2::area(reduced), nkgeo::d2::area(u));
    const auto box = nkgeo::d2::boundingBox(reduced);
    EXPECT_EQ(box, nkgeo::d2::boundingBox(u));

    // Holes shrink with the system's flags; a hole within the limit stays.
    RectilinearPolygonWithHoles withHole;
    withHole.outer = RectilinearPolygon(Coordinates { 0, 0, 100, 100 });
    // A clockwise L-shaped hole: (10,50) (30,50) (30,30) (50,30) (50,10) (10,10).
    withHole.holes.push_back(RectilinearPolygon(Coordinates { 10, 50, 30, 30, 50, 10 }));
    ASSERT_LT(nkgeo::d2::area(withHole.holes[0]), 0);
    const auto p = simplifyPolygon(withHole, 123, 4.5, false, 4);
    ASSERT_EQ(p.holes.size(), 1u);
    EXPECT_EQ(p.holes[0].coordinates.size(), 4u);
    EXPECT_LT(std::abs(nkgeo::d2::area(p.holes[0])), std::abs(nkgeo::d2::area(withHole.holes[0])));
    EXPECT_EQ(p.outer.coordinates, withHole.outer.coordinates);
    // The thresholds have no effect here.
    EXPECT_EQ(simplifyPolygon(withHole, 0, 0.0, false, 4), p);
}

// A vertex removed between the last and the first edge leaves a sequence that
// starts with an x value again; a removal that leaves an edge of no length
// merges it in the same step, so the count drops by four at once.
TEST(RectilinearSimplification, RemovalAtTheSeamAndTheMergeOfAnEdgeOfNoLength)
{
    struct Case {
        const char* what;
        Coordinates ring;
        std::size_t limit;
        Coordinates expected;
    };
    const Case cases[] = {
        // The L of the test above started at its reflex corner (4,4), which is
        // therefore the vertex between the last edge (y = 4) and the first (x = 4).
        { "at the seam", { 4, 10, 0, 0, 10, 4 }, 4, { 0, 0, 10, 10 } },
        // A notch in the top of a square, (10,10) (7,10) (7,6) (3,6) (3,10)
        // (0,10) (0,0) (10,0): its corner (7,6) is blocked by (3,10); filling
        // (3,6) instead leaves the edge x = 7 of no length, which goes too.
        { "a merge", { 10, 10, 7, 6, 3, 10, 0, 0 }, 4, { 10, 10, 0, 0 } },
        // Both erases belong to one step: a limit of six does not stop
        // between them.
        { "a merge below the limit", { 10, 10, 7, 6, 3, 10, 0, 0 }, 6, { 10, 10, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(simplifyRing(RectilinearPolygon(c.ring), false, false, c.limit).coordinates, c.expected);
    }
}
