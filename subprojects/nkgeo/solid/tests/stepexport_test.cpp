// STEP files written from assemblies are read back by the program's own
// import (in its reading child) and by the kit's reader in this process.
#include "exportbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepexport.h>
#include <nkgeo/kit/mesh.h>
#include <nkgeo/kit/stepinprocess.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

using namespace exportbodies;

namespace {

// Names and nesting, children in order.
std::string shape(const Assembly& node)
{
    // Each child is followed by a comma, the last one too: a root "product" with one body leaf
    // "box" gives 'product'('box'*,). The star stands for a body in either stage, so a tree just
    // read and the same tree finished give equal text. Placements do not show in it.
    std::string text = "'" + node.name + "'";
    if (node.brep() || node.preBrep()) {
        text += "*";
    }
    if (!node.subAssemblies.empty()) {
        text += "(";
        for (const auto& child : node.subAssemblies) {
            text += shape(*child) + ",";
        }
        text += ")";
    }
    return text;
}

// Volume and area of every body, ordered.
std::vector<std::pair<double, double>> measures(const Assembly& root)
{
    // Nodes that hold only a pre-brep are skipped, so a tree must be finished before it is
    // measured. A body shared by several nodes is measured once per node. Sorting lets two trees
    // be compared index by index without matching up their nodes.
    std::vector<std::pair<double, double>> result;
    for (const auto& node : root.recursiveSubAssemblies()) {
        if (node->brep()) {
            const kit::Body& body = node->brep()->topology().iwBrep();
            result.emplace_back(kit::volumeWithin(body, 1e-9), kit::massValues(body).area);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Both tolerances are relative to the value before. With 1e-6, a volume of 6000 may differ by
// 0.006. The caller sets only the volume's tolerance; the area's is fixed. The size check is an
// ASSERT because the loop indexes both lists, but it leaves only this helper and the calling test
// goes on.
void expectSameMeasures(const Assembly& before, const Assembly& after, double volumeTolerance)
{
    const auto a = measures(before);
    const auto b = measures(after);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(b[i].first, a[i].first, volumeTolerance * std::fabs(a[i].first)) << "volume " << i;
        EXPECT_NEAR(b[i].second, a[i].second, 1e-6 * std::fabs(a[i].second)) << "area " << i;
    }
}

std::shared_ptr<Assembly> roundTrip(const std::shared_ptr<Assembly>& root)
{
    // Null comes back when either writing or reading fails, so callers check the result before
    // using it. The tree is finalized here because measures counts only nodes with a finished
    // brep.
    const auto text = createStep(root, {});
    auto back = text ? readStep(*text) : nullptr;
    if (back) {
        finalize(*back, nullptr);
    }
    return back;
}

// Only entries 1 and 4 are filled. Entry 2 is left empty and yet reads back as "NKgeo", so the
// export fills that one itself.
const StepHeaderTexts scriptHeader { "", "kelo (1.0)", "", "", "Korvalia GmbH", "" };

} // namespace

TEST(StepExport, FixtureAssembliesReadBackWithTheirBodiesNamesTreeAndSharing)
{
    const auto names = stepFixtures();
    // An empty list is a failure, since the loop below would otherwise run no check and the test
    // would pass.
    if (names.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    // Under the sanitizers the trees and bodies of a mesh export, and the
    // curved faces a STEP file writes besides planes and cylinders: the
    // tilted plate's splines and cones, the formed cover's spheres and tori.
    std::vector<std::string_view> representatives(
        std::begin(meshExportRepresentatives), std::end(meshExportRepresentatives));
    representatives.insert(
        representatives.end(), { "step/plate_kb_back_t2p5_tilted.step", "step/ns_thermoformed_cover_t3.step" });
    for (const std::string& name : names) {
        if (!kelo::testing::runsInThisBuild(name, representatives)) {
            continue;
        }
        SCOPED_TRACE(name);
        const auto root = finishedAssembly(name);
        ASSERT_TRUE(root);
        const auto text = createStep(root, scriptHeader);
        ASSERT_TRUE(text);

        StepHeaderTexts header;
        const auto back = readStep(*text, header);
        ASSERT_TRUE(back);
        EXPECT_EQ(header[1], "kelo (1.0)");
        EXPECT_EQ(header[2], "NKgeo");
        EXPECT_EQ(header[4], "Korvalia GmbH");
        // Counted before finalize, while the bodies of the tree just read are still pre-breps.
        EXPECT_EQ(back->collectPreBreps().size(), collectBreps(*root).size()) << "one body per shared part";
        finalize(*back, nullptr);
        EXPECT_EQ(shape(*back), shape(*root));
        // The tilted plate's spline faces come back with a volume 8e-6 larger
        // (area equal) from the first trip, and unchanged from every later one.
        const bool settles = name == "step/plate_kb_back_t2p5_tilted.step";
        expectSameMeasures(*root, *back, settles ? 1e-5 : 1e-6);
        // The second trip is compared with the result of the first, not with the root. The
        // tolerance can thus be 1e-9 even for the tilted plate, whose one-time shift lies between
        // root and back.
        const auto again = roundTrip(back);
        ASSERT_TRUE(again);
        EXPECT_EQ(shape(*again), shape(*root));
        expectSameMeasures(*back, *again, 1e-9);

        // The second reader gets the same text. Its count of prototypes has to match the distinct
        // bodies of the source tree, not the number of nodes that use them.
        const auto model = kit::readStepTextInProcess(*text);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->prototypes.size(), collectBreps(*root).size());
        EXPECT_EQ(model->header[2], "NKgeo");
    }
}

TEST(StepExport, IsomorphicSubtreesShareOneRecordAndOddInputGivesAFile)
{
    const auto box = Brep::fromKitBody(kit::makeBox({ 0, 0, 0 }, 10, 20, 30));
    const auto cylinder = Brep::fromKitBody(kit::makeCylinder({ 0, 0, 0 }, 5, 10));
    // Both calls capture the same two bodies and build new nodes around them, so the two groups
    // are equal in content but not in identity. The box is child 0 and the pin child 1, which the
    // index below and the later checks rely on.
    const auto group = [&](const std::string& name) {
        auto node = Assembly::create();
        node->name = name;
        node->addSubAssembly(leaf(box, "box"));
        node->addSubAssembly(leaf(cylinder, "pin"));
        node->subAssemblies[1]->coordinateSystem.origin = { 50, 0, 0 };
        return node;
    };
    auto root = Assembly::create();
    root->name = "product";
    root->addSubAssembly(group("pair"));
    root->addSubAssembly(group("pair"));
    root->subAssemblies[1]->coordinateSystem.origin = { 0, 100, 0 };
    // Rotated a quarter turn about z.
    root->subAssemblies[1]->coordinateSystem.rotationMatrix = { 0, 1, 0, -1, 0, 0, 0, 0, 1 };
    // The byte E4 is Latin-1 and not valid UTF-8 before an "l". The export still writes the part,
    // and the name reads back with the replacement character U+FFFD (EF BF BD) in its place.
    root->addSubAssembly(leaf(box, "Stahlw\xE4lzer"));
    auto pending = Assembly::create();
    pending->name = "pending";
    root->addSubAssembly(pending);

    // Equal group numbers mean that nodes can share one record. The two pairs match although their
    // placements differ, so the placement is no part of the comparison, while the name is: the
    // same box under another name gets its own group.
    const auto groups = stepGroups(*root);
    EXPECT_EQ(groups.groupOf.at(root.get()), 0u);
    EXPECT_EQ(groups.groupOf.at(root->subAssemblies[0].get()), groups.groupOf.at(root->subAssemblies[1].get()));
    EXPECT_NE(groups.groupOf.at(root->subAssemblies[0]->subAssemblies[0].get()),
        groups.groupOf.at(root->subAssemblies[2].get()))
        << "equal bodies with other names are other records";

    const auto text = createStep(root, {});
    ASSERT_TRUE(text);
    const auto model = kit::readStepTextInProcess(*text);
    ASSERT_TRUE(model);
    // The tree has five leaves with bodies, two in each pair and the renamed box. Sharing brings
    // them down to three. Prototypes without faces, such as those of the groups, are not counted.
    const auto bodies = std::count_if(model->prototypes.begin(), model->prototypes.end(),
        [](const kit::StepPrototype& p) { return p.body && kit::faceCount(*p.body) > 0; });
    EXPECT_EQ(bodies, 3) << "box and pin of both pairs, and the renamed box";
    ASSERT_EQ(model->roots.size(), 1u);
    const auto& product = model->roots[0];
    EXPECT_EQ(product.name, "product");
    ASSERT_EQ(product.children.size(), 4u);
    EXPECT_EQ(product.children[0].children.at(0).prototype, product.children[1].children.at(0).prototype);
    EXPECT_EQ(product.children[2].name, "Stahlw\xEF\xBF\xBDlzer");
    EXPECT_EQ(product.children[1].origin, (std::array<double, 3> { 0, 100, 0 }));
    EXPECT_NEAR(product.children[1].axes[0][1], 1.0, 1e-12);
    EXPECT_EQ(product.children[3].name, "pending") << "a node without finished body is written without body";
    EXPECT_EQ(model->header[2], "NKgeo");

    // A single node with neither body nor children still gives a complete file. A null root gives
    // no text.
    auto nothing = Assembly::create();
    nothing->name = "empty";
    const auto empty = createStep(nothing, {});
    ASSERT_TRUE(empty);
    EXPECT_NE(empty->find("ISO-10303-21"), std::string::npos);
    EXPECT_FALSE(createStep(nullptr, {}));

    auto scaled = Assembly::create();
    scaled->addSubAssembly(leaf(box, "stretched"));
    // The axes are still perpendicular, but x is stretched to length 2, so the placement would
    // change the size of the part.
    scaled->subAssemblies[0]->coordinateSystem.rotationMatrix = { 2, 0, 0, 0, 1, 0, 0, 0, 1 };
    EXPECT_FALSE(createStep(scaled, {})) << "a placement that is not rigid is refused";
}

// Names beyond ASCII are written with the format's own escapes, so that the
// file is read alike whatever its reader takes its bytes for: a name read
// from a file in a local code page keeps its characters on the way out.
TEST(StepExport, NamesBeyondAsciiAreWrittenAsEscapes)
{
    const auto box = Brep::fromKitBody(kit::makeBox({ 0, 0, 0 }, 10, 20, 2));
    struct Case {
        std::string name;
        const char* written;
    };
    const Case cases[] = {
        { "Stahlw\xC3\xA4lzer", "Stahlw\\X\\E4lzer" },
        { "\xC3\x84hre \xC3\xBC", "\\X\\C4hre \\X\\FC" },
        { "Euro \xE2\x82\xAC", "Euro \\X2\\20AC\\X0\\" },
        { "Bolt \xF0\x9F\x94\xA9", "Bolt \\X4\\0001F529\\X0\\" },
        { "plain 'quoted'", "plain ''quoted''" },
    };
    auto root = Assembly::create();
    root->name = "root";
    for (const Case& c : cases) {
        root->addSubAssembly(leaf(box, c.name));
        // The size is read after the leaf was added, so the boxes stand at y = 30, 60, 90 and so
        // on.
        root->subAssemblies.back()->coordinateSystem.origin = { 0, 30.0 * root->subAssemblies.size(), 0 };
    }
    const auto text = createStep(root, {});
    ASSERT_TRUE(text);
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    EXPECT_TRUE(std::all_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << "the file is ASCII";
    const auto model = kit::readStepTextInProcess(*text);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->roots.size(), 1u);
    ASSERT_EQ(model->roots[0].children.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].written);
        // The enclosing quotes make the whole name match, not just a part of a longer one.
        EXPECT_NE(text->find(std::string("'") + cases[i].written + "'"), std::string::npos);
        EXPECT_EQ(model->roots[0].children[i].name, cases[i].name);
    }

