/*
 * Checks the distances that FaceDistanceMatrix reports between pairs of body faces, on primitives
 * built in place and on a tube read from a STEP fixture. Parallel planes must give their gap,
 * perpendicular planes and a cylinder's side paired with its cap must give noDistance, and the two
 * curved walls of the tube must give its wall thickness. Small helpers wrap a kit body as a Brep
 * and find a planar face by its normal, so the tests need not know the face numbering.
 */
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facedistancematrix.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::shared_ptr<const Brep> bodyOf(kit::Body body)
{
    return Brep::create(std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(std::move(body))));
}

// The absolute dot product accepts a normal along n or against it, so of two parallel faces the
// lower numbered one is returned. The 0.999 limit presumes that n has unit length.
FaceDescriptor faceWithNormal(const Brep& brep, const Vector3d& n)
{
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        const Vector3d m = faceNormal(brep, FaceDescriptor(f), 0.5, 0.5);
        if (isPlanar(brep, FaceDescriptor(f)) && std::abs(m.x() * n.x() + m.y() * n.y() + m.z() * n.z()) > 0.999) {
            return FaceDescriptor(f);
        }
    }
    return FaceDescriptor(0xFFFFFFFF);
}

} // namespace

TEST(FaceDistanceMatrix, PlatesAndBoxes)
{
    const auto plate = bodyOf(kit::makeBox(Point3d(0, 0, 0), 10, 20, 2));
    FaceDistanceMatrix matrix(plate, 1e-3);
    std::vector<FaceDescriptor> zFaces;
    for (std::uint32_t f = 0; f < plate->faceCount(); ++f) {
        const Vector3d n = faceNormal(*plate, FaceDescriptor(f), 0.5, 0.5);
        if (std::abs(n.z()) > 0.999) {
            zFaces.push_back(FaceDescriptor(f));
        }
    }
    ASSERT_EQ(zFaces.size(), 2u);
    EXPECT_NEAR(matrix.distance(zFaces[0], zFaces[1]), 2.0, 1e-9);
    EXPECT_NEAR(matrix.distance(zFaces[1], zFaces[0]), 2.0, 1e-9);
    EXPECT_NEAR(matrix.distance(zFaces[0], zFaces[0]), 0.0, 1e-9);
    const FaceDescriptor side = faceWithNormal(*plate, Vector3d(1, 0, 0));
    EXPECT_EQ(matrix.distance(zFaces[0], side), FaceDistanceMatrix::noDistance) << "perpendicular faces";
    // Face f has the uses 2f and 2f + 1; pairing an odd use with an even one must not change the
    // distance.
    EXPECT_EQ(matrix.distance(FaceUseDescriptor(2 * zFaces[0].value() + 1), FaceUseDescriptor(2 * zFaces[1].value())),
        matrix.distance(zFaces[0], zFaces[1]));
    // The box has the faces 0 to 5, so 6 is the first number out of range.
    EXPECT_THROW(matrix.distance(FaceDescriptor(6), zFaces[0]), std::out_of_range);

    const auto cylinder = bodyOf(kit::makeCylinder(Point3d(0, 0, 0), 3, 5));
    FaceDistanceMatrix curved(cylinder, 1e-3);
    std::uint32_t lateral = 0;
    // Nothing but a non-planar face ends this loop, and the cylinder's side is one.
    while (isPlanar(*cylinder, FaceDescriptor(lateral))) {
        ++lateral;
    }
    const FaceDescriptor cap = faceWithNormal(*cylinder, Vector3d(0, 0, 1));
    EXPECT_EQ(curved.distance(FaceDescriptor(lateral), cap), FaceDistanceMatrix::noDistance);
}

TEST(FaceDistanceMatrix, WallOfARealTube)
{
    const std::string text = fixtures::read("generated/tube_round_40.step");
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/tube_round_40.step");
    }
    const auto brep = readStep(text)->collectPreBreps().at(0)->brep();
    ASSERT_TRUE(brep);
    FaceDistanceMatrix matrix(brep, 0.05);
    bool wallFound = false;
    for (std::uint32_t a = 0; a < brep->faceCount() && !wallFound; ++a) {
        for (std::uint32_t b = 0; b < brep->faceCount() && !wallFound; ++b) {
            if (a != b && !isPlanar(*brep, FaceDescriptor(a)) && !isPlanar(*brep, FaceDescriptor(b))) {
                const double d = matrix.distance(FaceDescriptor(a), FaceDescriptor(b));
                wallFound = std::abs(d - 2.0) < 0.05;
            }
        }
    }
    EXPECT_TRUE(wallFound) << "the outer and inner cylinders of the 2 mm wall";
}
