/*
 * Reads STEP texts, both fixtures and texts edited or written here, and checks the trees, bodies,
 * meshes, header texts and error messages that come out. The usual path is that readStep turns a
 * text into an assembly, leaves or collectPreBreps picks the nodes or parts with bodies, and
 * brep() brings a pre-brep to its finished state. Damaged input is made by replacing exact pieces
 * of fixture text, so those tests depend on how the fixtures are spelled. Where a reading is
 * expected to produce messages, the process-wide default logger is swapped for the length of a
 * scope, which keeps the log apart from standard output.
 */
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <set>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::vector<std::shared_ptr<const Assembly>> leaves(const Assembly& root)
{
    // A node counts as a leaf here when it holds a body in either stage, whether or not it has
    // children. Nodes that share a part are listed once each, so the length is the number of
    // instances.
    std::vector<std::shared_ptr<const Assembly>> result;
    for (const auto& node : root.recursiveSubAssemblies()) {
        if (node->preBrep() || node->brep()) {
            result.push_back(node);
        }
    }
    return result;
}

// The log goes to a text while standard output is watched.
struct QuietLog {
    std::ostringstream text;
    // Saved by its initializer before the constructor body installs the new logger. The sink
    // writes into text by reference, so the old logger has to be back before text goes away; the
    // destructor body runs before the members are destroyed and ensures this.
    std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    QuietLog()
    {
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("quiet", std::make_shared<spdlog::sinks::ostream_sink_mt>(text)));
    }
    ~QuietLog() { spdlog::set_default_logger(previous); }
};

// The macro declares the variable in the scope of its caller, so it cannot be wrapped in a block
// and has to stand as a statement of its own. A missing fixture returns from the whole test, even
// from inside a loop, and that works only in functions returning void. The name argument is
// evaluated again on failure.
#define REQUIRE_FIXTURE(text, name)                                                                                    \
    const std::string text = fixtures::read(name);                                                                     \
    if (text.empty()) {                                                                                                \
        GTEST_FAIL() << kelo::testing::fixtureAbsent(name);                                                            \
    }

} // namespace

