// The dispatch of work-step creation and updates on the work-step type.
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>

#include <gtest/gtest.h>

namespace {

using kelo::cam::SourceWorkStep;
using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;
using T = WorkStepType;

// Gives the step two separate, newly created assemblies and a flat representation, so a test can
// tell by pointer which of them a function passed on, replaced or dropped. The content stays
// default-constructed whatever the type, so a test that needs commands must fill it in itself.
WorkStep ofType(T type)
{
    WorkStep step;
    step.type = type;
    step.inputAssembly = nkgeo::d3::Assembly::create();
    step.assembly = nkgeo::d3::Assembly::create();
    step.twoDimRep = std::make_shared<const kelo::cam::TwoDimRepresentation>();
    return step;
}

TEST(WorkStepDispatch, Creation)
{
    // One row per source and target pair, created without options. A refusal has status 0 and,
    // apart from the tube row noted below, a result step of type undefined, so callers must check
    // the status and not rely on the type alone.
    struct Case {
        T source;
        T target;
        int status;
        T resultType;
    } cases[] = {
        { T::sheet, T::sheet, 1, T::sheet },
        { T::sheetCutting, T::sheet, 0, T::undefined },
        { T::userDefined, T::userDefined, 1, T::userDefined },
        { T::sheet, T::userDefined, 0, T::undefined },
        { T::tube, T::tube, 1, T::tube },
        // A refused tube creation still hands back the source.
        { T::sheetCutting, T::tube, 0, T::sheetCutting },
        { T::tube, T::userDefinedBase, 0, T::undefined },
        { T::sheet, T::userDefinedBase, 0, T::undefined },
        { T::sheetCutting, T::userDefinedBase, 1, T::userDefinedBase },
        { T::packaging, T::transform, 1, T::transform },
        { T::sheetCutting, T::transform, 0, T::undefined },
        { T::sheet, T::undefined, 0, T::undefined },
        { T::sheet, static_cast<T>(11), 0, T::undefined },
    };
    for (const auto& c : cases) {
        const WorkStep source = ofType(c.source);
        const auto r = kelo::cam::createWorkStep(source, c.target, std::nullopt);
        EXPECT_EQ(r.status, c.status) << static_cast<int>(c.source) << " -> " << static_cast<int>(c.target);
        EXPECT_EQ(r.workStep.type, c.resultType) << static_cast<int>(c.source) << " -> " << static_cast<int>(c.target);
        EXPECT_TRUE(r.replyStateIndicators.empty());
    }

    // A userDefinedBase step starts from what went into the cutting: its assembly is the source's
    // inputAssembly, not the source's assembly, and the flat representation is dropped. The
    // content's variant index has to be the enumerator's value plus one, so changing the order of
    // the enum or of the variant alone breaks the match.
    const WorkStep cutting = ofType(T::sheetCutting);
    const auto base = kelo::cam::createWorkStep(cutting, T::userDefinedBase, std::nullopt);
    EXPECT_EQ(base.workStep.assembly, cutting.inputAssembly);
    EXPECT_EQ(base.workStep.twoDimRep, nullptr);
    EXPECT_EQ(base.workStep.content.index(), static_cast<std::size_t>(T::userDefinedBase) + 1);

    // The source carries two commands so that the empty list below proves they were dropped. With
    // an empty source the check would pass even if the content were copied.
    WorkStep transform = ofType(T::transform);
    kelo::cam::CommandContent<kelo::cam::CommandType::setColor> paint;
    paint.color = { 1, 0, 0 };
    transform.content = kelo::cam::WorkStepDataContent<T::transform> { { paint, paint } };
    const auto emptied = kelo::cam::createWorkStep(transform, T::transform, std::nullopt);
    EXPECT_EQ(emptied.status, 1);
    EXPECT_TRUE(std::get<kelo::cam::WorkStepDataContent<T::transform>>(emptied.workStep.content).commands.empty());
}

TEST(WorkStepDispatch, AfterProcessing)
{
    // Success does not imply a proposal: these types return status 1 with an empty source list, so
    // a caller must not index the sources after testing the status alone.
    for (const T t : { T::sheet, T::userDefinedBase, T::tube }) {
        const auto r = kelo::cam::updateAfterProcessing(ofType(t));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.sources.empty());
    }
    for (const T t : { T::undefined, T::userDefined, T::packaging, T::transform, static_cast<T>(12) }) {
        EXPECT_EQ(kelo::cam::updateAfterProcessing(ofType(t)).status, 0);
    }
    // A joining step whose input does not split fails.
    EXPECT_EQ(kelo::cam::updateAfterProcessing(ofType(T::joining)).status, 0);
}

