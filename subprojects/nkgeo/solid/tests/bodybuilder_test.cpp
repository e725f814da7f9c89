#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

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
    Path outer { Segment(Point2d(0, 0), Point2d(side, 0)), Segment(Point2d(side, 0), Point2d(side, side)),
        Segment(Point2d(side, side), Point2d(0, side)), Segment(Point2d(0, side), Point2d(0, 0)) };
    return InnerOuterPolygon { Polygon(outer), {} };
}

} // namespace

TEST(BodyBuilder, PrimitivesPlacedByFrames)
{
    auto cylinder = BodyBuilder::cylinder(10, 2, BuilderFrame {});
    const auto brep = BodyBuilder::toBrep(cylinder);
    int planar = 0;
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        planar += isPlanar(*brep, FaceDescriptor(f)) ? 1 : 0;
    }
    EXPECT_EQ(planar, 2);
    EXPECT_NEAR(volumeOf(brep), 40 * std::numbers::pi, 1e-6);
    EXPECT_EQ(BodyBuilder::toBrep(cylinder)->faceCount(), 0u) << "the builder is left empty";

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
    EXPECT_NEAR(plate->sharedData()->tightBoundingBox.get().lower.z(), 98, 1e-9);
}

TEST(BodyBuilder, SubtractingMergeAndRejectedOperations)
{
    auto target = BodyBuilder::box(10, 10, 2, BuilderFrame {});
    auto tool = BodyBuilder::cylinder(4, 1, BuilderFrame { Point3d(5, 5, -1), Vector3d(1, 0, 0), Vector3d(0, 1, 0) });
    BodyBuilder::merge(2, target, tool);
    EXPECT_NEAR(volumeOf(BodyBuilder::toBrep(target)), 200 - 2 * std::numbers::pi, 1e-6);

    auto a = BodyBuilder::box(1, 1, 1, BuilderFrame {});
    auto b = BodyBuilder::box(1, 1, 1, BuilderFrame {});
    EXPECT_THROW(BodyBuilder::merge(4, a, b), NKexception);

    BodyBuilder empty;
    EXPECT_EQ(BodyBuilder::toBrep(empty)->faceCount(), 0u);
    auto degenerate = BodyBuilder::cone(0.0, 1, 1, BuilderFrame {});
    EXPECT_EQ(BodyBuilder::toBrep(degenerate)->faceCount(), 0u) << "a refused cone leaves an empty body";
}
