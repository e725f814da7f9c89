// Boolean operations that keep the solid.
#include <nkgeo/kit/body.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

namespace {

using nkgeo::Point3d;
namespace kit = nkgeo::kit;

TEST(SolidBoolean, CutKeepsOneClosedSolid)
{
    kit::Body plate = kit::makeBox(Point3d(0, 0, 0), 40, 30, 2);
    ASSERT_TRUE(
        kit::solidBooleanOperation(plate, kit::makeCylinder(Point3d(20, 15, -1), 3, 4), kit::BooleanType::subtract));
    const kit::IndexedBody indexed(plate);
    const auto& topo = indexed.topology();
    ASSERT_EQ(topo.solids.size(), 1u);
    ASSERT_EQ(topo.shells.size(), 1u);
    // The six sides of the box and the wall of the hole, all in the shell.
    EXPECT_EQ(topo.faces.size(), 7u);
    EXPECT_EQ(topo.shells[0].faces.size(), topo.faces.size());
}

TEST(SolidBoolean, UnionKeepingFacesLeavesFacesOfOneSurfaceApart)
{
    // Two boxes side by side: their common face disappears; the coplanar top,
    // bottom, front and back faces are merged by the plain union only.
    const auto unite = [](bool keep) {
        kit::Body a = kit::makeBox(Point3d(0, 0, 0), 10, 10, 10);
        kit::Body b = kit::makeBox(Point3d(10, 0, 0), 10, 10, 10);
        const bool done = keep ? kit::solidBooleanKeepingFaces(a, std::move(b), kit::BooleanType::unite)
                               : kit::solidBooleanOperation(a, std::move(b), kit::BooleanType::unite);
        EXPECT_TRUE(done);
        return a;
    };
    for (const auto& [keep, faces] : { std::pair { false, 6u }, std::pair { true, 10u } }) {
        const kit::IndexedBody indexed(unite(keep));
        const auto& topo = indexed.topology();
        EXPECT_EQ(topo.solids.size(), 1u) << keep;
        EXPECT_EQ(topo.faces.size(), faces) << keep;
    }
}

} // namespace
