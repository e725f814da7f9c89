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

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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
        const d2::Area flat = d3tod2::unbendFace(*brep, face, topFrame(radius), radius);
        EXPECT_NEAR(d3tod2::unbentFaceArea(*brep, face, topFrame(radius), radius).area(), flat.area(), 1e-12);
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
    const d2::Area mirrored = d3tod2::unbendFace(*brep, outer, below, -20.0);
    EXPECT_NEAR(mirrored.area(), d3::faceArea(*brep, outer), 1e-4 * mirrored.area());
}

TEST(FaceArea, HalfTurnFaceWithAnEdgeOnTheSeamDevelopsWhole)
{
    // Seen from the side of the half pipe, its far edge lies on the volume's
    // seam, where the angle could be either end of the half turn.
    const auto brep = halfPipeWithHole();
    for (const double radius : { 20.0, 18.0, -20.0, -18.0 }) {
        // The sign turns the frame half a turn about its z axis: the face then
        // lies on the other side of the seam.
        CoordinateSystem3d side;
        side.origin = Vector3d { std::abs(radius), 0, 25 };
        const double s = radius > 0 ? 1.0 : -1.0;
        const Vector3d x { 0, -s, 0 }, y { 0, 0, s }, z { -1, 0, 0 };
        for (std::size_t r = 0; r < 3; ++r) {
            side.rotationMatrix(r, 0) = x[r];
            side.rotationMatrix(r, 1) = y[r];
            side.rotationMatrix(r, 2) = z[r];
        }
        const d3::FaceDescriptor face = cylinderFace(*brep, std::abs(radius));
        const d2::Area flat = d3tod2::unbendFace(*brep, face, side, std::abs(radius));
        EXPECT_NEAR(flat.area(), d3::faceArea(*brep, face), 1e-4 * flat.area()) << "radius " << radius;
        const Box2d box = flat.tightBoundingBox();
        EXPECT_NEAR(box.upper.x() - box.lower.x(), pi * std::abs(radius), 1e-3) << "radius " << radius;
        EXPECT_NEAR(std::min(std::abs(box.lower.x()), std::abs(box.upper.x())), 0.0, 1e-3) << "radius " << radius;
    }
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
    const kit::Curve spline = kit::makeBsplineCurve(3,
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

TEST(FaceArea, MappedCurveOfAC1SplineIsNoSmootherThanTheSpline)
{
    // The edge where a cut-out meets a bend face of R 4.4 (a sheet model's),
    // in the face frame: only C1 at its double knots, which crowd towards the
    // middle. An image asked to be C2 there misses the tolerance.
    const volume::IwUnbendVolume v(Point3d(0, 0, -4.4), Vector3d { 0, 1, 0 }, Vector3d { 0, 0, 1 }, 4.4, 0.01);
    const kit::Curve edge = kit::makeBsplineCurve(3,
        { Point3d(4.4000000000000288, -78.100000000000023, -4.3999999999997215),
            Point3d(4.399999999999971, -78.474385980188003, -3.703210873591928),
            Point3d(4.2377473833398831, -78.786713083103336, -3.1108486957402874),
            Point3d(3.9320833721095205, -79.16733128015133, -2.4090645798144692),
            Point3d(3.819308593784716, -79.279268833025156, -2.2053261500981023),
            Point3d(3.6503301453753085, -79.424772393122652, -1.9411348775777242),
            Point3d(3.5939850677167766, -79.469539784952929, -1.8599363518851249),
            Point3d(3.511067345581492, -79.53109018039504, -1.7477237897133193),
            Point3d(3.4836917910030571, -79.550673530158576, -1.7119161269862104),
            Point3d(3.4432016491762525, -79.578648381727987, -1.6605040146270085),
            Point3d(3.42980029158233, -79.587739970071823, -1.6437498451389274),
            Point3d(3.409861948738218, -79.601027309318624, -1.6191812842933189),
            Point3d(3.4032431061199793, -79.605398081856066, -1.6110855453918873),
            Point3d(3.3933582376828912, -79.611866729844991, -1.599081090183347),
            Point3d(3.3900705134687121, -79.614008360705071, -1.5951027972795657),
            Point3d(3.3851500802234753, -79.617198929290907, -1.5891699561530856),
            Point3d(3.3835117946141353, -79.618258805868805, -1.5871981088150164),
            Point3d(3.380238991388345, -79.620371266456488, -1.5832659152051747),
            Point3d(3.3794267161333709, -79.620895566443807, -1.5822899839666889),
            Point3d(3.2198614043271223, -79.723414980076768, -1.3912532543053828),
            Point3d(3.0347369088972491, -79.81593030177558, -1.2014959074816431),
            Point3d(2.6000755666653079, -79.984107204801091, -0.83914847491359978),
            Point3d(2.3504188985306342, -80.059768786127847, -0.66657707775158315),
            Point3d(1.5008378326867864, -80.261472919550187, -0.21441179047241121),
            Point3d(0.79647214705697045, -80.361946206365388, 0),
            Point3d(-2.7533531010703882e-14, -80.429289321881271, 0) },
        { 0, 0, 0, 0, 0.25, 0.25, 0.375, 0.375, 0.4375, 0.4375, 0.46875, 0.46875, 0.484375, 0.484375, 0.4921875,
            0.4921875, 0.49609375, 0.49609375, 0.498046875, 0.498046875, 0.5, 0.5, 0.625, 0.625, 0.75, 0.75, 1, 1, 1,
            1 });
    ASSERT_FALSE(edge.isNull());
    const kit::Curve image = d3tod2::mappedCurve(edge, v);
    ASSERT_FALSE(image.isNull());
    volume::DerivativeArray d;
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        v.EvaluateComposed(kit::curvePoint(edge, t), 0, d);
        EXPECT_LT(distance(kit::curvePoint(image, t), Point3d::fromVector(d[0])), 1e-4) << "at " << t;
    }
}

TEST(FaceArea, MappedCurvesFollowTheMapBetweenTheirSamples)
{
    // Checked far more densely than the approximation samples, at the curve's own parameter.
    const double R = 5.0;
    const volume::IwUnbendVolume v(Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 }, R, 0.01);
    std::vector<Point3d> onCylinder;
    for (int i = 0; i <= 6; ++i) {
        const double a = -0.8 + 1.6 * i / 6.0;
        onCylinder.emplace_back(R * std::cos(a), R * std::sin(a), 3.0 * i);
    }
    // Three quarter circles of radius 4 about the axis from -135 to 135 degrees,
    // rational, their knots only C0: the image is a straight line, not uniformly run.
    const double h = std::sqrt(0.5);
    std::vector<Point3d> arcPoles;
    std::vector<double> arcWeights;
    for (int q = 0; q <= 6; ++q) {
        const double a = (-135.0 + 45.0 * q) * pi / 180.0;
        const double r = q % 2 == 0 ? 4.0 : 4.0 / h;
        arcPoles.emplace_back(r * std::cos(a), r * std::sin(a), 1.0);
        arcWeights.push_back(q % 2 == 0 ? 1.0 : h);
    }
    struct Case {
        const char* name;
        kit::Curve curve;
    };
    const Case cases[] = {
        { "cubic on the neutral cylinder, four spans",
            kit::makeBsplineCurve(3, onCylinder, { 0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1 }) },
        { "rational quarter circles about the axis",
            kit::makeBsplineCurve(2, arcPoles, { 0, 0, 0, 1, 1, 2, 2, 3, 3, 3 }, arcWeights) },
        { "line along the axis", kit::lineCurve(Point3d(6, 1, 0), Point3d(6, 1, 10)) },
        // Turns through almost half a turn within 0.1 of the axis: only short pieces follow it.
        { "line passing 0.05 from the axis", kit::lineCurve(Point3d(0.05, -3, 1), Point3d(0.05, 3, 1)) },
    };
    volume::DerivativeArray d;
    for (const Case& c : cases) {
        ASSERT_FALSE(c.curve.isNull()) << c.name;
        const kit::Curve image = d3tod2::mappedCurve(c.curve, v);
        ASSERT_FALSE(image.isNull()) << c.name;
        double worst = 0.0;
        for (int i = 0; i <= 2000; ++i) {
            const double t = i / 2000.0;
            v.EvaluateComposed(kit::curvePoint(c.curve, t), 0, d);
            worst = std::max(worst, distance(kit::curvePoint(image, t), Point3d::fromVector(d[0])));
        }
        EXPECT_LT(worst, d3tod2::mappedCurveTolerance) << c.name;
    }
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
        if (brep->loopUses(use).size() == 2) {
            top = d3::faceNormal(*brep, d3::FaceDescriptor(f), 0.5, 0.5).z() > 0 ? use : d3::Brep::otherFaceUse(use);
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
    const auto holes = brep->loopUses(*top);
    const double hole = d3tod2::loopsArea(*brep, *top, frame, false, std::vector { holes[0] }).area();
    EXPECT_TRUE(std::abs(hole - pi * 25.0) < 0.05 || std::abs(hole - pi * 64.0) < 0.05) << hole;
    // Listing both loops of one edge twice still counts each edge once.
    const double both = d3tod2::loopsArea(*brep, *top, frame, false, std::vector { holes[0], holes[0] }).area();
    EXPECT_NEAR(both, hole, 1e-9);
}

} // namespace