TEST(WorkStepDispatch, PackageUpdate)
{
    SourceWorkStep one;
    one.workStep = ofType(T::sheetCutting);
    // The same step is listed twice, so the results for two sources depend on their number and not
    // on a difference between them.
    const std::vector<SourceWorkStep> none, single { one }, two { one, one };

    // The status follows from the node's type and the number of sources. A sheet takes none and
    // refuses one, sheetBending does the reverse, and userDefined answers 0, 1 and 2 for none, one
    // and two sources. The rows point at the vectors above, which must outlive the table.
    struct Case {
        T type;
        const std::vector<SourceWorkStep>* sources;
        int status;
    } cases[] = {
        { T::undefined, &none, 0 },
        { T::sheet, &none, 1 },
        { T::sheet, &single, 0 },
        { T::sheetCutting, &two, 1 },
        { T::tubeCutting, &none, 1 },
        { T::sheetBending, &none, 0 },
        { T::sheetBending, &single, 1 },
        { T::userDefinedBase, &single, 0 },
        { T::userDefined, &none, 0 },
        { T::userDefined, &single, 1 },
        { T::userDefined, &two, 2 },
        { T::packaging, &single, 0 },
    };
    for (const auto& c : cases) {
        const WorkStep node = ofType(c.type);
        const auto r = kelo::cam::updatePackage(node, *c.sources);
        EXPECT_EQ(r.status, c.status) << static_cast<int>(c.type) << " with " << c.sources->size();
    }

    // The node has an assembly of its own from ofType, so pointer equality with the source's shows
    // that it was replaced. The node's type is kept.
    const auto taken = kelo::cam::updatePackage(ofType(T::userDefined), single);
    EXPECT_EQ(taken.workStep.type, T::userDefined);
    EXPECT_EQ(taken.workStep.assembly, one.workStep.assembly);
    // With two sources there is no single assembly to take over, and the result has neither
    // assembly, although the node came with both.
    const auto blank = kelo::cam::updatePackage(ofType(T::userDefined), two);
    EXPECT_EQ(blank.workStep.type, T::userDefined);
    EXPECT_FALSE(blank.workStep.assembly);
    EXPECT_FALSE(blank.workStep.inputAssembly);
}

TEST(WorkStepDispatch, TransformPackageUpdate)
{
    auto builder = nkgeo::d3::BodyBuilder::box(1, 2, 3, {});
    const auto body = nkgeo::d3::BodyBuilder::toBrep(builder);
    auto root = nkgeo::d3::Assembly::create();
    // The body sits on the root itself, which is why the empty AssemblyPath used for face0 below
    // reaches it.
    root->setBrep(body);

    SourceWorkStep source;
    source.workStep = ofType(T::sheetCutting);
    source.workStep.assembly = root;

    WorkStep node = ofType(T::transform);
    const kelo::GeometryEntity face0 { nkgeo::d3::AssemblyPath {}, nkgeo::d3::FaceDescriptor(0) };
    kelo::cam::CommandContent<kelo::cam::CommandType::setColor> red, blue;
    red.entities = { face0 };
    red.color = { 1, 0, 0 };
    blue.entities = { face0 };
    blue.color = { 0, 0, 1 };
    // Both commands name the same face, so their order in this list decides the colour: red is
    // applied first and blue overwrites it.
    node.content = kelo::cam::WorkStepDataContent<T::transform> { { red, blue } };

    const auto r = kelo::cam::updatePackage(node, { source });
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(r.workStep.inputAssembly, source.workStep.inputAssembly);
    EXPECT_EQ(r.workStep.twoDimRep, source.workStep.twoDimRep);
    ASSERT_TRUE(r.workStep.assembly && r.workStep.assembly->brep());
    EXPECT_EQ(r.workStep.assembly->brep()->faceColor(nkgeo::d3::FaceDescriptor(0)), (nkgeo::Vector3d { 0, 0, 1 }))
        << "the later command wins";
    EXPECT_EQ(root->brep(), body) << "the source's assembly is not changed";

    // Without a source the update is refused, and the reason is stored under the transform member
    // of the indicators, the one matching the node's type.
    const auto refused = kelo::cam::updatePackage(node, {});
    EXPECT_EQ(refused.status, 0);
    const auto& map = refused.replyStateIndicators.member<T::transform>();
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->has(kelo::cam::transform::ReplyStateIndicator::undefinedError));

    // Resetting the content leaves the type at transform but takes its data away. The mismatch
    // surfaces as an exception and not as status 0, so type and content must be set together.
    node.content = {};
    EXPECT_THROW(kelo::cam::updatePackage(node, { source }), std::bad_variant_access);
}

TEST(WorkStepDispatch, PartDetectionOnlyForSheetAndTubeTypes)
{
    auto builder = nkgeo::d3::BodyBuilder::box(100, 50, 2, {});
    auto root = nkgeo::d3::Assembly::create();
    auto leaf = nkgeo::d3::Assembly::create();
    leaf->setBrep(nkgeo::d3::BodyBuilder::toBrep(builder));
    // The body hangs one level below the root, so detection has to descend into sub-assemblies to
    // find it. The list of types passed in the next call holds just packaging, which yields no
    // part; the default list finds the sheet.
    root->addSubAssembly(leaf);
    EXPECT_EQ(kelo::cam::detectPart(*root, { T::packaging }), nullptr);
    const auto part = kelo::cam::detectPart(*root);
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->isSheet());
    EXPECT_NEAR(part->sheet().thickness, 2, 1e-9);
}

} // namespace
