#include <nkgeo/d3/assemblystored.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/kit/primitives.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::shared_ptr<const Brep> boxBody()
{
    return Brep::create(
        std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeBox(Point3d(0, 0, 0), 1, 2, 3))));
}

std::shared_ptr<Assembly> twoLeaves(const std::shared_ptr<const Brep>& body)
{
    auto root = Assembly::create();
    root->name = "Baugruppe Ü";
    for (int i = 0; i < 2; ++i) {
        auto leaf = Assembly::create();
        leaf->setBrep(body);
        leaf->name = "leaf " + std::to_string(i);
        leaf->coordinateSystem.origin = Vector3d(0.1 * (i + 1), 1.0 / 3.0, -7e-300);
        leaf->coordinateSystem.rotationMatrix = Matrix<double, 3, 3>(0, 1, 0, -1, 0, 0, 0, 0, 1);
        root->addSubAssembly(leaf);
    }
    return root;
}

std::shared_ptr<Assembly> reloaded(const std::shared_ptr<const Assembly>& root, bool* saved = nullptr)
{
    std::stringstream ss;
    const bool ok = saveAssembly(root, ss);
    if (saved) {
        *saved = ok;
    }
    return loadAssembly(ss);
}

// An archive builder of the first stored form: a list of bodies per node.
struct NodeV0 {
    std::vector<std::shared_ptr<const Brep>> breps;
    template <class Archive> void save(Archive& ar, std::uint32_t) const
    {
        stored::saveCount(ar, 0);
        stored::saveCount(ar, breps.size());
        for (const auto& b : breps) {
            ar(std::const_pointer_cast<Brep>(b));
        }
        ar(CoordinateSystem3d {}, std::shared_ptr<Assembly>(), std::string("old"));
    }
};

} // namespace

CEREAL_CLASS_VERSION(NodeV0, 0)

TEST(AssemblyStoredForm, TreeWithASharedBodyComesBackShared)
{
    const auto body = boxBody();
    const auto root = twoLeaves(body);
    const auto back = reloaded(root);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isValid());
    EXPECT_EQ(back->name, "Baugruppe Ü");
    ASSERT_EQ(back->subAssemblies.size(), 2u);
    EXPECT_EQ(back->subAssemblies[0]->brep(), back->subAssemblies[1]->brep());
    EXPECT_TRUE(back->subAssemblies[0]->brep()->topology() == body->topology());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back->subAssemblies[i]->parent.lock(), back);
        EXPECT_EQ(back->subAssemblies[i]->name, root->subAssemblies[i]->name);
        EXPECT_EQ(back->subAssemblies[i]->coordinateSystem.origin, root->subAssemblies[i]->coordinateSystem.origin)
            << "bit for bit";
        EXPECT_EQ(back->subAssemblies[i]->coordinateSystem.rotationMatrix,
            root->subAssemblies[i]->coordinateSystem.rotationMatrix);
    }
    const auto empty = reloaded(Assembly::create());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(AssemblyStoredForm, OnlyWhatCanBeReadBackIsSaved)
{
    // A leaf still waiting for its body would load as an empty node below a parent.
    auto root = Assembly::create();
    auto waiting = Assembly::create();
    waiting->setPreBrep(PreBrep::create(nullptr, 0));
    root->addSubAssembly(waiting);
    bool saved = true;
    EXPECT_FALSE(reloaded(root, &saved));
    EXPECT_FALSE(saved);

    // A node saved while its parent is alive loads as the root of its own subtree.
    const auto tree = twoLeaves(boxBody());
    const auto leaf = reloaded(tree->subAssemblies[1], &saved);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(leaf);
    EXPECT_TRUE(leaf->parent.expired());
    EXPECT_EQ(leaf->name, "leaf 1");
    EXPECT_TRUE(leaf->brep());
}

