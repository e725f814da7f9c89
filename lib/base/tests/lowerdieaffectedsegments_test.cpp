// Hole contour pieces near a bend line that a lower die may deform.
#include <kelo/base/cam/lowerdieaffectedsegments.h>

#include <gtest/gtest.h>

namespace {

using kelo::cam::lowerDieAffectedSegments;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    const Point2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    return nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
}

// A 100 x 100 part bent along x = 50, with three holes near the line and a
// bend zone holding one hole of its own.
kelo::cam::TwoDimRepresentation part()
{
    kelo::cam::TwoDimRepresentation rep;
    rep.innerOuterPolygons.push_back({ rectangle(0, 0, 100, 100),
        {
            rectangle(45, 20, 48, 23), // wholly inside a strip of 10
            rectangle(55, 50, 70, 52), // crossing the strip's edge
            rectangle(59.85, 80, 80, 82), // crossing it by 0.15 only
        } });
    rep.bendLines.push_back({ Segment(Point2d(50, 0), Point2d(50, 60)), Segment(Point2d(50, 60), Point2d(50, 100)) });
    rep.bendZones.push_back({ { rectangle(48, 0, 52, 100), { rectangle(49, 90, 51, 92) } } });
    return rep;
}

TEST(LowerDieAffectedSegments, HolePiecesWithinTheStripThenZoneHoles)
{
    const auto rep = part();
    const auto pieces = lowerDieAffectedSegments(rep, { 10.0 });
    // 4 sides of the inner hole, 2 cut pieces and 1 side of the crossing one,
    // 1 side of the barely crossing one, 4 sides of the zone hole.
    ASSERT_EQ(pieces.size(), 12u);
    for (std::size_t i = 0; i < 8; ++i) {
        for (const auto& p : { pieces[i].from, pieces[i].to }) {
            EXPECT_GE(p[0], 40 - 1e-9);
            EXPECT_LE(p[0], 60 + 1e-9);
        }
    }
    // The cut pieces of the crossing hole end on the strip's edge.
    int endingOnEdge = 0;
    for (std::size_t i = 4; i < 8; ++i) {
        endingOnEdge += std::abs(pieces[i].from[0] - 60) < 1e-9 || std::abs(pieces[i].to[0] - 60) < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(endingOnEdge, 2);
    EXPECT_EQ(pieces[8].from, (Point2d(49, 90)));

    // Distance 0, no distance given or a NaN: only the zone holes.
    for (const std::vector<double>& distances : std::vector<std::vector<double>> { { 0.0 }, {}, { std::nan("") } }) {
        EXPECT_EQ(lowerDieAffectedSegments(rep, distances).size(), 4u);
    }
}

TEST(LowerDieAffectedSegments, SegmentEndingOnTheStripEdgeComesOnceAndWhole)
{
    kelo::cam::TwoDimRepresentation rep;
    // A triangle hole whose bottom side runs from x = 59 to the strip edge at 60.
    rep.innerOuterPolygons.push_back({ rectangle(0, 0, 100, 100),
        { nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(Point2d(59, 10), Point2d(60, 10)),
            Segment(Point2d(60, 10), Point2d(59, 11)), Segment(Point2d(59, 11), Point2d(59, 10)) }) } });
    rep.bendLines.push_back({ Segment(Point2d(50, 0), Point2d(50, 100)) });
    const auto pieces = lowerDieAffectedSegments(rep, { 10.0 });
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], rep.innerOuterPolygons[0].innerPolygons[0].segments[0]);
}

} // namespace
