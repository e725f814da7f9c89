// The packaging work step: what its creation keeps, how the package update
// checks its input, and how the filled containers are laid out.
#include <kelo/base/cam/packagingworkstep.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/bodybuilder.h>

#include <gtest/gtest.h>

namespace {

using namespace kelo::cam;

using Content = WorkStepDataContent<WorkStepType::packaging>;

// The body sits on the returned node itself, which has no sub-assemblies and no parent.
std::shared_ptr<nkgeo::d3::Assembly> boxAssembly(double a, double b, double c)
{
    auto builder = nkgeo::d3::BodyBuilder::box(a, b, c, nkgeo::d3::BuilderFrame {});
    auto node = nkgeo::d3::Assembly::create();
    node->setBrep(nkgeo::d3::BodyBuilder::toBrep(builder));
    return node;
}

// The step shares the given assembly instead of copying it, so a test can check afterwards whether
// packing changed it. A null pointer is accepted and makes a source without assembly.
SourceWorkStep source(const std::shared_ptr<nkgeo::d3::Assembly>& assembly)
{
    SourceWorkStep s;
    s.workStep.type = WorkStepType::userDefined;
    s.workStep.assembly = assembly;
    return s;
}

// Multiplicities and masses run parallel to the list of sources: entry i of each belongs to source
// i. Their lengths are not checked here, which lets the tests pass lists that do not match.
PackagingFillInput container(
    std::int32_t size, double maxWeight, std::vector<std::int32_t> multiplicities, std::vector<double> masses)
{
    PackagingFillInput input;
    // Corners given the wrong way round still make the box.
    input.lower = { size, size, size };
    input.upper = { 0, 0, 0 };
    input.maxWeight = maxWeight;
    input.sourceMultiplicities = std::move(multiplicities);
    input.masses = std::move(masses);
    return input;
}

// The content of 7 containers but two weights is easy to recognise: a result with -1 and no
// weights has been reset, one that still shows 7 has been left alone.
WorkStep packagingNode()
{
    WorkStep node;
    node.type = WorkStepType::packaging;
    node.content = Content { 7, { 1., 2. } };
    node.assembly = boxAssembly(1, 1, 1);
    return node;
}

// The entry for packaging may be absent, so the tests assert that it is there before they look for
// an indicator in it.
const auto& packagingMap(const WorkStepResult& r)
{
    return r.replyStateIndicators.member<WorkStepType::packaging>();
}

// A user-defined step and an existing packaging step are both accepted as the origin. Geometry is
// carried over as the same shared objects, while the content starts at -1 containers without
// weights, whatever the origin held.
TEST(PackagingWorkStep, CreationKeepsAUserStepAndResetsItsContent)
{
    WorkStep user;
    user.type = WorkStepType::userDefined;
    user.assembly = boxAssembly(10, 10, 10);
    user.inputAssembly = user.assembly;
    user.twoDimRep = std::make_shared<const TwoDimRepresentation>();
    for (const auto& from : { user, packagingNode() }) {
        const auto r = createWorkStep(from, WorkStepType::packaging, std::nullopt);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.replyStateIndicators.empty());
        EXPECT_EQ(r.workStep.type, WorkStepType::packaging);
        EXPECT_EQ(r.workStep.assembly, from.assembly);
        EXPECT_EQ(r.workStep.twoDimRep, from.twoDimRep);
        EXPECT_EQ(std::get<Content>(r.workStep.content), (Content { -1, {} }));
    }
    // Any content or geometry is beside the point here: the type of the origin alone leads to
    // status 0 and an undefined step.
    WorkStep cutting;
    cutting.type = WorkStepType::sheetCutting;
    const auto refused = createWorkStep(cutting, WorkStepType::packaging, std::nullopt);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.workStep.type, WorkStepType::undefined);
}