TEST(AssemblyStoredForm, FirstFormAndDamagedStreams)
{
    const auto body = boxBody();
    std::stringstream ss;
    {
        cereal::PortableBinaryOutputArchive out(ss);
        out(std::make_shared<NodeV0>(NodeV0 { { body, boxBody(), body } }));
    }
    const std::string v0 = ss.str();
    std::istringstream in(v0);
    const auto old = loadAssembly(in);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->name, "old");
    ASSERT_TRUE(old->brep());
    EXPECT_EQ(old->brep()->faceCount(), 6u);

    std::stringstream none;
    {
        cereal::PortableBinaryOutputArchive out(none);
        out(std::shared_ptr<Assembly>());
    }
    EXPECT_FALSE(loadAssembly(none));

    std::stringstream full;
    ASSERT_TRUE(saveAssembly(twoLeaves(body), full));
    const std::string bytes = full.str();
    for (std::size_t n = 0; n < bytes.size(); n += std::max<std::size_t>(1, bytes.size() / 97)) {
        std::istringstream truncated(bytes.substr(0, n));
        EXPECT_FALSE(loadAssembly(truncated)) << n;
    }
}

TEST(AssemblyStoredForm, NestingIsBounded)
{
    const auto body = boxBody();
    const auto chain = [&](int depth) {
        auto root = Assembly::create();
        auto node = root;
        for (int i = 0; i < depth; ++i) {
            auto child = Assembly::create();
            node->addSubAssembly(child);
            node = child;
        }
        node->setBrep(body);
        return root;
    };
    bool saved = false;
    EXPECT_TRUE(reloaded(chain(100), &saved));
    EXPECT_TRUE(saved);
    EXPECT_FALSE(reloaded(chain(Assembly::maxStoredDepth + 10), &saved));
    EXPECT_FALSE(saved) << "a clear failure instead of a stack overflow";
}

// A graph stores the input assembly of one node before the tree of another
// node that holds it: the subtree goes out without its parent and must be the
// tree's child again when both are read.
TEST(AssemblyStoredForm, SubtreeWrittenBeforeItsTreeIsAdoptedByIt)
{
    const auto root = twoLeaves(boxBody());
    const auto sub = root->subAssemblies.at(1);
    std::stringstream ss;
    {
        cereal::PortableBinaryOutputArchive ar(ss);
        ar(sub, root);
    }
    std::shared_ptr<Assembly> loadedSub;
    std::shared_ptr<Assembly> loadedRoot;
    {
        cereal::PortableBinaryInputArchive ar(ss);
        ar(loadedSub, loadedRoot);
    }
    ASSERT_TRUE(loadedRoot && loadedSub);
    EXPECT_TRUE(loadedRoot->isValid());
    EXPECT_EQ(loadedSub->parent.lock(), loadedRoot);
    EXPECT_EQ(loadedRoot->subAssemblies.at(1), loadedSub);
    EXPECT_EQ(loadedSub->name, "leaf 1");

    // One subtree claimed by two trees cannot belong to both.
    const auto other = Assembly::create();
    other->name = "other";
    other->subAssemblies.push_back(sub);
    std::stringstream twice;
    {
        cereal::PortableBinaryOutputArchive ar(twice);
        ar(sub, root);
        // The writer refuses a tree whose child names another parent: claim
        // the child for the moment of writing, it goes out as a reference.
        sub->parent = other;
        ar(other);
        sub->parent = root;
    }
    cereal::PortableBinaryInputArchive in(twice);
    std::shared_ptr<Assembly> a, b, c;
    in(a, b);
    EXPECT_THROW(in(c), NKCerealException);
}

// A damaged file can name a node that is still being read as its own child:
// the tree would then hold itself and never be freed. It is refused.
TEST(AssemblyStoredForm, ANodeNamedAsItsOwnChildIsRefused)
{
    std::stringstream full;
    ASSERT_TRUE(saveAssembly(twoLeaves(boxBody()), full));
    std::string bytes = full.str();
    // The first leaf's pointer (id 2, first occurrence) becomes a reference to the root (id 1).
    const std::string firstLeaf("\x02\x00\x00\x80", 4);
    const auto at = bytes.find(firstLeaf);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, std::string("\x01\x00\x00\x00", 4));
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive ar(in);
    std::shared_ptr<Assembly> root;
    try {
        ar(root);
        ADD_FAILURE() << "a tree holding itself was read";
    } catch (const NKCerealException& e) {
        EXPECT_NE(std::string(e.what()).find("Assembly contains itself"), std::string::npos) << e.what();
    }
    std::istringstream again(bytes);
    EXPECT_FALSE(loadAssembly(again));
}
