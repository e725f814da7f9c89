// Circular tubes: detection on built and real models, the tube queries and the
// unrolled outer surface.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/tube/tubedetection.h>
#include <nkcad/tube/tubeunrolling.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

namespace {

using namespace nkgeo;
namespace kit = nkgeo::kit;
using d3::BodyBuilder;
using d3::BuilderFrame;

constexpr double pi = std::numbers::pi;

// A tube along z from 0 to `length`.
BodyBuilder tubeBuilder(double outer, double inner, double length)
{
    auto body = BodyBuilder::cylinder(length, outer, BuilderFrame {});
    auto bore = BodyBuilder::cylinder(length + 20, inner, BuilderFrame { Point3d(0, 0, -10) });
    BodyBuilder::merge(2, body, bore);
    return body;
}

void cut(BodyBuilder& body, BodyBuilder tool)
{
    BodyBuilder::merge(2, body, tool);
}

// A radial hole through the wall in +x at height z.
BodyBuilder radialHole(double z, double radius)
{
    return BodyBuilder::cylinder(
        100, radius, BuilderFrame { Point3d(0, 0, z), Vector3d { 0, 1, 0 }, Vector3d { 0, 0, 1 } });
}

std::shared_ptr<const d3::Brep> brepOf(BodyBuilder& builder)
{
    return BodyBuilder::toBrep(builder);
}

TEST(CircularTube, BuiltTubeIsDetectedWithItsMeasuresAndUnrolled)
{
    auto builder = tubeBuilder(30, 27, 120);
    const auto brep = brepOf(builder);
    const auto tube = nkcad::detectCircularTube(*brep);
    ASSERT_TRUE(tube);
    EXPECT_NEAR(tube->outerRadius(), 30.0, 1e-9);
    EXPECT_NEAR(tube->wallThickness(), 3.0, 1e-9);
    EXPECT_NEAR(std::abs(tube->axisDirection().z()), 1.0, 1e-12);
    const auto [a, b] = tube->axis();
    EXPECT_NEAR(distance(a, b), 1.0, 1e-12);
    EXPECT_NEAR(a.x(), 0.0, 1e-9);
    // The two end rings join outside and inside.
    EXPECT_EQ(tube->connectingFaceUses().size(), 2u);
    const auto all = tube->faceUses();
    EXPECT_EQ(all.size(), tube->outerFaceUses().size() + tube->innerFaceUses().size() + 2u);
    EXPECT_EQ(all.front(), tube->outerFaceUses().front());
    for (const auto u : all) {
        EXPECT_EQ(brep->shellRegion(brep->faceUseShell(u)), 0u);
    }
    // Each cylinder is one face closed by a seam: developed, the seam bounds both ends.
    for (const auto& [band, radius] :
        { std::pair { nkcad::unrollOuterFaces(*tube), 30.0 }, std::pair { nkcad::unrollInnerFaces(*tube), 27.0 } }) {
        ASSERT_TRUE(band);
        const d2::Area area = d2::createArea(*band);
        EXPECT_NEAR(area.area(), 2.0 * pi * radius * 120.0, 1e-3 * area.area());
        const Box2d box = area.tightBoundingBox();
        EXPECT_NEAR(box.upper.x() - box.lower.x(), 120.0, 1e-3);
        EXPECT_NEAR(box.upper.y() - box.lower.y(), 2.0 * pi * radius, 1e-3);
        EXPECT_TRUE(band->innerPolygons.empty());
    }
}

TEST(CircularTube, BodiesThatAreNoTube)
{
    struct Case {
        const char* what;
        std::shared_ptr<const d3::Brep> brep;
    };
    std::vector<Case> cases;
    {
        auto bar = BodyBuilder::cylinder(100, 10, BuilderFrame {});
        cases.push_back({ "solid bar", brepOf(bar) });
    }
    {
        auto half = tubeBuilder(20, 18, 50);
        cut(half, BodyBuilder::box(60, 30, 70, BuilderFrame { Point3d(-30, -30, -10) }));
        cases.push_back({ "half pipe", brepOf(half) });
    }
    {
        // A tube standing on a plate far larger than it, fused into one solid:
        // the tube's foot sinks a millimetre into the plate, which closes its bore.
        kit::Body plated = kit::makeCylinder(Point3d(0, 0, 0), 20, 50);
        EXPECT_TRUE(kit::solidBooleanOperation(
            plated, kit::makeCylinder(Point3d(0, 0, -10), 18, 70), kit::BooleanType::subtract));
        EXPECT_TRUE(kit::solidBooleanOperation(
            plated, kit::makeBox(Point3d(-200, -200, -5), 400, 400, 6), kit::BooleanType::unite));
        const auto brep = d3::Brep::fromKitBody(std::move(plated));
        // One piece, as many shells as the bar: tube and plate are fused, not side by side.
        EXPECT_EQ(brep->shellCount(), cases.front().brep->shellCount());
        // The plate's six sides, the tube's outside, top ring and bore, and the bore's floor.
        EXPECT_EQ(brep->faceCount(), 10u);
        cases.push_back({ "plate", brep });
    }
    cases.push_back({ "no faces", d3::Brep::create() });
    {
        auto flat = BodyBuilder::cylinder(0.0, 10, BuilderFrame {});
        cases.push_back({ "cylinder of no height", brepOf(flat) });
    }
    {
        auto thin = BodyBuilder::cylinder(10, 0.0, BuilderFrame {});
        cases.push_back({ "cylinder of no radius", brepOf(thin) });
    }

    for (const Case& c : cases) {
        EXPECT_FALSE(nkcad::detectCircularTube(*c.brep)) << c.what;
    }
}

// The axis, frame and point mappings between a tube of radius r and its band,
// taken from the band's first face as the unrolling lays it out: the axis
// (negated) along x, the arc from the first face along y.
struct BandMap {
    Point3d p, c;
    Vector3d t, a, n;
    double r;

