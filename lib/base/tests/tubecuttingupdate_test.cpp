// The raw tube proposed as the source of a tube-cutting step.
#include <kelo/base/cam/tubecuttingupdate.h>
#include <nkcad/sheet/part.h>
#include <nkcad/tube/tubedetection.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/bodybuilder.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelo::cam::WorkStepType;
using nkgeo::Vector3d;

TEST(TubeCuttingUpdate, RotationOntoTheXAxis)
{
    const nkgeo::CoordinateSystem3d identity;
    // A direction along x needs no turn, whichever way it points, and a zero vector gives none to
    // turn. A slope of 0.001 is still treated as lying along x.
    for (const Vector3d& d : { Vector3d { 1, 0, 0 }, Vector3d { -1, 0, 0 }, Vector3d { 0, 0, 0 },
             nkgeo::normalized(Vector3d { 1, 0.001, 0 }) }) {
        EXPECT_EQ(kelo::cam::rotationFromXAxis(d), identity);
    }
    const auto y = kelo::cam::rotationFromXAxis({ 0, 1, 0 });
    // The entries are stored column by column: the second column is (1, 0, 0), the image of the y
    // axis. Read by rows, the same numbers would send y to -x.
    EXPECT_EQ(y.rotationMatrix.entries, (std::array<double, 9> { 0, -1, 0, 1, 0, 0, 0, 0, 1 }));
    EXPECT_EQ(y.origin, (Vector3d {}));

    // One direction across the x axis, one general and one that points towards negative x. All
    // three must end on positive x, unlike the exact -x above, which stays where it is.
    for (const Vector3d& raw : { Vector3d { 0, 0, -1 }, Vector3d { 1, 2, 3 }, Vector3d { -3, 1, -0.5 } }) {
        const Vector3d d = nkgeo::normalized(raw);
        const auto r = kelo::cam::rotationFromXAxis(d);
        const Vector3d mapped = r.rotationMatrix * d;
        EXPECT_NEAR(mapped[0], 1, 1e-12);
        EXPECT_NEAR(mapped[1], 0, 1e-12);
        EXPECT_NEAR(mapped[2], 0, 1e-12);
        const auto& m = r.rotationMatrix;
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                double dotIJ = 0;
                for (std::size_t k = 0; k < 3; ++k) {
                    // Sums the products of columns i and j: 1 for a column with itself and 0 for
                    // two different ones means that the matrix keeps lengths and angles.
                    dotIJ += m(k, i) * m(k, j);
                }
                EXPECT_NEAR(dotIJ, i == j ? 1 : 0, 1e-12) << "orthonormal axes";
            }
        }
    }
}

TEST(TubeCuttingUpdate, ProposesTheRawTube)
{
    // A tube along y.
    using nkgeo::d3::BodyBuilder;
    using nkgeo::d3::BuilderFrame;
    // The frame's two vectors are z and x, and their cross product z x x = y is the direction the
    // cylinder extends in.
    const BuilderFrame alongY { nkgeo::Point3d(0, 0, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 } };
    auto body = BodyBuilder::cylinder(120, 30, alongY);
    // The bore starts 10 before the tube and is 20 longer, so it runs from y = -10 to 130 and
    // passes through both ends. The wall left over is 30 - 27 = 3 thick.
    auto bore = BodyBuilder::cylinder(
        140, 27, BuilderFrame { nkgeo::Point3d(0, -10, 0), Vector3d { 0, 0, 1 }, Vector3d { 1, 0, 0 } });
    BodyBuilder::merge(2, body, bore);
    const auto brep = BodyBuilder::toBrep(body);
    const auto tube = nkcad::detectCircularTube(*brep);
    ASSERT_TRUE(tube);
    // The sign of the detected axis is not fixed, so its absolute value is compared.
    ASSERT_NEAR(std::abs(tube->axisDirection()[1]), 1.0, 1e-9);
    const auto part = std::make_shared<const nkcad::Part>(*brep, nkstd::vector<nkcad::PartElement> { *tube });

    // The root has one child, which holds the tube and a second node.
    auto root = nkgeo::d3::Assembly::create();
    auto level = nkgeo::d3::Assembly::create();
    level->name = "level";
    // The shift by 7 makes two things visible later: the proposed assembly has its origin reset,
    // and the input keeps its own.
    level->coordinateSystem.origin[0] = 7;
    root->addSubAssembly(level);
    auto leaf = nkgeo::d3::Assembly::create();
    leaf->setBrep(brep);
    level->addSubAssembly(leaf);
    level->addSubAssembly(nkgeo::d3::Assembly::create());

    kelo::cam::WorkStep cutting;
    cutting.type = WorkStepType::tubeCutting;
    cutting.part = part;
    cutting.inputAssembly = root;
    const auto r = kelo::cam::updateTubeCuttingAfterProcessing(cutting);
    ASSERT_EQ(r.status, 1);
    ASSERT_EQ(r.sources.size(), 1u);
    const auto& source = r.sources[0];
    EXPECT_TRUE(source.arcEntries.empty());
    EXPECT_EQ(source.workStep.type, WorkStepType::tube);
    EXPECT_EQ(source.workStep.part, part);
    EXPECT_FALSE(source.workStep.inputAssembly);
    EXPECT_EQ(source.workStep.content.index(), static_cast<std::size_t>(WorkStepType::tube) + 1);
    ASSERT_TRUE(source.workStep.assembly);
    // The search goes down from the root through its single child and stops at the node with two
    // children, so the second node is kept along with the tube.
    EXPECT_EQ(source.workStep.assembly->name, "level");
    // The proposal is a copy with no parent. Handing out the node itself would let the new
    // placement below change the input assembly.
    EXPECT_NE(source.workStep.assembly, level);
    EXPECT_TRUE(source.workStep.assembly->parent.expired());
    EXPECT_EQ(source.workStep.assembly->coordinateSystem.origin, (Vector3d {}));
    const Vector3d axis = source.workStep.assembly->coordinateSystem.rotationMatrix * tube->axisDirection();
    EXPECT_NEAR(std::abs(axis[0]), 1.0, 1e-9) << "the tube lies along x";
    EXPECT_EQ(level->coordinateSystem.origin[0], 7) << "the input is not changed";

    // The same body without a tube element gives status 0: the tube is taken from the part's
    // elements and not detected again from the body.
    cutting.part = std::make_shared<const nkcad::Part>(*brep, nkstd::vector<nkcad::PartElement> {});
    EXPECT_EQ(kelo::cam::updateTubeCuttingAfterProcessing(cutting).status, 0);
    cutting.part = nullptr;
    const auto none = kelo::cam::updateTubeCuttingAfterProcessing(cutting);
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.sources.empty());
}

} // namespace
