/*
 * Exercises whole-tree queries, edits and comparisons on assemblies, then the view frames and
 * default cameras derived from them. Small trees of box bodies are built by the helpers, so
 * extents and volumes can be worked out by hand. Several operations are run both as free functions
 * and as methods on the node, and both forms must agree. Body identity matters throughout: one
 * Brep placed twice is a different case from two boxes of equal size.
 */
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// Each call builds a new Brep, so a test that needs a shared body must keep the result and pass it
// on.
std::shared_ptr<const Brep> boxBody(double dx, double dy, double dz)
{
    return Brep::create(
        std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeBox(Point3d(0, 0, 0), dx, dy, dz))));
}

// The node holds the given body, and the offset goes into its own frame, relative to whatever
// parent it gets later.
std::shared_ptr<Assembly> leaf(const std::shared_ptr<const Brep>& body, const Vector3d& at = Vector3d(0, 0, 0))
{
    auto node = Assembly::create();
    node->setBrep(body);
    node->coordinateSystem.origin = at;
    return node;
}

// The tolerance suits expected values written with six decimals: 0.707107 stands for 0.70710678, a
// difference of about 2e-7.
void expectNear(const Vector3d& v, const Vector3d& w)
{
    EXPECT_NEAR(v.x(), w.x(), 1e-6);
    EXPECT_NEAR(v.y(), w.y(), 1e-6);
    EXPECT_NEAR(v.z(), w.z(), 1e-6);
}

} // namespace

TEST(AssemblyQueries, BoxesVolumesAndCounts)
{
    const auto body = boxBody(1, 2, 3);
    auto root = Assembly::create();
    auto turned = leaf(body, Vector3d(10, 0, 0));
    // Turns x to +y and y to -x, so the 1 x 2 x 3 box at x = 10 covers x from 8 to 10 and y from 0
    // to 1. Together with the unturned box that gives x from 0 to 10 and y from 0 to 2.
    turned->coordinateSystem.rotationMatrix = Matrix<double, 3, 3>(0, 1, 0, -1, 0, 0, 0, 0, 1);
    root->addSubAssembly(leaf(body));
    root->addSubAssembly(turned);
    const Box3d tight = meshBoundingBox(*root);
    EXPECT_NEAR(tight.lower.x(), 0, 1e-9);
    EXPECT_NEAR(tight.upper.x(), 10, 1e-9);
    EXPECT_NEAR(tight.upper.y(), 2, 1e-9);
    EXPECT_NEAR(tight.upper.z(), 3, 1e-9);
    auto alone = Assembly::create();
    // A copy is placed here because the turned node already belongs to root; on its own, its lower
    // x of 8 is no longer hidden by the other box.
    alone->addSubAssembly(clone(*turned, nullptr));
    EXPECT_NEAR(meshBoundingBox(*alone).lower.x(), 8, 1e-9) << "the turned box reaches back by its y extent";
    EXPECT_NEAR(meshBoundingBox(*alone).upper.y(), 1, 1e-9);
    const Box3d loose = boundingBox(*root);
    // The loose box may reach further than the mesh box but must not cut into it.
    EXPECT_LE(loose.lower.x(), tight.lower.x());
    EXPECT_NEAR(volume(*root), 12.0, 1e-9) << "a body held twice counts twice";
    EXPECT_EQ(brepCount(*root, body), 2);
    // A null body counts every node that has one, whereas collectBreps below lists the shared body
    // once.
    EXPECT_EQ(brepCount(*root, nullptr), 2);
    EXPECT_EQ(brepCount(*root, boxBody(1, 1, 1)), 0);
    EXPECT_EQ(collectBreps(*root).size(), 1u);
    EXPECT_EQ(rootAssembly(*root->subAssemblies[1]), root);
    EXPECT_TRUE(isEmpty(boundingBox(*Assembly::create())));

    // The same queries called on the node.
    EXPECT_EQ(root->meshBoundingBox(), tight);
    EXPECT_EQ(root->boundingBox(), loose);
    EXPECT_NEAR(root->volume(), 12.0, 1e-9);
    EXPECT_EQ(root->brepCount(body), 2);
    EXPECT_EQ(root->brepCount(nullptr), 2);
    const auto copy = root->clone(nullptr);
    EXPECT_NE(copy, root);
    EXPECT_TRUE(root->isIsomorphic(*copy));
    EXPECT_TRUE(root->isIsomorphic(*copy, 1e-6));
    EXPECT_FALSE(root->isIsomorphic(*alone));
}