    BandMap(const d3::Brep& brep, d3::FaceUseDescriptor first, double radius)
        : r(radius)
    {
        const auto frame = nkcad::tubeFaceFrame(brep, first);
        const auto axisOf = [&](std::size_t col) {
            return Vector3d { frame.rotationMatrix(0, col), frame.rotationMatrix(1, col),
                frame.rotationMatrix(2, col) };
        };
        p = Point3d::fromVector(frame.origin);
        t = axisOf(0);
        a = axisOf(1);
        n = axisOf(2);
        c = p + r * n;
    }
    Point2d toBand(const Point3d& q) const
    {
        return Point2d(-dot(a, q - p), r * std::atan2(dot(n, q - c), dot(t, q - c)));
    }
    Point3d toTube(const Point2d& f) const
    {
        const double angle = f.y() / r;
        return c + r * (std::cos(angle) * t + std::sin(angle) * n) - f.x() * a;
    }
};

// A point on a cylinder of radius r about z.
Point3d onCylinder(double r, double angleDegrees, double z)
{
    const double rad = angleDegrees * pi / 180.0;
    return Point3d(r * std::cos(rad), r * std::sin(rad), z);
}

// The point of the contour nearest to q.
Point2d nearestOnContour(const d2::Polygon& contour, const Point2d& q)
{
    const auto& points = contour.polyline();
    Point2d best = points.front();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point2d s = points[i], e = points[(i + 1) % points.size()];
        const Vector2d d = e - s;
        const double len2 = dot(d, d);
        const double k = len2 > 0.0 ? std::clamp(dot(q - s, d) / len2, 0.0, 1.0) : 0.0;
        const Point2d on = s + k * d;
        if (distance(on, q) < distance(best, q)) {
            best = on;
        }
    }
    return best;
}

// Points of a cut-out's outline on the tube (corners of a slot, the four
// extreme points of a round hole), checked both ways: each lies on the outline
// of one of the band's holes where the map puts it, and that outline point maps
// back onto it.
void expectOnCutOutOutlines(const d2::InnerOuterPolygon& band, const BandMap& map,
    const std::vector<Point3d>& outlinePoints, const std::string& what)
{
    for (const Point3d& q : outlinePoints) {
        const Point2d expected = map.toBand(q);
        std::optional<Point2d> best;
        for (const auto& hole : band.innerPolygons) {
            const Point2d on = nearestOnContour(hole, expected);
            if (!best || distance(on, expected) < distance(*best, expected)) {
                best = on;
            }
        }
        ASSERT_TRUE(best) << what;
        EXPECT_LT(distance(*best, expected), 0.05)
            << what << ": tube point " << q.x() << " " << q.y() << " " << q.z() << " is off the band's cut-outs";
        EXPECT_LT(distance(map.toTube(*best), q), 0.05) << what << ": back on the tube";
    }
}