    // A part named in Latin-1 by another system keeps its name through the
    // program: read, written, read again.
    const std::string original = fixtures::read("generated/L90.step");
    if (original.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    std::string latin1 = original;
    const std::string product = "PRODUCT('L90 1','L90 1'";
    ASSERT_NE(latin1.find(product), std::string::npos);
    // Only the first occurrence is replaced, with the raw byte E4 in place of an escape or UTF-8.
    latin1.replace(latin1.find(product), product.size(), "PRODUCT('Teil\xE4','Teil\xE4'");
    const auto read = readStep(latin1);
    ASSERT_TRUE(read);
    // A std::function is used because the lambda has to call itself. The body is taken from the
    // pre-brep before the pre-brep is dropped. Without this step the export would write the nodes
    // without bodies.
    const std::function<void(Assembly&)> finish = [&](Assembly& node) {
        if (node.preBrep()) {
            node.setBrep(node.preBrep()->brep());
            node.setPreBrep(nullptr);
        }
        for (const auto& child : node.subAssemblies) {
            finish(*child);
        }
    };
    finish(*read);
    const auto again = createStep(read, {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->find("Teil\xC3\xA4"), std::string::npos) << "not the UTF-8 of the Latin-1 reading";
    EXPECT_NE(again->find("Teil\\X\\E4"), std::string::npos);
    const auto back = readStep(*again);
    ASSERT_TRUE(back);
    bool found = false;
    // One matching node is enough; where it stands in the tree is not checked.
    for (const auto& node : back->recursiveSubAssemblies()) {
        found = found || node->name == "Teil\xC3\xA4";
    }
    EXPECT_TRUE(found) << shape(*back);
}