TEST(AssemblyQueries, FinalizingAndPruning)
{
    auto root = Assembly::create();
    auto group = Assembly::create();
    auto good = Assembly::create();
    kit::StepPrototype prototype;
    prototype.body = kit::makeBox(Point3d(0, 0, 0), 1, 1, 1);
    good->setPreBrep(PreBrep::create(std::make_shared<const kit::StepPrototype>(std::move(prototype)), 6));
    auto bad = Assembly::create();
    // A prototype without a body gives finalize nothing to build from, unlike the one above.
    bad->setPreBrep(PreBrep::create(std::make_shared<const kit::StepPrototype>(), 0));
    group->addSubAssembly(bad);
    root->addSubAssembly(good);
    root->addSubAssembly(group);
    finalize(*root, nullptr);
    ASSERT_EQ(root->subAssemblies.size(), 1u) << "a leaf without body goes, and the group emptied with it";
    EXPECT_TRUE(root->subAssemblies[0]->brep());
    EXPECT_FALSE(root->subAssemblies[0]->preBrep());
    EXPECT_TRUE(root->isValid());

    root->addSubAssembly(leaf(boxBody(2, 2, 2)));
    // The predicate uses brep() unchecked, so it may only run on nodes with a body; the root has
    // none and must not be passed to it. Both children have six faces but empty names, so nothing
    // is removed.
    removeSubAssembliesIf(*root, [](const Assembly& n) { return n.brep()->faceCount() == 6 && !n.name.empty(); });
    EXPECT_EQ(root->subAssemblies.size(), 2u);
    root->subAssemblies[1]->name = "drop";
    removeSubAssembliesIf(*root, [](const Assembly& n) { return n.name == "drop"; });
    EXPECT_EQ(root->subAssemblies.size(), 1u);

    // The same edits called on the node.
    auto other = Assembly::create();
    auto prepared = Assembly::create();
    kit::StepPrototype box;
    box.body = kit::makeBox(Point3d(0, 0, 0), 1, 1, 1);
    prepared->setPreBrep(PreBrep::create(std::make_shared<const kit::StepPrototype>(std::move(box)), 6));
    other->addSubAssembly(prepared);
    other->addSubAssembly(leaf(boxBody(2, 2, 2)));
    // Only the prepared leaf needs its body built; the second already has one and must survive,
    // hence two children afterwards.
    other->finalize(nullptr);
    ASSERT_EQ(other->subAssemblies.size(), 2u);
    EXPECT_TRUE(other->subAssemblies[0]->brep());
    other->subAssemblies[0]->name = "drop";
    other->removeSubAssembliesIf([](const Assembly& n) { return n.name == "drop"; });
    EXPECT_EQ(other->subAssemblies.size(), 1u);
}

