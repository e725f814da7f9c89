/*
 * Checks that setFaceColors gives back a new tree in which the faces named by assembly path and
 * face index have the new colour, while the input tree and its bodies keep theirs. The helper tree
 * has one body under two children, so comparing pointers tells a copied body from one still
 * shared. Entities that lead to no face are skipped, each with an error that the log capture picks
 * up.
 */
#include <kelo/base/geometryentity/setfacecolors.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>

#include <gtest/gtest.h>

namespace kelo {
namespace {

using nkgeo::d3::Assembly;
using nkgeo::d3::AssemblyPath;
using nkgeo::d3::FaceDescriptor;

std::shared_ptr<const nkgeo::d3::Brep> box()
{
    auto builder = nkgeo::d3::BodyBuilder::box(1, 2, 3, {});
    return nkgeo::d3::BodyBuilder::toBrep(builder);
}

// A root without body and two children with one shared box.
std::shared_ptr<Assembly> tree(const std::shared_ptr<const nkgeo::d3::Brep>& body)
{
    auto root = Assembly::create();
    for (int i = 0; i < 2; ++i) {
        auto child = Assembly::create(root);
        child->setBrep(body);
        root->addSubAssembly(child);
    }
    return root;
}

GeometryEntity face(std::vector<std::uint32_t> path, std::uint32_t f)
{
    return { AssemblyPath { std::move(path) }, FaceDescriptor(f) };
}

TEST(SetFaceColors, ColoursNamedFacesOfCopiedBodiesAndSkipsTheRestWithTheirMessages)
{
    const auto body = box();
    const auto root = tree(body);
    const nkgeo::Vector3d red { 1, 0, 0 };
    const auto faces = body->faceCount();
    ASSERT_EQ(faces, 6u);
    const auto before = body->faceColor(FaceDescriptor(0));

    testing::LogCapture log;
    // Only faces 0 and 5 (faces - 1) of child 0 can be painted. The other five entities fail in
    // list order, which is the order of the messages below: an edge, a child 2 where the indices
    // end at 1, the root without a body, face 6 just past the end, and a path below child 0, which
    // has no children.
    const auto painted = setFaceColors(*root,
        { GeometryEntity { AssemblyPath { { 0 } }, nkgeo::d3::EdgeDescriptor { 1 } }, face({ 0 }, 0), face({ 2 }, 0),
            face({}, 0), face({ 0 }, faces), face({ 0 }, faces - 1), face({ 0, 0 }, 1) },
        red);

    EXPECT_EQ(log.messages(spdlog::level::err),
        (std::vector<std::string> { "setFaceColors():  Cannot set face of edge entity",
            "setFaceColors():  Ignoring invalid assembly path",
            "setFaceColors():  Resolved assembly does not provide Brep",
            "setFaceColors():  Ignoring invalid face descriptor",
            "setFaceColors():  Ignoring invalid assembly path" }));

    ASSERT_NE(painted, root);
    const auto& first = painted->subAssemblies[0]->brep();
    EXPECT_NE(first, body);
    EXPECT_EQ(first->faceColor(FaceDescriptor(0)), red);
    EXPECT_EQ(first->faceColor(FaceDescriptor(faces - 1)), red) << "entities on one body accumulate";
    EXPECT_NE(first->faceColor(FaceDescriptor(1)), red);
    EXPECT_EQ(painted->subAssemblies[1]->brep(), body) << "a body no valid entity reaches stays shared";
    EXPECT_EQ(body->faceColor(FaceDescriptor(0)), before);
    EXPECT_EQ(root->subAssemblies[0]->brep(), body);
}

TEST(SetFaceColors, NoEntitiesGiveAnEqualCopyAndTheRootsOwnBodyCanBePainted)
{
    const auto body = box();
    auto root = Assembly::create();
    root->setBrep(body);
    testing::LogCapture log;
    const auto same = setFaceColors(*root, {}, { 0, 1, 0 });
    EXPECT_NE(same, root);
    EXPECT_EQ(same->brep(), body);
    EXPECT_TRUE(log.lines().empty());

    // The empty path names the root itself, which has a body here, so the same kind of entity that
    // failed above now resolves.
    const auto painted = setFaceColors(*root, { face({}, 2) }, { 0, 1, 0 });
    EXPECT_EQ(painted->brep()->faceColor(FaceDescriptor(2)), (nkgeo::Vector3d { 0, 1, 0 }));
}

} // namespace
} // namespace kelo
