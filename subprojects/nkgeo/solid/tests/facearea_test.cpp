#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/facearea.h>
#include <nkgeo/kit/bspline.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/volume/unbendvolume.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace nkgeo;
using d3::BodyBuilder;
using d3::BuilderFrame;

constexpr double pi = std::numbers::pi;

// The upper half (y > 0) of a tube of radius 20, wall 2 and length 50 along z,
// with a round hole of radius 3 through its top.
std::shared_ptr<d3::Brep> halfPipeWithHole()
{
    auto body = BodyBuilder::cylinder(50, 20, BuilderFrame {});
    auto bore = BodyBuilder::cylinder(60, 18, BuilderFrame { Point3d(0, 0, -5) });
    BodyBuilder::merge(2, body, bore);
    auto lower = BodyBuilder::box(60, 30, 70, BuilderFrame { Point3d(-30, -30, -10) });
    BodyBuilder::merge(2, body, lower);
    auto hole = BodyBuilder::cylinder(
        30, 3, BuilderFrame { Point3d(0, 5, 25), Vector3d { 1, 0, 0 }, Vector3d { 0, 0, -1 } }); // along +y
    BodyBuilder::merge(2, body, hole);
    return BodyBuilder::toBrep(body);
}

// The face of the body on a cylinder of the given radius.
d3::FaceDescriptor cylinderFace(const d3::Brep& brep, double radius)
{
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        const auto shape = d3::surfaceShape(brep, d3::FaceDescriptor(f), 1e-4);
        if (shape && shape->index() == 1
            && std::abs(std::get<d3::CylinderShape>(*shape).squaredRadius - radius * radius) < 1e-6) {
            return d3::FaceDescriptor(f);
        }
    }
    ADD_FAILURE() << "no face of radius " << radius;
    return d3::FaceDescriptor(0);
}

// On top of the tube: y along the tube, z down towards the axis, x = y x z.
CoordinateSystem3d topFrame(double radius)
{
    CoordinateSystem3d frame;
    frame.origin = Vector3d { 0, radius, 25 };
    const Vector3d x { -1, 0, 0 }, y { 0, 0, 1 }, z { 0, -1, 0 };
    for (std::size_t r = 0; r < 3; ++r) {
        frame.rotationMatrix(r, 0) = x[r];
        frame.rotationMatrix(r, 1) = y[r];
        frame.rotationMatrix(r, 2) = z[r];
    }
    return frame;
}

TEST(FaceArea, UnbentCylinderFaceKeepsItsAreaAndDevelopsToItsArcLength)
{
    const auto brep = halfPipeWithHole();
    for (const double radius : { 20.0, 18.0 }) {
        const d3::FaceDescriptor face = cylinderFace(*brep, radius);
        const d2::Area flat = d3tod2::unbentFaceArea(*brep, face, topFrame(radius), radius);
        EXPECT_NEAR(flat.area(), d3::faceArea(*brep, face), 1e-4 * flat.area()) << "radius " << radius;
        const Box2d box = flat.tightBoundingBox();
        EXPECT_NEAR(box.lower.x(), -pi * radius / 2.0, 1e-3);
        EXPECT_NEAR(box.upper.x(), pi * radius / 2.0, 1e-3);
        EXPECT_NEAR(box.lower.y(), -25.0, 1e-3);
        EXPECT_NEAR(box.upper.y(), 25.0, 1e-3);
        // The hole's circle, seen from outside, keeps its place on top.
        const double withoutHole = pi * radius * 50.0;
        EXPECT_GT(withoutHole - flat.area(), 0.9 * pi * 9.0);
    }
    // A negative radius places the axis below the frame: developing the same
    // face about that axis at radius 20 is the mirror image at z = -40.
    const d3::FaceDescriptor outer = cylinderFace(*brep, 20.0);
    CoordinateSystem3d below = topFrame(20.0);
    for (std::size_t r = 0; r < 3; ++r) {
        below.rotationMatrix(r, 2) = -below.rotationMatrix(r, 2);
        below.rotationMatrix(r, 0) = -below.rotationMatrix(r, 0);
    }
    const d2::Area mirrored = d3tod2::unbentFaceArea(*brep, outer, below, -20.0);
    EXPECT_NEAR(mirrored.area(), d3::faceArea(*brep, outer), 1e-4 * mirrored.area());
}