// A refusal is told by status 0 together with an indicator, and the old package does not survive
// it: the assembly is present but empty, and the content is back to -1.
TEST(PackagingWorkStep, BadInputIsRefusedWithAnEmptyAssembly)
{
    const auto part = boxAssembly(10, 10, 10);
    struct Case {
        const char* what;
        std::vector<SourceWorkStep> sources;
        PackagingFillInput input;
        packaging::ReplyStateIndicator indicator;
    };
    // The 10 mm part fits easily into the container of 100, so each case fails only for the reason
    // it names. In the last one 50.5 exceeds the limit of 50, which has its own indicator; the
    // other cases share undefinedError.
    const Case cases[] = {
        { "no source", {}, container(100, 50, {}, {}), packaging::ReplyStateIndicator::undefinedError },
        { "two sources, three masses", { source(part), source(part) }, container(100, 50, { 1, 1 }, { 1, 1, 1 }),
            packaging::ReplyStateIndicator::undefinedError },
        { "multiplicities missing", { source(part) }, container(100, 50, {}, { 1 }),
            packaging::ReplyStateIndicator::undefinedError },
        { "source without assembly", { source(nullptr) }, container(100, 50, { 1 }, { 1 }),
            packaging::ReplyStateIndicator::undefinedError },
        { "heavier than a container takes", { source(part) }, container(100, 50, { 1 }, { 50.5 }),
            packaging::ReplyStateIndicator::overweightParts },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FillFromSourcesInput input { WorkStepType::packaging, c.input };
        const auto r = updatePackage(packagingNode(), c.sources, input);
        EXPECT_EQ(r.status, 0);
        ASSERT_TRUE(packagingMap(r));
        EXPECT_TRUE(packagingMap(r)->has(c.indicator));
        ASSERT_TRUE(r.workStep.assembly);
        EXPECT_TRUE(r.workStep.assembly->isEmpty());
        EXPECT_EQ(std::get<Content>(r.workStep.content), (Content { -1, {} }));
    }
    // Without package parameters a packaging node is refused unchanged.
    const auto unchanged = updatePackage(packagingNode(), { source(part) }, FillFromSourcesInput {});
    EXPECT_EQ(unchanged.status, 0);
    // The 7 from packagingNode is still there, unlike in the cases above, where the content was
    // reset.
    EXPECT_EQ(std::get<Content>(unchanged.workStep.content).containerCount, 7);
}

TEST(PackagingWorkStep, ContainersAreLaidOutSideBySide)
{
    // Each piece fills a container; a mass equal to the limit still goes in.
    const auto part = boxAssembly(100, 100, 100);
    // The cube comes twice at mass 5 and the smaller box once at mass 4. Even where there is room,
    // 5 + 4 exceeds the limit of 5, so three containers are needed.
    FillFromSourcesInput input { WorkStepType::packaging, container(100, 5, { 2, 1 }, { 5, 4 }) };
    const auto r = updatePackage(packagingNode(), { source(part), source(boxAssembly(100, 50, 50)) }, input);
    ASSERT_EQ(r.status, 1);
    EXPECT_TRUE(r.replyStateIndicators.empty());
    const auto& content = std::get<Content>(r.workStep.content);
    EXPECT_EQ(content.containerCount, 3);
    ASSERT_EQ(content.containerWeights.size(), 3u);
    // The sum 5 + 5 + 4 is checked instead of single weights, which leaves open which container
    // holds the lighter piece.
    EXPECT_EQ(content.containerWeights[0] + content.containerWeights[1] + content.containerWeights[2], 14);
    const auto& root = *r.workStep.assembly;
    ASSERT_EQ(root.subAssemblies.size(), 3u);
    // The first stays, the second moves by twice the extent of the first, the
    // third by twice that of the first two together.
    const double expected[] = { 0, 200, 600 };
    for (std::size_t i = 0; i < 3; ++i) {
        // The first container spans 0 to 100 in x, so the second starts at 2 * 100 = 200 and ends
        // at 300; the third then starts at 2 * 300 = 600.
        EXPECT_NEAR(nkgeo::d3::worldBoundingBox(*root.subAssemblies[i]).lower[0], expected[i], 1e-6) << i;
    }
    // The sources' assemblies are packed as copies.
    EXPECT_EQ(part->parent.lock(), nullptr);
    // The part was packed twice and still has neither parent nor children, so it can serve as a
    // source again below.
    EXPECT_TRUE(part->subAssemblies.empty());

    // A piece larger than the container: the packing's error reaches the caller.
    FillFromSourcesInput small { WorkStepType::packaging, container(50, 5, { 1 }, { 1 }) };
    // The mass of 1 is within the limit, so the input check passes and the failure comes from the
    // geometry: a cube of 100 cannot enter a box of 50. This is an exception, not a result with
    // status 0.
    EXPECT_THROW(updatePackage(packagingNode(), { source(part) }, small), NKexception);
}