// A cut-out in the tube wall: a radial round hole of the given radius, or a
// rectangular slot of chord `width` and axial length `length` with its long
// sides parallel to the radial direction through its centre.
struct CutOut {
    double z, angleDegrees;
    double radius = 0.0;
    double width = 0.0, length = 0.0;

    kit::Body tool(double outer) const
    {
        const double rad = angleDegrees * pi / 180.0;
        const Vector3d d { std::cos(rad), std::sin(rad), 0.0 };
        const Vector3d along { -std::sin(rad), std::cos(rad), 0.0 };
        kit::Body body;
        if (radius > 0.0) {
            // Local z along d: x the tube axis, y = d x axis.
            body = kit::makeCylinder(Point3d(0, 0, 0), radius, 2.0 * outer);
            EXPECT_TRUE(kit::placeBody(body, Point3d(0, 0, z), Vector3d { 0, 0, 1 }, cross(d, Vector3d { 0, 0, 1 })));
        } else {
            // Local x along the tangent, y along d, z = x x y = -axis.
            body = kit::makeBox(Point3d(-width / 2.0, outer / 2.0, -length / 2.0), width, outer, length);
            EXPECT_TRUE(kit::placeBody(body, Point3d(0, 0, z), along, d));
        }
        return body;
    }
    // Corners of a slot, extreme points of a hole, on the cylinder of radius r.
    std::vector<Point3d> outlinePoints(double r) const
    {
        if (radius > 0.0) {
            const double spread = std::asin(radius / r) * 180.0 / pi;
            return { onCylinder(r, angleDegrees, z - radius), onCylinder(r, angleDegrees, z + radius),
                onCylinder(r, angleDegrees - spread, z), onCylinder(r, angleDegrees + spread, z) };
        }
        const double spread = std::asin(width / (2.0 * r)) * 180.0 / pi;
        std::vector<Point3d> corners;
        for (const double s : { -spread, spread }) {
            for (const double h : { -length / 2.0, length / 2.0 }) {
                corners.push_back(onCylinder(r, angleDegrees + s, z + h));
            }
        }
        return corners;
    }
};

// Half of a tube along +z (the half y >= 0), as the kit makes it: each
// cylinder one face turning anticlockwise about +z.
kit::Body halfPipe(double outer, double inner, double length)
{
    kit::Body pipe = kit::makeCylinder(Point3d(0, 0, 0), outer, length);
    EXPECT_TRUE(kit::solidBooleanOperation(
        pipe, kit::makeCylinder(Point3d(0, 0, -10), inner, length + 20), kit::BooleanType::subtract));
    EXPECT_TRUE(kit::solidBooleanOperation(pipe,
        kit::makeBox(Point3d(-outer - 10, -outer - 10, -10), 2 * outer + 20, outer + 10, length + 20),
        kit::BooleanType::subtract));
    return pipe;
}

// A tube as modelling systems write them: each cylinder two half faces, the
// half y <= 0 with its axis along -z, so that it turns about +z the other way.
// Nothing merges the halves, and the cut-outs are cut without merging faces.
std::shared_ptr<const d3::Brep> tubeOfOppositeHalves(
    double outer, double inner, double length, const std::vector<CutOut>& cutOuts)
{
    kit::Body tube = halfPipe(outer, inner, length);
    kit::Body turned = halfPipe(outer, inner, length);
    // (x, y, z) -> (x, -y, length - z): half a turn about the line y = 0, z = length / 2.
    EXPECT_TRUE(kit::placeBody(turned, Point3d(0, 0, length), Vector3d { 1, 0, 0 }, Vector3d { 0, -1, 0 }));
    EXPECT_TRUE(kit::solidBooleanKeepingFaces(tube, std::move(turned), kit::BooleanType::unite));
    for (const CutOut& cutOut : cutOuts) {
        EXPECT_TRUE(kit::solidBooleanKeepingFaces(tube, cutOut.tool(outer), kit::BooleanType::subtract));
    }
    return d3::Brep::fromKitBody(std::move(tube));
}