TEST(AssemblyQueries, IsomorphismGroupsAndCorrespondence)
{
    const auto body = boxBody(1, 2, 3);
    // Same size as body but a separate object, so the two trees hold two distinct bodies, listed
    // in opposite order.
    const auto other = boxBody(1, 2, 3);
    auto a = Assembly::create();
    a->addSubAssembly(leaf(body, Vector3d(1, 0, 0)));
    a->addSubAssembly(leaf(other, Vector3d(2, 0, 0)));
    auto b = Assembly::create();
    b->addSubAssembly(leaf(other, Vector3d(2, 0, 0)));
    b->addSubAssembly(leaf(body, Vector3d(1, 0, 0)));
    b->coordinateSystem.origin = Vector3d(50, 0, 0);
    EXPECT_TRUE(isIsomorphic(*a, *b)) << "child order and own placement do not matter";
    // Moves the child holding other from x = 2 to x = 3. Its counterpart in a stays at 2, so the
    // exact comparison fails while the one with a distance still passes.
    b->subAssemblies[0]->coordinateSystem.origin = Vector3d(3, 0, 0);
    EXPECT_FALSE(isIsomorphic(*a, *b));
    EXPECT_TRUE(isIsomorphic(*a, *b, 1e-6)) << "placements not compared, equal bodies within the distance";
    // Names count even when placements do not: a has an empty name.
    b->name = "other";
    EXPECT_FALSE(isIsomorphic(*a, *b, 1e-6));

    const auto copy = clone(*a, nullptr);
    EXPECT_TRUE(isIsomorphic(*a, *copy));
    EXPECT_EQ(copy->subAssemblies[0]->parent.lock(), copy);
    const auto target = a->subAssemblies[1];
    // The match is by position in the tree: the target is child 1 of a, so child 1 of the copy is
    // returned. A null target stands for the root itself.
    EXPECT_EQ(findCorrespondingAssembly(target, *a, *copy), copy->subAssemblies[1]);
    EXPECT_EQ(findCorrespondingAssembly(nullptr, *a, *copy), copy);

    // The first and third entries are a leaf and its copy and form one group; b, with children and
    // a name, forms the second. Groups follow the order in which their first member appears.
    const auto groups = isomorphicGroups({ a->subAssemblies[0], b, copy->subAssemblies[0] });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1].front(), b);
    // With two children at the top there is no single-child level to skip.
    EXPECT_EQ(skipSingleChildLevels(a), a);
}

TEST(Camera, ViewFramesAndDefaultCameras)
{
    // The view runs along +z and the up vector loses its z part, leaving (1, 0, 0). The frame's
    // axes are then (0, 1, 0), the up vector (1, 0, 0), and (0, 0, -1) pointing back to the eye,
    // so (1, 2, 3) maps to (2, 1, -3).
    const CoordinateSystem3d frame = orthonormalFrame({ Point3d(0, 0, 0), Point3d(0, 0, 1), Vector3d(1, 0, 1) });
    const auto& m = frame.rotationMatrix;
    const Vector3d mapped = m * Vector3d(1, 2, 3) + frame.origin;
    expectNear(mapped, Vector3d(2, 1, -3));
    // Removing the part along the view would leave a zero vector here, and normalising that would
    // give NaN entries.
    const CoordinateSystem3d along = orthonormalFrame({ Point3d(0, 0, 0), Point3d(0, 0, 1), Vector3d(0, 0, 1) });
    EXPECT_TRUE(std::isfinite(along.rotationMatrix.entries[0])) << "an up vector along the view is replaced";

    auto plate = Assembly::create();
    plate->addSubAssembly(leaf(boxBody(100, 50, 1)));
    const Camera3 camera = computeDefaultCamera(plate);
    expectNear(camera.up, Vector3d(0.5, 0.5, 0.707107));
    const Vector3d toEye(
        camera.eye.x() - camera.center.x(), camera.eye.y() - camera.center.y(), camera.eye.z() - camera.center.z());
    // The offset has length 1 whatever the plate's size and is perpendicular to the up vector:
    // -0.25 - 0.25 + 0.5 = 0.
    expectNear(toEye, Vector3d(-0.5, -0.5, 0.707107));
    EXPECT_NEAR(camera.center.x(), 50, 0.01);

    // Without an assembly there is no box to centre on, so the camera looks at the origin with a
    // fixed up vector.
    const Camera3 fallback = computeDefaultCamera(nullptr);
    EXPECT_EQ(fallback.center, Point3d(0, 0, 0));
    expectNear(fallback.up, Vector3d(-0.149429, 0.557678, 0.816497));
    EXPECT_EQ(computeDefaultCamera(Assembly::create()).center, Point3d(0, 0, 0)) << "an empty box";
}
