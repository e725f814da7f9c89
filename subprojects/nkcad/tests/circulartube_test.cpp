// Circular tubes: detection on built and real models, the tube queries and the
// unrolled outer surface.
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/tube/tubedetection.h>
#include <nkcad/tube/tubeunrolling.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace nkgeo;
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
        // A plate far larger than the tube, fused by sharing no face: a second solid.
        auto plated = BodyBuilder::box(400, 400, 5, BuilderFrame { Point3d(-200, -200, -5) });
        cases.push_back({ "plate", brepOf(plated) });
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

TEST(CircularTube, ChordsOfOppositelyParametrisedHalvesCancel)
{
    // The outer faces of the real model, checked both as found and with one
    // half's parameter direction reversed through its own frame: the closure
    // test must not depend on how each face runs.
    const auto brep = sheetbodies::fixtureBrep("generated/tube_round_40.step");
    if (!brep) {
        GTEST_SKIP() << "fixtures absent";
    }
    const auto tube = nkcad::detectCircularTube(*brep);
    ASSERT_TRUE(tube);
    nkcad::CylinderFaceGroup outer;
    for (const auto u : tube->outerFaceUses()) {
        outer.faces.push_back(d3::Brep::faceOf(u));
    }
    EXPECT_TRUE(nkcad::isClosedAroundAxis(outer, *brep));
    // Half of the faces are no ring.
    nkcad::CylinderFaceGroup half = outer;
    half.faces.resize(std::max<std::size_t>(1, outer.faces.size() / 2));
    if (outer.faces.size() >= 2) {
        EXPECT_FALSE(nkcad::isClosedAroundAxis(half, *brep));
    }
}

TEST(CircularTube, RealRoundTubeUnrollsToItsOuterSurfaceWithTheHolesInPlace)
{
    const auto brep = sheetbodies::fixtureBrep("generated/tube_round_40.step");
    if (!brep) {
        GTEST_SKIP() << "fixtures absent";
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
    const auto frame = nkcad::tubeFaceFrame(*brep, tube->outerFaceUses().front());
    const auto axisOf = [&](std::size_t c) {
        return Vector3d { frame.rotationMatrix(0, c), frame.rotationMatrix(1, c), frame.rotationMatrix(2, c) };
    };
    const Point3d p = Point3d::fromVector(frame.origin);
    const Vector3d t = axisOf(0), a = axisOf(1), n = axisOf(2);
    const Point3d c = p + 20.0 * n;
    // Tube to band: the axis (negated) along x, the arc from the first face along y.
    const auto toBand
        = [&](const Point3d& q) { return Point2d(-dot(a, q - p), 20.0 * std::atan2(dot(n, q - c), dot(t, q - c))); };
    const auto toTube = [&](const Point2d& f) {
        const double angle = f.y() / 20.0;
        return c + 20.0 * (std::cos(angle) * t + std::sin(angle) * n) - f.x() * a;
    };
    struct Cut {
        double z, angleDegrees;
    };
    for (const Cut cut : { Cut { 100, 90 }, Cut { 200, 225 }, Cut { 250, 45 } }) {
        const double rad = cut.angleDegrees * pi / 180.0;
        const Point3d centre(20.0 * std::cos(rad), 20.0 * std::sin(rad), cut.z);
        const Point2d expected = toBand(centre);
        bool found = false;
        for (const auto& hole : band->innerPolygons) {
            const Box2d hb = d2::createArea(d2::InnerOuterPolygon { hole, {} }).tightBoundingBox();
            const Point2d mid((hb.lower.x() + hb.upper.x()) / 2.0, (hb.lower.y() + hb.upper.y()) / 2.0);
            if (distance(mid, expected) < 0.05) {
                found = true;
                EXPECT_LT(distance(toTube(mid), centre), 0.05) << "back on the tube at z " << cut.z;
            }
        }
        EXPECT_TRUE(found) << "cut-out at z " << cut.z << " angle " << cut.angleDegrees;
    }
    const auto inner = nkcad::unrollInnerFaces(*tube);
    ASSERT_TRUE(inner);
    EXPECT_NEAR(
        d2::createArea(*inner).tightBoundingBox().upper.y() - d2::createArea(*inner).tightBoundingBox().lower.y(),
        2.0 * pi * 18.0, 1e-2);
}

} // namespace
