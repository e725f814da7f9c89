/*
 * Checks index paths and composed frames in an assembly tree. A path lists the child index to take
 * at each level below the starting node, while a frame comes from climbing the parent links
 * upwards from a node. The tests build small trees with addSubAssembly and compare results worked
 * out by hand; the last repeats both walks on a chain 100000 levels deep.
 */
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <utility>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::shared_ptr<const Brep> boxBody()
{
    return Brep::create(
        std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeBox(Point3d(0, 0, 0), 1, 2, 3))));
}

// The nine entries run column by column: x goes to +y and y goes to -x, so (6, 0, 0) becomes (0,
// 6, 0).
CoordinateSystem3d quarterTurn()
{
    CoordinateSystem3d cs;
    cs.rotationMatrix = Matrix<double, 3, 3>(0, 1, 0, -1, 0, 0, 0, 0, 1);
    return cs;
}

} // namespace

TEST(AssemblyPath, PathsAreFoundCheckedAndResolved)
{
    auto root = Assembly::create();
    auto a = Assembly::create();
    auto b = Assembly::create();
    auto b0 = Assembly::create();
    auto b1 = Assembly::create();
    root->addSubAssembly(a);
    root->addSubAssembly(b);
    b->addSubAssembly(b0);
    b->addSubAssembly(b1);
    // A node reaches itself by an empty path, which differs from the no-value result for a node
    // outside the tree.
    EXPECT_EQ(computePath(*root, *root), AssemblyPath {});
    EXPECT_EQ(computePath(*root, *b1), (AssemblyPath { { 1, 1 } }));
    EXPECT_FALSE(computePath(*root, *Assembly::create()));
    EXPECT_FALSE(computePath(*a, *b));
    EXPECT_TRUE(isValidPath(*root, {}));
    EXPECT_TRUE(isValidPath(*root, { { 1 } }));
    // Index 1 leads to b, whose children are 0 and 1, so 2 is one past the end; below, a has no
    // children at all.
    EXPECT_FALSE(isValidPath(*root, { { 1, 2 } }));
    EXPECT_FALSE(isValidPath(*root, { { 0, 0 } }));
    EXPECT_EQ(&resolve(*root, {}), root.get());
    EXPECT_EQ(&resolve(*root, { { 1, 0 } }), b0.get());
    EXPECT_TRUE(root->isValidPath({ { 1 } }));
    EXPECT_FALSE(root->isValidPath({ { 1, 2 } }));
    EXPECT_EQ(&root->resolve({ { 1, 0 } }), b0.get());
    EXPECT_EQ(&std::as_const(*root).resolve({ { 1, 0 } }), b0.get());
    const auto all = root->recursiveSubAssemblies();
    const std::vector<std::shared_ptr<const Assembly>> expected { b0, b1, a, b, root };
    EXPECT_EQ(all, expected) << "descendants first, siblings together, the root last";
    // A node shared at two places: the smaller index at the first difference wins.
    a->addSubAssembly(b1);
    EXPECT_EQ(computePath(*root, *b1), (AssemblyPath { { 0, 0 } }));
}

TEST(AssemblyPath, FramesComposeUpToTheTopmostLivingAncestor)
{
    auto root = Assembly::create();
    root->coordinateSystem = quarterTurn();
    auto leaf = Assembly::create();
    leaf->coordinateSystem.origin = Vector3d(5, 0, 0);
    leaf->setBrep(boxBody());
    root->addSubAssembly(leaf);
    // The leaf's frame applies first, then the root's: (1, 0, 0) shifts to (6, 0, 0), and the
    // quarter turn makes it (0, 6, 0). A vector takes the turn but not the shift.
    const Point3d p = toGlobalPoint(Point3d(1, 0, 0), leaf.get());
    EXPECT_NEAR(p.x(), 0, 1e-12);
    EXPECT_NEAR(p.y(), 6, 1e-12);
    const Vector3d v = toGlobalVector(Vector3d(1, 0, 0), leaf.get());
    EXPECT_NEAR(v.x(), 0, 1e-12);
    EXPECT_NEAR(v.y(), 1, 1e-12);
    EXPECT_EQ(toGlobalPoint(Point3d(1, 2, 3), nullptr), Point3d(1, 2, 3));
    const CoordinateSystem3d frame = globalFrame(*leaf);
    EXPECT_NEAR(frame.origin.y(), 5, 1e-12);
    EXPECT_EQ(globalFrame(*root).rotationMatrix, quarterTurn().rotationMatrix);

    const Box3d box = worldBoundingBox(*root);
    EXPECT_NEAR(box.lower.x(), -2, 1e-9) << "the box (1 x 2 x 3) turned a quarter about z";
    EXPECT_NEAR(box.upper.x(), 0, 1e-9);
    EXPECT_NEAR(box.lower.y(), 5, 1e-9);
    EXPECT_NEAR(box.upper.y(), 6, 1e-9);
    EXPECT_TRUE(isEmpty(worldBoundingBox(*Assembly::create())));

    // The root has no other owner, as a child's parent link does not keep it alive, so the leaf's
    // own origin is all that remains.
    root.reset();
    EXPECT_EQ(globalFrame(*leaf).origin, Vector3d(5, 0, 0)) << "a released root ends the climb";
}

TEST(AssemblyPath, DeepChainsNeedNoDeepStack)
{
    auto root = Assembly::create();
    auto node = root;
    // Holds every child, so cutting the links below frees no node while the chain is still
    // connected.
    std::vector<std::shared_ptr<Assembly>> nodes;
    for (int i = 0; i < 100000; ++i) {
        auto child = Assembly::create();
        child->coordinateSystem.origin = Vector3d(1, 0, 0);
        node->addSubAssembly(child);
        nodes.push_back(child);
        node = child;
    }
    EXPECT_EQ(computePath(*root, *node)->indices.size(), 100000u);
    EXPECT_NEAR(toGlobalPoint(Point3d(0, 0, 0), node.get()).x(), 100000, 1e-6);
    // Released leaf first, so that destruction does not recurse through the chain.
    root->subAssemblies.clear();
    for (auto& n : nodes) {
        n->subAssemblies.clear();
    }
}