TEST(FaceArea, MappedCurveFollowsTheMapWithinTheTolerance)
{
    const double R = 5.0;
    const volume::IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    // An arc about the axis becomes the straight line x = R of length R * angle.
    const kit::Curve arc = kit::arcCurve(Point3d(0, 0, 2), R, -60.0, 60.0);
    const kit::Curve flatArc = d3tod2::mappedCurve(arc, v);
    ASSERT_FALSE(flatArc.isNull());
    const Point3d a = kit::curvePoint(flatArc, 0.0), b = kit::curvePoint(flatArc, 1.0);
    EXPECT_NEAR(a.x(), R, 1e-6);
    EXPECT_NEAR(b.x(), R, 1e-6);
    EXPECT_NEAR(b.y() - a.y(), R * 2.0 * pi / 3.0, 1e-6);
    // A tilted B-spline: at the same parameter, within 1e-4 of the exact image.
    const kit::Curve spline = kit::bsplineCurve(3,
        { Point3d(6, -3, 0), Point3d(7, 1, 2), Point3d(3, 6, 1), Point3d(-2, 7, 4), Point3d(-6, 3, 3) },
        { 0, 0, 0, 0, 0.5, 1, 1, 1, 1 });
    const kit::Curve image = d3tod2::mappedCurve(spline, v);
    ASSERT_FALSE(image.isNull());
    volume::DerivativeArray d;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        v.EvaluateComposed(kit::curvePoint(spline, t), 0, d);
        EXPECT_LT(distance(kit::curvePoint(image, t), Point3d::fromVector(d[0])), 1e-4) << "at " << t;
    }
    EXPECT_TRUE(d3tod2::mappedCurve(kit::Curve {}, v).isNull());
    // Through the axis the map has no derivative: no curve rather than a wrong one.
    EXPECT_TRUE(d3tod2::mappedCurve(kit::lineCurve(Point3d(-1, 0, 0), Point3d(1, 0, 0)), v).isNull());
}

TEST(FaceArea, LoopsAreaOfAPlateWithHoles)
{
    d2::Area outline = d2::createArea(Box2d { Point2d(0, 0), Point2d(100, 60) });
    outline.booleanOperation(d2::createArea(5.0, Point2d(20, 30)), 2, 1);
    outline.booleanOperation(d2::createArea(8.0, Point2d(70, 30)), 2, 1);
    auto builder = BodyBuilder::sheet(outline, 2.0, BuilderFrame {});
    const auto brep = BodyBuilder::toBrep(builder);
    // The face with two holes whose front side looks up.
    std::optional<d3::FaceUseDescriptor> top;
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        const d3::FaceUseDescriptor use(2 * f);
        if (brep->innerLoopUses(use).size() == 2) {
            top = d3::faceNormal(*brep, d3::FaceDescriptor(f), 0.5, 0.5).z() > 0 ? use : d3::Brep::oppositeFaceUse(use);
        }
    }
    ASSERT_TRUE(top);
    // The plate's own region, whose circles are the same curves.
    const double face = outline.area();
    CoordinateSystem3d frame;
    frame.origin = Vector3d { 0, 0, d3::facePoint(*brep, d3::Brep::faceOf(*top), 0.5, 0.5).z() };
    EXPECT_NEAR(d3tod2::loopsArea(*brep, *top, frame, true).area(), face, 1e-4 * face);
    EXPECT_NEAR(
        d3tod2::loopsArea(*brep, *top, frame, true, std::vector<d3::LoopUseDescriptor> {}).area(), 6000.0, 1e-6);
    const auto holes = brep->innerLoopUses(*top);
    const double hole = d3tod2::loopsArea(*brep, *top, frame, false, std::vector { holes[0] }).area();
    EXPECT_TRUE(std::abs(hole - pi * 25.0) < 0.05 || std::abs(hole - pi * 64.0) < 0.05) << hole;
    // Listing both loops of one edge twice still counts each edge once.
    const double both = d3tod2::loopsArea(*brep, *top, frame, false, std::vector { holes[0], holes[0] }).area();
    EXPECT_NEAR(both, hole, 1e-9);
}

} // namespace