TEST(CircularTube, TubeOfOppositelyParametrisedHalvesIsFoundAndUnrolledTheRightWayRound)
{
    constexpr double outer = 20.0, inner = 18.0, length = 100.0;
    // Two cut-outs on each half, none symmetric to another about a half's
    // centre: a half developed mirrored moves them.
    const std::vector<CutOut> cutOuts {
        { .z = 30, .angleDegrees = 60, .radius = 4 },
        { .z = 65, .angleDegrees = 130, .width = 8, .length = 20 },
        { .z = 75, .angleDegrees = -40, .radius = 3 },
        { .z = 30, .angleDegrees = -120, .width = 8, .length = 16 },
    };
    const auto brep = tubeOfOppositeHalves(outer, inner, length, cutOuts);
    ASSERT_GT(brep->faceCount(), 0u);
    const auto tube = nkcad::detectCircularTube(*brep);
    ASSERT_TRUE(tube);
    EXPECT_NEAR(tube->outerRadius(), outer, 1e-6);
    EXPECT_NEAR(tube->wallThickness(), outer - inner, 1e-6);

    for (const auto& [uses, radius] :
        { std::pair { tube->outerFaceUses(), outer }, std::pair { tube->innerFaceUses(), inner } }) {
        SCOPED_TRACE(radius);
        // The body really has two faces per cylinder, turning opposite ways
        // about +z: their fitted axes point opposite ways.
        ASSERT_EQ(uses.size(), 2u);
        std::vector<Vector3d> axes;
        nkcad::CylinderFaceGroup ring;
        for (const auto u : uses) {
            const auto face = d3::Brep::faceOf(u);
            ring.faces.push_back(face);
            const auto shape = nkcad::recognizeFaceSurface(*brep, face);
            ASSERT_TRUE(shape && std::holds_alternative<d3::CylinderShape>(*shape));
            const auto& cylinder = std::get<d3::CylinderShape>(*shape);
            axes.push_back(normalized(cylinder.axisPoint - cylinder.center));
            const Box2d box = d3::faceParameterBox(*brep, face);
            const double v = (box.lower.y() + box.upper.y()) / 2.0;
            const Point3d from = d3::facePoint(*brep, face, box.lower.x(), v);
            const Point3d to = d3::facePoint(*brep, face, (box.lower.x() + box.upper.x()) / 2.0, v);
            // Each half starts on the line y = 0 and turns towards its own side.
            EXPECT_NEAR(from.y(), 0.0, 1e-6);
            EXPECT_GT(std::abs(to.y()), radius / 2.0);
        }
        EXPECT_NEAR(dot(axes[0], axes[1]), -1.0, 1e-9);
        // The chords of the halves cancel only when taken in one sense of rotation.
        EXPECT_TRUE(nkcad::isClosedAroundAxis(ring, *brep));
        for (const auto f : ring.faces) {
            EXPECT_FALSE(nkcad::isClosedAroundAxis(nkcad::CylinderFaceGroup { { f }, ring.cylinder }, *brep));
        }

        // Developed: the band has the faces' area and the cut-outs where the tube has them.
        const auto band = nkcad::unrollCylinderFaces(*brep, { uses.begin(), uses.end() });
        ASSERT_TRUE(band);
        double facesArea = 0.0;
        for (const auto u : uses) {
            facesArea += d3::faceArea(*brep, d3::Brep::faceOf(u));
        }
        const d2::Area area = d2::createArea(*band);
        EXPECT_NEAR(area.area(), facesArea, 1e-3 * facesArea);
        const Box2d box = area.tightBoundingBox();
        EXPECT_NEAR(box.upper.x() - box.lower.x(), length, 1e-3);
        EXPECT_NEAR(box.upper.y() - box.lower.y(), 2.0 * pi * radius, 1e-2);
        ASSERT_EQ(band->innerPolygons.size(), cutOuts.size());
        const BandMap map(*brep, uses.front(), radius);
        for (const CutOut& cutOut : cutOuts) {
            expectOnCutOutOutlines(*band, map, cutOut.outlinePoints(radius),
                "cut-out at z " + std::to_string(cutOut.z) + " angle " + std::to_string(cutOut.angleDegrees));
        }
    }
}

