// The surface bounds are held against the exact closest point search they
// stand in front of: a bound above an exact distance would make the search
// pass over a face that comes near.
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/d3/surfacebound.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace nkgeo;
using namespace nkgeo::d3;
using Kind = kit::SurfaceBound::Kind;

namespace {

std::shared_ptr<const Brep> bodyOf(kit::Body body)
{
    return Brep::create(std::make_shared<const BrepSharedData>(std::make_unique<BrepTopology>(std::move(body))));
}

struct Checked {
    std::size_t tubes = 0;
    std::size_t boxes = 0;
};

// Points on the face and off it along its normal, near and far, and random
// points of the body's box grown by its size: none may have a bound above its
// exact distance to the face's parameter box. Points close over a tube (sphere,
// torus) have the offset itself as their bound; a point well outside a box
// has a positive one.
Checked checkBounds(const Brep& brep)
{
    Checked checked;
    const Box3d box = boundingBox(brep);
    const Vector3d extent = size(box);
    const double scale = norm(extent);
    std::mt19937 random(70);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::uint32_t i = 0; i < brep.faceCount(); ++i) {
        const FaceDescriptor f(i);
        const kit::SurfaceBound bound = surfaceBound(brep, f);
        if (bound.kind == Kind::unknown) {
            continue;
        }
        SCOPED_TRACE("face " + std::to_string(i));
        std::vector<std::pair<Point3d, double>> probes;
        for (const double u : { 0.1, 0.5, 0.9 }) {
            for (const double v : { 0.1, 0.5, 0.9 }) {
                const Point3d p = facePoint(brep, f, u, v);
                const Vector3d n = faceNormal(brep, f, u, v);
                for (const double d : { 0.0, 1e-3, -1e-3, 0.04, -0.04, 1.0, -1.0, 25.0, -25.0 }) {
                    probes.emplace_back(p + d * n, d);
                }
            }
        }
        for (int k = 0; k < 40; ++k) {
            const Point3d p(box.lower.x() - extent.x() + 3 * extent.x() * unit(random),
                box.lower.y() - extent.y() + 3 * extent.y() * unit(random),
                box.lower.z() - extent.z() + 3 * extent.z() * unit(random));
            probes.emplace_back(p, std::nan(""));
        }
        for (const auto& [p, offset] : probes) {
            const Point3d c = closestFacePoint(brep, f, p);
            if (c.x() == undefinedValue) {
                continue;
            }
            const double exact = norm(c - p);
            const double lower = kit::distanceLowerBound(bound, p);
            EXPECT_LE(lower, exact + 1e-9 * scale) << "at (" << p.x() << ", " << p.y() << ", " << p.z() << ")";
            if (bound.kind == Kind::tube && std::abs(offset) < 0.1 * bound.tube) {
                EXPECT_NEAR(lower, std::abs(offset), 1e-6 * (1 + scale));
            }
        }
        if (bound.kind == Kind::box) {
            const Point3d far = box.upper + extent + Vector3d { 1.0, 1.0, 1.0 };
            EXPECT_GT(kit::distanceLowerBound(bound, far), 0.0);
        }
        ++(bound.kind == Kind::tube ? checked.tubes : checked.boxes);
    }
    return checked;
}

} // namespace

// A sphere moved out of the global frame: the bound follows the placement.
TEST(SurfaceBound, PlacedSphere)
{
    kit::Body sphere = kit::makeSphere(Point3d(0, 0, 0), 5.0);
    ASSERT_TRUE(kit::placeBody(sphere, Point3d(30, -20, 7), Vector3d { 0, 1, 0 }, Vector3d { -1, 0, 0 }));
    const auto brep = bodyOf(std::move(sphere));
    const kit::SurfaceBound bound = surfaceBound(*brep, FaceDescriptor(0));
    ASSERT_EQ(bound.kind, Kind::tube);
    EXPECT_NEAR(bound.tube, 5.0, 1e-12);
    EXPECT_NEAR(bound.radius, 0.0, 1e-12);
    EXPECT_NEAR(norm(bound.center - Point3d(30, -20, 7)), 0.0, 1e-9);
    const auto checked = checkBounds(*brep);
    EXPECT_EQ(checked.tubes, 1u);
    // The full sphere's distance, from inside and outside.
    for (const double r : { 0.0, 2.0, 5.0, 9.0 }) {
        const Point3d p = bound.center + Vector3d { r, 0.0, 0.0 };
        EXPECT_NEAR(kit::distanceLowerBound(bound, p), std::abs(r - 5.0), 1e-9);
    }
}

// Planes and cylinders have no bound here; nor has a face the body lacks.
TEST(SurfaceBound, UnknownSurfacesAndFaces)
{
    const auto cylinder = bodyOf(kit::makeCylinder(Point3d(0, 0, 0), 2.0, 5.0));
    for (std::uint32_t f = 0; f < cylinder->faceCount(); ++f) {
        EXPECT_EQ(surfaceBound(*cylinder, FaceDescriptor(f)).kind, Kind::unknown);
    }
    EXPECT_EQ(surfaceBound(*cylinder, FaceDescriptor(999)).kind, Kind::unknown);
    EXPECT_EQ(kit::distanceLowerBound(kit::SurfaceBound {}, Point3d(1e9, 0, 0)), 0.0);
}

// Spheres, tori and B-spline surfaces of real models.
TEST(SurfaceBound, FixtureSurfaces)
{
    const struct {
        const char* file;
        bool tubes;
        bool boxes;
    } cases[] = {
        { "step/ns_thermoformed_cover_t3.step", true, false },
        { "step/plate_kb_back_t2p5_tilted.step", true, true },
        { "step/sm_side_panel_t0p8.step", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = fixtures::read(c.file);
        if (text.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(c.file);
        }
        const auto brep = readStep(text)->collectPreBreps().at(0)->brep();
        ASSERT_TRUE(brep);
        const auto checked = checkBounds(*brep);
        EXPECT_EQ(checked.tubes > 0, c.tubes);
        EXPECT_EQ(checked.boxes > 0, c.boxes);
    }
}
