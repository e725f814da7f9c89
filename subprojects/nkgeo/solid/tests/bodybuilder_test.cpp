/*
 * Builds small solids whose volume, area and extent can be worked out by hand, turns each builder
 * into a Brep and measures that. Converting takes the body out of the builder, so a builder gives
 * its body once and a body with no faces after that. A merge leaves its result in the target
 * builder and keeps the tool's body, which is why both can be converted afterwards. Where a merge
 * yields pieces that share faces, area and height stand in for the volume.
 */
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

double volumeOf(const std::shared_ptr<Brep>& brep)
{
    return brep->sharedData()->areaVolumeCentroid.get().volume;
}

d2::InnerOuterPolygon square(double side)
{
    using namespace nkgeo::d2;
    // Each segment starts where the one before it ends and the last returns to the origin, so the
    // loop is closed and runs counterclockwise.
    Path outer { Segment(Point2d(0, 0), Point2d(side, 0)), Segment(Point2d(side, 0), Point2d(side, side)),
        Segment(Point2d(side, side), Point2d(0, side)), Segment(Point2d(0, side), Point2d(0, 0)) };
    return InnerOuterPolygon { Polygon(outer), {} };
}

} // namespace

TEST(BodyBuilder, PrimitivesPlacedByFrames)
{
    // Height comes before radius: pi * 2 * 2 * 10 gives the 40 pi expected below, while swapped
    // arguments would give 200 pi.
    auto cylinder = BodyBuilder::cylinder(10, 2, BuilderFrame {});
    const auto brep = BodyBuilder::toBrep(cylinder);
    int planar = 0;
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        planar += isPlanar(*brep, FaceDescriptor(f)) ? 1 : 0;
    }
    // The two caps are planar and the side is not.
    EXPECT_EQ(planar, 2);
    EXPECT_NEAR(volumeOf(brep), 40 * std::numbers::pi, 1e-6);
    EXPECT_EQ(BodyBuilder::toBrep(cylinder)->faceCount(), 0u) << "the builder is left empty";

    // The frame's x axis is the world's y and its y axis the world's z, so side 1 runs along y,
    // side 2 along z and side 3 along x, from 5 to 8.
    BuilderFrame standing { Point3d(5, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1) };
    auto box = BodyBuilder::box(1, 2, 3, standing);
    const Box3d placed = BodyBuilder::toBrep(box)->sharedData()->tightBoundingBox.get();
    EXPECT_NEAR(placed.lower.x(), 5, 1e-9) << "the box's third side runs along x (= y cross z)";
    EXPECT_NEAR(placed.upper.x(), 8, 1e-9);
    EXPECT_NEAR(placed.upper.y(), 1, 1e-9);
    EXPECT_NEAR(placed.upper.z(), 2, 1e-9);

    auto sheet = BodyBuilder::sheet(
        square(10), 2.0, BuilderFrame { Point3d(0, 0, 100), Vector3d(1, 0, 0), Vector3d(0, 1, 0) });
    const auto plate = BodyBuilder::toBrep(sheet);
    EXPECT_NEAR(volumeOf(plate), 200, 1e-6);
    // The thickness goes against the frame's normal: a sheet of 2 placed at z = 100 reaches down
    // to 98.
    EXPECT_NEAR(plate->sharedData()->tightBoundingBox.get().lower.z(), 98, 1e-9);
}

TEST(BodyBuilder, SubtractingMergeAndRejectedOperations)
{
    auto target = BodyBuilder::box(10, 10, 2, BuilderFrame {});
    // The tool spans z from -1 to 3 and so sticks out of the plate on both sides; only the 2 pi
    // inside the plate is removed.
    auto tool = BodyBuilder::cylinder(4, 1, BuilderFrame { Point3d(5, 5, -1), Vector3d(1, 0, 0), Vector3d(0, 1, 0) });
    BodyBuilder::merge(2, target, tool);
    EXPECT_NEAR(volumeOf(BodyBuilder::toBrep(target)), 200 - 2 * std::numbers::pi, 1e-6);

    auto a = BodyBuilder::box(1, 1, 1, BuilderFrame {});
    auto b = BodyBuilder::box(1, 1, 1, BuilderFrame {});
    // Valid indexes run from 0 to 7, so -1 and 8 are the nearest values outside.
    for (const int index : { -1, 8, 100 }) {
        EXPECT_THROW(BodyBuilder::merge(index, a, b), NKexception) << index;
    }

    BodyBuilder empty;
    EXPECT_EQ(BodyBuilder::toBrep(empty)->faceCount(), 0u);
    auto degenerate = BodyBuilder::cone(0.0, 1, 1, BuilderFrame {});
    EXPECT_EQ(BodyBuilder::toBrep(degenerate)->faceCount(), 0u) << "a refused cone leaves an empty body";
}

// A 10 x 10 x 2 plate and a cylinder of radius 1 through it (z from -1 to 3),
// merged by every index: the volume and surface area of each result worked
// out by hand, and its height.
TEST(BodyBuilder, EveryMergeIndexRunsItsKitOperation)
{
    const double pi = std::numbers::pi;
    struct Case {
        int index;
        int code;
        double area;
        double lowestZ, highestZ;
        double volume; // NaN where the result is a set of pieces with shared faces
    };
    const double pieces = std::numeric_limits<double>::quiet_NaN();
    // The plate alone has area 2 * 100 + 4 * 20 = 280, the cylinder 2 pi + 8 pi = 10 pi.
    // Subtracting takes two discs (2 pi) off the plate and adds the hole's wall (4 pi), hence 280
    // + 2 pi. A face shared by two pieces counts once.
    const Case cases[] = {
        { 0, 1, 280 + 4 * pi, -1, 3, 200 + 2 * pi }, // union
        { 1, 2, 6 * pi, 0, 2, 2 * pi }, // intersection
        { 2, 3, 280 + 2 * pi, 0, 2, 200 - 2 * pi }, // plate less cylinder
        { 3, 4, 280 + 10 * pi, -1, 3, pieces }, // general fuse: every piece of both
        { 4, 0, 280 + 4 * pi, 0, 2, pieces }, // split of the plate by the cylinder
        { 5, 6, 8 * pi, -1, 3, pieces }, // cylinder less plate: two pieces
        { 6, 4, 280 + 10 * pi, -1, 3, pieces },
        { 7, 2, 6 * pi, 0, 2, 2 * pi },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(BodyBuilder::mergeCode(c.index), c.code);
        // Both builders are made anew for each index, because the merge changes the target and the
        // conversion empties it.
        auto target = BodyBuilder::box(10, 10, 2, BuilderFrame {});
        auto tool
            = BodyBuilder::cylinder(4, 1, BuilderFrame { Point3d(5, 5, -1), Vector3d(1, 0, 0), Vector3d(0, 1, 0) });
        BodyBuilder::merge(c.index, target, tool);
        const auto result = BodyBuilder::toBrep(target);
        ASSERT_GT(result->faceCount(), 0u);
        EXPECT_NEAR(area(*result), c.area, 1e-6);
        const Box3d box = result->sharedData()->tightBoundingBox.get();
        EXPECT_NEAR(box.lower.z(), c.lowestZ, 1e-6);
        EXPECT_NEAR(box.upper.z(), c.highestZ, 1e-6);
        if (!std::isnan(c.volume)) {
            EXPECT_NEAR(volumeOf(result), c.volume, 1e-6);
        }
        // The tool keeps its body for its caller.
        EXPECT_NEAR(volumeOf(BodyBuilder::toBrep(tool)), 4 * pi, 1e-6);
    }
}