TEST(PackagingWorkStep, ALargePackagingIsFilledNotOverflowed)
{
    // A 1300 mm cube holds more than 2^31 mm³; 27 cubes of 433 mm fill it once.
    FillFromSourcesInput input { WorkStepType::packaging, container(1300, 100, { 27 }, { 2 }) };
    // Three cubes in a row take 3 * 433 = 1299 of the 1300 mm, so 3 * 3 * 3 = 27 fit. The volume
    // 1300³ is 2,197,000,000, above the signed 32-bit maximum of 2,147,483,647.
    const auto r = updatePackage(packagingNode(), { source(boxAssembly(433, 433, 433)) }, input);
    ASSERT_EQ(r.status, 1);
    const auto& content = std::get<Content>(r.workStep.content);
    // All pieces share one container: 27 * 2 = 54, below the limit of 100.
    EXPECT_EQ(content, (Content { 1, { 54. } }));
    ASSERT_EQ(r.workStep.assembly->subAssemblies.size(), 1u);
    // The root has one child per container, and each container has one child per piece.
    EXPECT_EQ(r.workStep.assembly->subAssemblies[0]->subAssemblies.size(), 27u);
    const auto box = nkgeo::d3::worldBoundingBox(*r.workStep.assembly);
    // The pieces may use the spare millimetre, but none may reach outside the container on any
    // axis.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_GE(box.lower[k], -1e-6);
        EXPECT_LE(box.upper[k], 1300 + 1e-6);
    }
}

// The search goes by the identity of the body and returns the node that holds it, at any depth:
// other is a child of the root, leaf sits one level further down.
TEST(PackagingWorkStep, BodyIsFoundWhereverItSits)
{
    auto root = nkgeo::d3::Assembly::create();
    auto middle = nkgeo::d3::Assembly::create();
    const auto leaf = boxAssembly(1, 2, 3);
    const auto other = boxAssembly(1, 1, 1);
    root->addSubAssembly(other);
    root->addSubAssembly(middle);
    middle->addSubAssembly(leaf);
    EXPECT_EQ(findAssemblyOfBrep(root, leaf->brep().get()), leaf);
    EXPECT_EQ(findAssemblyOfBrep(root, other->brep().get()), other);
    // This box has the same shape as other but is a different body, so it is not found.
    EXPECT_EQ(findAssemblyOfBrep(root, boxAssembly(1, 1, 1)->brep().get()), nullptr);
    // The root and the middle node were given no body, yet a null body must not match them.
    EXPECT_EQ(findAssemblyOfBrep(root, nullptr), nullptr);
}

// The node says only that some source is too heavy; the log says which one
// and why, at the level a run shows by default. The update's answer stays
// that of a refused packing.
TEST(PackagingWorkStep, ASourceHeavierThanAContainerIsNamedInTheLog)
{
    // Only this source carries a name; the others show the message without the part in brackets.
    auto named = boxAssembly(10, 10, 10);
    named->name = "bracket";
    struct Case {
        const char* what;
        std::vector<SourceWorkStep> sources;
        std::vector<double> masses;
        std::vector<std::string> lines;
    };
    // Sources are counted from 0 and reported in list order. In the last case 60 and 51 exceed 50
    // while 1 does not, so sources 0 and 2 each get a line: the check goes on after the first hit.
    const Case cases[] = {
        { "named", { source(boxAssembly(10, 10, 10)), source(named) }, { 10, 50.5 },
            { "No containers packed: source 1 (\"bracket\") weighs 50.5, more than the 50 one container may take" } },
        { "without a name", { source(boxAssembly(10, 10, 10)), source(named) }, { 75, 1 },
            { "No containers packed: source 0 weighs 75, more than the 50 one container may take" } },
        { "both", { source(boxAssembly(10, 10, 10)), source(boxAssembly(5, 5, 5)), source(named) }, { 60, 1, 51 },
            { "No containers packed: source 0 weighs 60, more than the 50 one container may take",
                "No containers packed: source 2 (\"bracket\") weighs 51, more than the 50 one container may take" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture has to exist before the update runs, and a new one per case keeps the lines
        // of one case out of the next.
        const kelo::testing::LogCapture log;
        // The parentheses choose the constructor with count and value: three sources give the
        // multiplicities 1, 1, 1, so the list lengths always match and only the masses can cause
        // the refusal.
        FillFromSourcesInput input { WorkStepType::packaging,
            container(100, 50, std::vector<std::int32_t>(c.sources.size(), 1), c.masses) };
        const auto r = updatePackage(packagingNode(), c.sources, input);
        EXPECT_EQ(r.status, 0);
        ASSERT_TRUE(packagingMap(r));
        EXPECT_TRUE(packagingMap(r)->has(packaging::ReplyStateIndicator::overweightParts));
        EXPECT_EQ(std::get<Content>(r.workStep.content), (Content { -1, {} }));
        // The whole list is compared, so a missing, additional or reordered warning fails too.
        EXPECT_EQ(log.messages(spdlog::level::warn), c.lines);
    }
}

} // namespace