TEST(StepImport, GeneratedPartsHaveTheirExactVolumeAndAreaAndAClosedMesh)
{
    struct Case {
        const char* name;
        double volume;
        double area;
    };
    const Case cases[] = {
        { "L120_thin", 1149.786114, 3006.794907 },
        { "L45", 3525.272401, 5056.483129 },
        { "L90", 5966.176968, 6520.304393 },
        { "U90", 19181.28303, 13981.44236 },
        { "mixed4", 5505.451201, 11384.78912 },
        { "box_120x80", 28642.44012, 39381.67677 },
        { "plate_200x100", 29130.56423, 40127.16821 },
        { "tube_rect_60x40", 135530.3086, 91951.07885 },
        { "tube_round_40", 70952.00623, 71726.25994 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        REQUIRE_FIXTURE(text, std::string("generated/") + c.name + ".step");
        QuietLog log;
        // The capture spans both readStep and brep(), since the body is built only in the second
        // call and the kit could print in either.
        testing::internal::CaptureStdout();
        const auto root = readStep(text);
        // The reference points into the pre-brep, which the tree keeps alive after the temporary
        // list of leaves is gone. So root has to stay in scope as long as brep is used.
        const auto& brep = leaves(*root).at(0)->preBrep()->brep();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the kit's messages go to the log";
        ASSERT_TRUE(root->isValid());
        ASSERT_EQ(leaves(*root).size(), 1u);
        ASSERT_TRUE(brep);
        const auto& values = brep->sharedData()->areaVolumeCentroid.get();
        EXPECT_NEAR(values.volume, c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(values.area, c.area, 1e-5 * c.area);
        const PolyBrep& mesh = brep->sharedData()->polyBrep.get();
        EXPECT_NO_THROW(mesh.checkIds());
        EXPECT_EQ(mesh.faceDescriptorToPolyTriangleDescriptors.size(), brep->faceCount());
        // The mesh replaces curved faces by flat triangles, hence the wide 5 percent: 70952 for
        // the round tube may be off by about 3548. The volume is signed, so a mesh with its faces
        // turned inward would come out negative and fail.
        EXPECT_NEAR(mesh.volume(), c.volume, 0.05 * c.volume) << "closed and outward-facing";
        for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
            EXPECT_FALSE(mesh.faceTriangles(FaceDescriptor(f)).empty()) << "face " << f;
        }
        // The tight box may not be smaller than the mesh's box, apart from 1e-6 for rounding. Only
        // the x direction is compared.
        const Box3d tight = brep->sharedData()->tightBoundingBox.get();
        EXPECT_LE(tight.lower.x(), mesh.boundingBox.lower.x() + 1e-6);
        EXPECT_GE(tight.upper.x(), mesh.boundingBox.upper.x() - 1e-6);
    }
}

TEST(StepImport, InstancesOfOnePartShareOneBody)
{
    struct Case {
        const char* file;
        std::size_t leaves;
        std::size_t unique;
    };
    // The nested assembly has 18 nodes with bodies but only 5 different parts, whereas the last
    // file has two parts used once each, so nothing may be merged there.
    for (const Case& c : { Case { "step/asm_as1_nested.step", 18, 5 }, Case { "step/asm_support_rivnuts.step", 6, 2 },
             Case { "step/ns_cube_cylinder.step", 2, 2 } }) {
        SCOPED_TRACE(c.file);
        REQUIRE_FIXTURE(text, c.file);
        const auto root = readStep(text);
        ASSERT_TRUE(root);
        EXPECT_TRUE(root->isValid());
        const auto parts = leaves(*root);
        EXPECT_EQ(parts.size(), c.leaves);
        // Each shared pre-brep is returned once, unlike leaves, which repeats it for every
        // instance.
        const auto preBreps = root->collectPreBreps();
        EXPECT_EQ(preBreps.size(), c.unique);
        std::set<const Brep*> bodies;
        for (const auto& leaf : parts) {
            const auto& brep = leaf->preBrep()->brep();
            ASSERT_TRUE(brep);
            // The set holds addresses, so it counts bodies by identity: two equal but separate
            // copies would make it larger than the expected number.
            bodies.insert(brep.get());
            EXPECT_EQ(brep->defaultFaceColors().size(), brep->faceCount());
            EXPECT_GT(brep->sharedData()->areaVolumeCentroid.get().volume, 0.0);
        }
        EXPECT_EQ(bodies.size(), c.unique);
        const auto& rotation = parts.front()->coordinateSystem.rotationMatrix.entries;
        // The determinant is expanded along entries 0, 3 and 6. A mirrored placement would give -1
        // and one scaled by 2 would give 8. Only the first leaf's own matrix is looked at.
        double det = rotation[0] * (rotation[4] * rotation[8] - rotation[5] * rotation[7])
            - rotation[3] * (rotation[1] * rotation[8] - rotation[2] * rotation[7])
            + rotation[6] * (rotation[1] * rotation[5] - rotation[2] * rotation[4]);
        EXPECT_NEAR(det, 1.0, 1e-9) << "placements are rigid";
    }
}

TEST(StepImport, HeaderTextsAndTheFileTolerance)
{
    struct Case {
        const char* file;
        double tolerance;
        StepHeaderTexts header;
    };
    // The limit is 1e-4 mm. The stated 1e-5 inch is 1e-5 * 25.4 = 2.54e-4 mm and is cut to it, as
    // is 0.01 mm, while 1e-7, 1e-6 and 1e-5 mm are kept as stated. A case with an empty header has
    // its tolerance checked but not its texts.
    const Case cases[] = {
        // Stated as 1e-7 mm.
        { "generated/L90.step", 1e-7,
            { "Open CASCADE Shape Model", "Open CASCADE 7.6", "Open CASCADE STEP processor 7.6", "Author",
                "Open CASCADE", "Unknown" } },
        // Stated as 1e-6 mm.
        { "step/asm_as1_nested.step", 1e-6, { "as1-ac-214.stp", "AutoCAD 2000", "AutoCAD STEP 2000", "", "", ", , " } },
        // Stated as 0.01 mm: limited.
        { "step/plate_kb_back_t2p5_tilted.step", 1e-4, {} },
        // Stated as 1e-5 inch: converted, then limited.
        { "step/tube_square_perforated_1to48.step", 1e-4, {} },
        // Stated as 1e-5 mm.
        { "step/sm_hat_bracket_t2.step", 1e-5, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        REQUIRE_FIXTURE(text, c.file);
        // The texts start out filled so that a reading that skips empty entries is noticed: the
        // nested assembly states two of them as empty, and they must come back empty, not as
        // "kept".
        StepHeaderTexts header { "kept", "kept", "kept", "kept", "kept", "kept" };
        const auto root = readStep(text, header);
        ASSERT_TRUE(root);
        const auto preBreps = root->collectPreBreps();
        ASSERT_FALSE(preBreps.empty());
        for (const auto& preBrep : preBreps) {
            EXPECT_DOUBLE_EQ(tolerance(*preBrep->brep()), c.tolerance);
        }
        if (!c.header[0].empty()) {
            EXPECT_EQ(header, c.header);
        }
    }

    // A stated uncertainty of 0 counts as none.
    REQUIRE_FIXTURE(plain, "generated/L90.step");
    // The fixture states 1e-7. With the 0 in its place the tolerance becomes the default of 1e-6,
    // a different value, which shows that the edit took effect.
    std::string unstated = plain;
    const std::string stated = "UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07)";
    const auto at = unstated.find(stated);
    ASSERT_NE(at, std::string::npos);
    unstated.replace(at, stated.size(), "UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.)");
    const auto unstatedRoot = readStep(unstated);
    ASSERT_TRUE(unstatedRoot);
    EXPECT_DOUBLE_EQ(tolerance(*unstatedRoot->collectPreBreps().at(0)->brep()), 1e-6);

    // A failed reading leaves the caller's header texts as they were.
    StepHeaderTexts untouched { "a", "b", "c", "d", "e", "f" };
    EXPECT_FALSE(readStep("no step", untouched));
    EXPECT_EQ(untouched, (StepHeaderTexts { "a", "b", "c", "d", "e", "f" }));
}

TEST(StepImport, TextThatIsNoStepGivesNoTree)
{
    // The texts are an empty one, a plain word, a well-formed file with a lone point and no
    // product, and a file without header or end mark whose vertex refers to a point of two
    // coordinates.
    for (const std::string& text : { std::string(), std::string("hello"),
             std::string("ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nEND-ISO-"
                         "10303-21;\n"),
             std::string(
                 "ISO-10303-21;\nDATA;\n#1=VERTEX_POINT('',#2);\n#2=CARTESIAN_POINT('',(1.,2.));\nENDSEC;\n") }) {
        QuietLog log;
        testing::internal::CaptureStdout();
        const auto root = readStep(text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Both outcomes are accepted, no tree or a tree without a body. What is fixed is that the
        // reading returns and prints nothing to standard output.
        if (root) {
            EXPECT_TRUE(leaves(*root).empty() || !leaves(*root).front()->preBrep()->brep());
        }
    }
}

TEST(StepImport, StagesRunOnceAndMissingOnesRunOnRequest)
{
    REQUIRE_FIXTURE(text, "step/ns_cube_cylinder.step");
    const auto root = readStep(text);
    ASSERT_TRUE(root);
    const auto preBreps = root->collectPreBreps();
    ASSERT_EQ(preBreps.size(), 2u);
    // The stages can be run one by one ahead of time, and brep() does whatever is left. Here only
    // face 0 is meshed by hand, so the remaining faces are completed inside brep(), which also
    // moves the state on to finished.
    PreBrep& staged = *preBreps[0];
    EXPECT_EQ(staged.state(), PreBrep::created);
    staged.convertAndPrepare();
    EXPECT_EQ(staged.state(), PreBrep::prepared);
    ASSERT_GT(staged.tessellationFaceCount(), 0);
    staged.tessellateFace(0);
    const auto& brep = staged.brep();
    EXPECT_EQ(staged.state(), PreBrep::finished);
    ASSERT_TRUE(brep);
    // This has to come before the get() below, which would make the mesh on request and hide that
    // it was not there yet.
    EXPECT_NE(readyValue(brep->sharedData()->polyBrep), nullptr) << "the mesh was made ahead";
    const PolyBrep& mesh = brep->sharedData()->polyBrep.get();
    EXPECT_NO_THROW(mesh.checkIds());
    // The same address twice means that a second call returns the stored result and builds nothing
    // new.
    EXPECT_EQ(&staged.brep(), &brep);
    EXPECT_EQ(staged.brep().get(), brep.get());

    // A prototype without a body gives a null brep and still ends as finished, so that state alone
    // does not say that there is a body.
    const auto empty = PreBrep::create(std::make_shared<const kit::StepPrototype>(), 0);
    EXPECT_FALSE(empty->brep());
    EXPECT_EQ(empty->state(), PreBrep::finished);
}

// Coordinates the reader turns into infinities or NaN must not reach the
// topology and meshing algorithms: the body is left out, nothing crashes.
TEST(StepImport, NonFiniteCoordinatesLeaveTheBodyOut)
{
    REQUIRE_FIXTURE(original, "generated/L90.step");
    // A double ends near 1.8e308, so 1.E999 overflows to an infinity of the given sign.
    for (const std::string spelling : { "1.E999", "-1.E999" }) {
        std::string text = original;
        const std::string point = "CARTESIAN_POINT('',(0.,0.,40.))";
        const auto at = text.find(point);
        ASSERT_NE(at, std::string::npos);
        // Only the first point with this spelling is changed, which is enough: one bad coordinate
        // has to cost the whole body.
        text.replace(at, point.size(), "CARTESIAN_POINT('',(0.,0.," + spelling + "))");
        QuietLog log;
        const auto root = readStep(text);
        // Refusing the file is accepted as well as a tree whose leaves have no body in either
        // stage.
        if (root) {
            for (const auto& leaf : leaves(*root)) {
                const auto body = leaf->brep() ? leaf->brep() : (leaf->preBrep() ? leaf->preBrep()->brep() : nullptr);
                EXPECT_FALSE(body) << spelling;
            }
        }
    }
}

// The two-part fixture with the cylinder's solid on a shell of no faces: the
// file reads, the cylinder gives no body.
std::string withoutCylinderFaces(std::string text)
{
    const std::string cylinder = "MANIFOLD_SOLID_BREP( 'blue_cylinder', #106 )";
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a string. If the text is missing, the replace below throws for its position.
    EXPECT_NE(text.find(cylinder), std::string::npos);
    text.replace(text.find(cylinder), cylinder.size(), "MANIFOLD_SOLID_BREP( 'blue_cylinder', #400 )");
    // The last ENDSEC closes the data section, while the first one closes the header, so searching
    // from the end puts the new entity among the data. The number 400 has to be unused in the
    // fixture.
    text.insert(text.rfind("ENDSEC;"), "#400 = CLOSED_SHELL('',());\n");
    return text;
}

// The same with the cylinder's solid on a product for its shell: the solid
// does not read.
std::string withCylinderShellAProduct(std::string text)
{
    const std::string cylinder = "MANIFOLD_SOLID_BREP( 'blue_cylinder', #106 )";
    EXPECT_NE(text.find(cylinder), std::string::npos);
    // The replacement adds no line, so the solid stays on the line that the expected error text
    // names.
    text.replace(text.find(cylinder), cylinder.size(), "MANIFOLD_SOLID_BREP( 'blue_cylinder', #55 )");
    return text;
}

// A file without a single body that can be built is an error, not an empty
// success; the parts that fail beside good ones are named.
TEST(StepImport, FilesWithoutABuildableBodyAreErrorsAndFailedPartsAreNamed)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    const std::string shell = "#16 = CLOSED_SHELL('',(";
    const auto at = l90.find(shell);
    ASSERT_NE(at, std::string::npos);
    const auto end = l90.find("));", at);
    ASSERT_NE(end, std::string::npos);
    std::string emptySolid = l90;
    // The cut runs from the start of the shell through the closing "));", hence the 3, and puts
    // back the same shell with an empty face list: #16 = CLOSED_SHELL('',());
    emptySolid.replace(at, end + 3 - at, shell + "));");
    std::string wrongKind = l90;
    // 27 is the length of the text searched for: 19 characters for the keyword and 8 for ('',#16).
    wrongKind.replace(wrongKind.find("MANIFOLD_SOLID_BREP('',#16)"), 27, "MANIFOLD_SOLID_BREP('',#12)");
    for (const std::string* text : { &emptySolid, &wrongKind }) {
        QuietLog log;
        StepHeaderTexts header;
        const auto read = readStep(*text, header, {}, {});
        EXPECT_FALSE(read.assembly);
        // The error text is set while unreadable stays false, so a caller cannot use that flag
        // alone to tell whether there is an assembly.
        EXPECT_FALSE(read.unreadable);
        EXPECT_FALSE(read.error.empty());
        EXPECT_FALSE(readStep(*text));
    }

    REQUIRE_FIXTURE(two, "step/ns_cube_cylinder.step");
    const std::string oneBroken = withoutCylinderFaces(two);
    QuietLog log;
    StepHeaderTexts header;
    // A solid whose shell is a product does not read: the whole file is refused.
    const auto refused = readStep(withCylinderShellAProduct(two), header, {}, {});
    EXPECT_FALSE(refused.assembly);
    EXPECT_EQ(refused.error,
        "the file cannot be read as STEP: entity #57 (line 57) of type MANIFOLD_SOLID_BREP cannot be read: "
        "Parameter n0.2 (outer) : Entity has illegal type");
    // Unlike the refused file, a shell with no faces still reads. The good part is therefore kept
    // and the other one appears in unbuiltParts.
    const auto read = readStep(oneBroken, header, {}, {});
    ASSERT_TRUE(read.assembly) << read.error;
    EXPECT_EQ(read.unbuiltParts, std::vector<std::string> { "blue_cylinder" });
    std::size_t bodies = 0;
    for (const auto& leaf : leaves(*read.assembly)) {
        // The order of the conditions guards each step against null, and the whole chain is the
        // test of the conditional, so every leaf adds 1 or 0.
        bodies += leaf->preBrep() && leaf->preBrep()->brep() && leaf->preBrep()->brep()->faceCount() > 0 ? 1 : 0;
    }
    EXPECT_EQ(bodies, 1u);
}

// The translation that keeps its messages apart answers as readStep does and
// writes why it has no assembly, or which parts lost their bodies, as lines.
TEST(StepImport, AssemblyFromStepWritesItsMessagesToTheCallersStream)
{
    REQUIRE_FIXTURE(l90, "generated/L90.step");
    REQUIRE_FIXTURE(two, "step/ns_cube_cylinder.step");
    const std::string oneBroken = withoutCylinderFaces(two);
    const std::string oneUnread = withCylinderShellAProduct(two);
    struct Case {
        const char* name;
        const std::string* text;
        bool assembly;
        std::string messages; // empty: the reading's own error text
    };
    const std::string noStep = "no step";
    const Case cases[] = {
        { "a good file", &l90, true, "" },
        { "no STEP text", &noStep, false, "" },
        { "one part without its body", &oneBroken, true, "no body can be built for the part blue_cylinder\n" },
        { "one part whose body does not read", &oneUnread, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietLog log;
        StepHeaderTexts expectedHeader { "a", "b", "c", "d", "e", "f" };
        // The expected result comes from readStep with the same starting letters in the header.
        // For refused texts this shows that both functions leave the header in the same state.
        const StepReadResult expected = readStep(*c.text, expectedHeader, {}, {});
        StepHeaderTexts header { "a", "b", "c", "d", "e", "f" };
        std::ostringstream messages;
        const auto root = assemblyFromStep(*c.text, header, messages);
        ASSERT_EQ(root != nullptr, c.assembly);
        EXPECT_EQ(header, expectedHeader);
        if (c.assembly) {
            EXPECT_EQ(leaves(*root).size(), leaves(*expected.assembly).size());
            EXPECT_EQ(messages.str(), c.messages);
        } else {
            // With an empty error text the comparison below would be satisfied by a bare line
            // break, so the text has to exist first.
            ASSERT_FALSE(expected.error.empty());
            EXPECT_EQ(messages.str(), expected.error + "\n");
        }
    }
}

// A file that describes products without any shape is read as an empty tree,
// not as a failure; its header is taken over as for any other file.
TEST(StepImport, FilesWithoutBodiesGiveAnEmptyRoot)
{
    // The three pieces are joined in different combinations. The shape entities refer to #6 from
    // the context, so they can be used only together with it, while the context does not need
    // them.
    const std::string head = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('no bodies'),'2;1');\n"
                             "FILE_NAME('bare.step','2026-01-01T00:00:00',('Author'),('Works'),'pre','origin','');\n"
                             "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n";
    const std::string context
        = "#1=APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,#2);\n"
          "#2=APPLICATION_CONTEXT('core data for automotive mechanical design processes');\n"
          "#3=PRODUCT('bare','bare','',(#4));\n#4=PRODUCT_CONTEXT('',#2,'mechanical');\n"
          "#5=PRODUCT_DEFINITION_FORMATION('','',#3);\n#6=PRODUCT_DEFINITION('design','',#5,#7);\n"
          "#7=PRODUCT_DEFINITION_CONTEXT('part definition',#2,'design');\n"
          "#8=PRODUCT_RELATED_PRODUCT_CATEGORY('part',$,(#3));\n";
    // The representation #11 lists nothing but the placement #12, so the product has a shape
    // record and units but no geometry for a body.
    const std::string shape
        = "#9=PRODUCT_DEFINITION_SHAPE('','',#6);\n#10=SHAPE_DEFINITION_REPRESENTATION(#9,#11);\n"
          "#11=SHAPE_REPRESENTATION('',(#12),#16);\n#12=AXIS2_PLACEMENT_3D('',#13,#14,#15);\n"
          "#13=CARTESIAN_POINT('',(0.,0.,0.));\n#14=DIRECTION('',(0.,0.,1.));\n#15=DIRECTION('',(1.,0.,0.));\n"
          "#16=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#20)) "
          "GLOBAL_UNIT_ASSIGNED_CONTEXT((#17,#18,#19)) REPRESENTATION_CONTEXT('',''));\n"
          "#17=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));\n"
          "#18=(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.));\n"
          "#19=(NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT());\n"
          "#20=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),#17,'distance_accuracy_value','');\n";
    const std::string tail = "ENDSEC;\nEND-ISO-10303-21;\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "a product whose shape has no items", head + context + shape + tail },
        { "a product without a shape", head + context + tail },
        { "no entities at all", head + tail },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuietLog log;
        StepHeaderTexts header;
        const auto read = readStep(c.text, header, {}, {});
        // A tree is expected here, where a file with a solid that cannot be built gives an error:
        // having no body to build is not a failure.
        ASSERT_TRUE(read.assembly) << read.error;
        EXPECT_TRUE(read.error.empty()) << read.error;
        EXPECT_TRUE(read.unbuiltParts.empty());
        EXPECT_FALSE(read.assembly->brep());
        EXPECT_FALSE(read.assembly->preBrep());
        EXPECT_TRUE(read.assembly->subAssemblies.empty());
        EXPECT_TRUE(read.assembly->collectPreBreps().empty());
        EXPECT_EQ(header[0], "bare.step");
        // Entry 1 comes from the sixth field of FILE_NAME, the originating system, and not from
        // the time stamp that follows the name.
        EXPECT_EQ(header[1], "origin");
    }
}