TEST(CircularTube, RealRoundTubeUnrollsToItsOuterSurfaceWithTheHolesInPlace)
{
    const auto brep = sheetbodies::fixtureBrep("generated/tube_round_40.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/tube_round_40.step");
    }
    const auto tube = nkcad::detectCircularTube(*brep);
    ASSERT_TRUE(tube);
    EXPECT_NEAR(tube->outerRadius(), 20.0, 1e-6);
    EXPECT_NEAR(tube->wallThickness(), 2.0, 1e-6);
    const auto band = nkcad::unrollOuterFaces(*tube);
    ASSERT_TRUE(band);
    double cylinderArea = 0.0;
    for (const auto u : tube->outerFaceUses()) {
        cylinderArea += d3::faceArea(*brep, d3::Brep::faceOf(u));
    }
    const double bandArea = d2::createArea(*band).area();
    EXPECT_NEAR(bandArea, cylinderArea, 1e-3 * cylinderArea);
    // The axis along x over the tube's length, the circumference along y.
    const Box2d box = d2::createArea(*band).tightBoundingBox();
    EXPECT_NEAR(box.upper.x() - box.lower.x(), 300.0, 1e-3);
    EXPECT_NEAR(box.upper.y() - box.lower.y(), 2.0 * pi * 20.0, 1e-2);
    // The hole at angle 0 lies on the band's seam: two notches of the outline.
    // The other holes and the slot are inner contours where they are on the tube.
    EXPECT_EQ(band->innerPolygons.size(), 3u);
    const BandMap map(*brep, tube->outerFaceUses().front(), 20.0);
    struct Cut {
        double z, angleDegrees;
    };
    for (const Cut cut : { Cut { 100, 90 }, Cut { 200, 225 }, Cut { 250, 45 } }) {
        const Point3d centre = onCylinder(20.0, cut.angleDegrees, cut.z);
        const Point2d expected = map.toBand(centre);
        bool found = false;
        for (const auto& hole : band->innerPolygons) {
            const Box2d hb = d2::createArea(d2::InnerOuterPolygon { hole, {} }).tightBoundingBox();
            const Point2d mid((hb.lower.x() + hb.upper.x()) / 2.0, (hb.lower.y() + hb.upper.y()) / 2.0);
            if (distance(mid, expected) < 0.05) {
                found = true;
                EXPECT_LT(distance(map.toTube(mid), centre), 0.05) << "back on the tube at z " << cut.z;
            }
        }
        EXPECT_TRUE(found) << "cut-out at z " << cut.z << " angle " << cut.angleDegrees;
    }
    // Outline points both ways: the extreme points of the holes at 90 and 225
    // degrees (diameters 10 and 6), and the slot's corners. The slot's side walls
    // are planes through the axis 6 mm apart on the mid-surface (R 19), its
    // ends normal to the axis 30 mm apart.
    expectOnCutOutOutlines(
        *band, map, CutOut { .z = 100, .angleDegrees = 90, .radius = 5 }.outlinePoints(20.0), "hole at 90 degrees");
    expectOnCutOutOutlines(
        *band, map, CutOut { .z = 200, .angleDegrees = 225, .radius = 3 }.outlinePoints(20.0), "hole at 225 degrees");
    const double slotSpread = 6.0 / 19.0 / 2.0 * 180.0 / pi;
    std::vector<Point3d> slotCorners;
    for (const double s : { -slotSpread, slotSpread }) {
        for (const double z : { 235.0, 265.0 }) {
            slotCorners.push_back(onCylinder(20.0, 45.0 + s, z));
        }
    }
    expectOnCutOutOutlines(*band, map, slotCorners, "slot");
    const auto inner = nkcad::unrollInnerFaces(*tube);
    ASSERT_TRUE(inner);
    EXPECT_NEAR(
        d2::createArea(*inner).tightBoundingBox().upper.y() - d2::createArea(*inner).tightBoundingBox().lower.y(),
        2.0 * pi * 18.0, 1e-2);
}

} // namespace
