/*
 * Sweeps flat areas into solids, through createSheetAssembly and directly through Brep::fromArea,
 * and checks the results against volumes, heights and face counts worked out by hand. The square
 * helper supplies the outline, with or without a round hole.
 */
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/sheetassembly.h>

#include <gtest/gtest.h>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

d2::InnerOuterPolygon square(double side, bool withHole)
{
    using namespace nkgeo::d2;
    Path outer { Segment(Point2d(0, 0), Point2d(side, 0)), Segment(Point2d(side, 0), Point2d(side, side)),
        Segment(Point2d(side, side), Point2d(0, side)), Segment(Point2d(0, side), Point2d(0, 0)) };
    std::vector<Polygon> holes;
    if (withHole) {
        // One arc that starts and ends at (3, 3) is a full circle around (5, 3) with radius 2. It
        // runs clockwise, against the outer border.
        holes.push_back(Polygon(Path { Segment(Point2d(3, 3), Point2d(3, 3), Point2d(5, 3), Segment::Type::arcCw) }));
    }
    return InnerOuterPolygon { Polygon(outer), holes };
}

} // namespace

TEST(SheetAssembly, SquareSweptDownByItsThickness)
{
    const auto node = createSheetAssembly(square(10, false), 2.0, "Blech");
    EXPECT_EQ(node->name, "Blech");
    ASSERT_TRUE(node->brep());
    // Top, bottom and four sides.
    EXPECT_EQ(node->brep()->faceCount(), 6u);
    EXPECT_EQ(node->brep()->edgeCount(), 12u);
    EXPECT_EQ(node->brep()->vertexCount(), 8u);
    const Box3d box = node->brep()->sharedData()->tightBoundingBox.get();
    EXPECT_NEAR(box.upper.z(), 0.0, 1e-9);
    // The area's plane z = 0 is the upper side; the thickness goes downwards.
    EXPECT_NEAR(box.lower.z(), -2.0, 1e-9);
    EXPECT_NEAR(volume(*node), 200.0, 1e-6);

    const auto holed = createSheetAssembly(square(10, true), 1.0, "");
    // (10 * 10 - pi * 2 * 2) times thickness 1, about 87.43.
    EXPECT_NEAR(volume(*holed), 100.0 - 3.14159265358979 * 4.0, 1e-6);
    EXPECT_GT(holed->brep()->faceCount(), 6u) << "the side faces of the hole";
}

TEST(SheetAssembly, SweepDirectionsAndEmptyAreas)
{
    const d2::Area area = d2::createArea(square(1, false));
    const auto slanted = Brep::fromArea(area, Vector3d(0, 3, 4));
    EXPECT_NEAR(slanted->sharedData()->areaVolumeCentroid.get().volume, 4.0, 1e-9) << "length 5, height 4";
    const auto up = Brep::fromArea(area, Vector3d(0, 0, 5));
    EXPECT_NEAR(up->sharedData()->tightBoundingBox.get().upper.z(), 5.0, 1e-9);
    // Too short a sweep still returns a brep, one without faces, as does an empty area.
    EXPECT_EQ(Brep::fromArea(area, Vector3d(0, 0, 1e-13))->faceCount(), 0u) << "no sweep without length";
    EXPECT_EQ(Brep::fromArea(d2::Area(), Vector3d(0, 0, 1))->faceCount(), 0u);
    // Equal input gives separate shared data for each call.
    EXPECT_NE(up->sharedData(), Brep::fromArea(area, Vector3d(0, 0, 5))->sharedData());
}
