// The update and fill tasks: what they read from their hook values and how
// they record the work-step code's answer.

#include "handlertesting.h"
#include "nodetasks.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/graphhandler/workstepdispatchcode.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/bodybuilder.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::partNode;
using State = GraphNodeProcessingState;

// Stands in for the work-step code and notes what each call was given, then returns the step
// unchanged. A difference between the old and the new node therefore comes from the task, not from
// here.
class Recording : public FakeWorkStepCode {
public:
    mutable kelo::cam::TubeUpdateInput tube;
    mutable kelo::cam::FillFromSourcesInput fill;
    mutable std::size_t sourceCount = 0;
    // Holds a default step, whose type is undefined, until the bending update is called. A test
    // reads that type to see that the code was not asked.
    mutable kelo::cam::WorkStep bending;
    // This scale is not the one of the node's stepStatus: a result of 0 means failed and is
    // recorded in the node as 2, while 1 passes and is recorded as 0.
    int status = 1;
    kelo::cam::WorkStepResult updateTubeWorkStep(
        const kelo::cam::WorkStep& w, const kelo::cam::TubeUpdateInput& input) const override
    {
        // Overwritten by each call, so after several runs with one Recording only the last input
        // can be read.
        tube = input;
        return { status, {}, w };
    }
    kelo::cam::WorkStepResult updateSheetBendingWorkStep(const kelo::cam::WorkStep& w) const override
    {
        bending = w;
        return { status, {}, w };
    }
    kelo::cam::WorkStepResult fillWorkStepFromSources(const kelo::cam::WorkStep& w,
        const std::vector<kelo::cam::SourceWorkStep>& sources,
        const kelo::cam::FillFromSourcesInput& input) const override
    {
        sourceCount = sources.size();
        fill = input;
        return { status, {}, w };
    }
};

// Runs the single task that belongs to the given state on a graph with one node, without a
// handler. The hook argument takes the place of the value the node's hook would have returned.
kelo::backend::DocumentGraphHandler::Result runOn(
    const Recording& code, WorkStepType type, State state, const QVariant& hook)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto node = partNode(type);
    node->processingState = state;
    graph->addVertex(node);
    return kelo::backend::runNodeTask(code, graph, 0, hook);
}

TEST(UpdateTasks, TubeInputIsReadInOrderUntilAFieldFails)
{
    Recording code;
    // A plain number is no map, so no field can be read and the length stays 0.
    runOn(code, WorkStepType::tube, State::UpdateWorkStep, 5);
    EXPECT_EQ(code.tube.length, 0.);
    runOn(code, WorkStepType::tube, State::UpdateWorkStep,
        QVariantMap { { "length", 120.5 }, { "multiplicity", 3 }, { "nestingDistance", "far" } });
    // The fields read before the failing one are kept: "far" is no number, so only the nesting
    // distance stays at its default.
    EXPECT_EQ(code.tube.length, 120.5);
    EXPECT_EQ(code.tube.multiplicity, 3);
    EXPECT_EQ(code.tube.nestingDistance, 0.);
    // A count that is no integer of the step ends the reading there.
    for (const double count :
        { 1e12, -1e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        // The distance of 4 would be valid by itself, but it is read after the multiplicity and so
        // is never reached.
        runOn(code, WorkStepType::tube, State::UpdateWorkStep,
            QVariantMap { { "length", 120.5 }, { "multiplicity", count }, { "nestingDistance", 4.0 } });
        EXPECT_EQ(code.tube.length, 120.5) << count;
        // The run before the loop recorded a 3 here, so the 0 in the first pass also shows that
        // the code was called again with a new input.
        EXPECT_EQ(code.tube.multiplicity, 0) << count;
        EXPECT_EQ(code.tube.nestingDistance, 0.) << count;
    }
}

// A tube node is nested with the part its cutting node gives, not with the
// assembly its step holds (after a nesting, the drawing of its bars); without
// a cutting node to ask, or when the cutting node gives no tube, the step is
// nested as it stands.
TEST(UpdateTasks, ATubeIsNestedWithThePartOfItsCuttingNode)
{
    class TubeParts : public Recording {
    public:
        // A fixed object, so the test can recognise by pointer which assembly was handed to the
        // nesting.
        std::shared_ptr<const nkgeo::d3::Assembly> part = nkgeo::d3::Assembly::create();
        bool givesTube = true;
        mutable std::shared_ptr<const nkgeo::d3::Assembly> nested;
        kelo::cam::SourceDescription sourcesOf(const kelo::cam::WorkStep& w) const override
        {
            if (w.type != WorkStepType::tubeCutting) {
                return Recording::sourcesOf(w);
            }
            // With givesTube false the cutting node still returns a source with the same part,
            // only of another type. The task has to look at the source's type, not merely at
            // whether there is an assembly.
            kelo::cam::WorkStep tube { givesTube ? WorkStepType::tube : WorkStepType::sheet };
            tube.assembly = part;
            return { true, { { tube, {} } } };
        }
        kelo::cam::WorkStepResult updateTubeWorkStep(
            const kelo::cam::WorkStep& w, const kelo::cam::TubeUpdateInput& input) const override
        {
            // Taken from the step as the task passes it on, which may differ from the step stored
            // in the node.
            nested = w.assembly;
            return Recording::updateTubeWorkStep(w, input);
        }
    };
    const auto bars = nkgeo::d3::Assembly::create();
    const auto run = [&](const TubeParts& code, bool withTarget) {
        auto graph = std::make_shared<kelo::DocumentGraph>();
        auto tube = partNode(WorkStepType::tube);
        tube->processingState = State::UpdateWorkStep;
        tube->workStep.assembly = bars;
        const auto v = graph->addVertex(tube);
        // The cutting node consumes the tube, so the arc runs from the tube to it and the task has
        // to look along the outgoing arc.
        if (withTarget) {
            graph->addArc(v, graph->addVertex(partNode(WorkStepType::tubeCutting)));
        }
        kelo::backend::runNodeTask(code, graph, v, QVariantMap { { "length", 6000. }, { "multiplicity", 3 } });
        return code.nested;
    };
    TubeParts code;
    // With a cutting node the part replaces the bars. Without one, and with one that gives a sheet
    // instead of a tube, the step's own bars are passed on.
    EXPECT_EQ(run(code, true), code.part);
    EXPECT_EQ(run(code, false), bars);
    code.givesTube = false;
    EXPECT_EQ(run(code, true), bars);
}

// An unfolding of `bends` bends in a row: what the bending code counts.
std::shared_ptr<const nkcad::bendgraph::BendGraph> bendsInARow(std::size_t bends)
{
    auto graph = std::make_shared<nkcad::bendgraph::BendGraph>();
    // A row of n bends joins n + 1 faces, hence the <=: three bends give the vertices 0 to 3 and
    // the edges 0-1, 1-2 and 2-3. The valid bend descriptors in these tests are then 0 to 2.
    for (std::size_t i = 0; i <= bends; ++i) {
        graph->addVertex(nkcad::bendgraph::VertexData(nkgeo::d2::Area(), {}));
    }
    for (nkgraph::Vertex v = 0; v < bends; ++v) {
        graph->addEdge(v, v + 1, nkcad::bendgraph::Bend {});
    }
    return graph;
}

// Unlike runOn, this gives the node an unfolding with three bends, because the die choices are
// checked against the bends the step has.
kelo::backend::DocumentGraphHandler::Result runBending(const Recording& code, const QVariant& hook)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto node = partNode(WorkStepType::sheetBending);
    node->processingState = State::UpdateWorkStep;
    node->workStep.internalDetails.bendGraph = bendsInARow(3);
    graph->addVertex(node);
    return kelo::backend::runNodeTask(code, graph, 0, hook);
}

// Only the round deduction varies, so it tells which choice a deduction came from. It and the
// inner radius, here 2, make up the pair found in the step's content; the sharp deduction does not
// appear there.
QVariantMap dieChoice(double roundDeduction)
{
    return { { "baseClass", QVariantMap { { "roundDeduction", roundDeduction }, { "innerRadius", 2. } } },
        { "upperDieGroupId", "U" }, { "lowerDieGroupId", "L" }, { "thickness", 2. }, { "type", "neutralAxis" },
        { "sharpDeduction", 0.1 } };
}

// A node that already went through a die-choice update: its choices and the
// deductions its step was updated with.
std::shared_ptr<kelo::GraphNode> bentBefore()
{
    // The values 9 and 1 and the group "earlier" occur in none of the new choices, so a node that
    // mixed old and new data would be noticed.
    auto node = partNode(WorkStepType::sheetBending);
    node->processingState = State::UpdateWorkStep;
    node->workStep.internalDetails.bendGraph = bendsInARow(3);
    kelo::DieChoiceMapEntry earlier;
    earlier.bendDescriptor = 1;
    earlier.bendDieChoice.upperDieGroupId = "earlier";
    node->workStepSpecificData = kelo::WorkStepSpecificContent<WorkStepType::sheetBending> { { earlier } };
    node->workStep.content
        = kelo::cam::WorkStepDataContent<WorkStepType::sheetBending> { { { 9., 1. }, { 9., 1. }, { 9., 1. } } };
    node->workStep.assembly = nkgeo::d3::Assembly::create();
    return node;
}

TEST(UpdateTasks, BendingTakesItsDieChoicesOnlyWhenTheUpdatePasses)
{
    // Given out of bend order: each deduction still reaches its own bend.
    const QVariantList list { QVariantMap { { "bendDescriptor", 2u }, { "bendDieChoice", dieChoice(3.) } },
        QVariantMap { { "bendDescriptor", 0u }, { "bendDieChoice", dieChoice(1.) } },
        QVariantMap { { "bendDescriptor", 1u }, { "bendDieChoice", dieChoice(2.) } } };
    using Bending = kelo::WorkStepSpecificContent<WorkStepType::sheetBending>;
    using Deductions = kelo::cam::WorkStepDataContent<WorkStepType::sheetBending>;
    // The list gives 3 for bend 2, 1 for bend 0 and 2 for bend 1. Placed by bend this reads 1, 2,
    // 3, each with the inner radius 2.
    const Deductions expected { { { 1., 2. }, { 2., 2. }, { 3., 2. } } };
    // The hook value is the same both times; only the answer of the bending code decides whether
    // the node takes the choices.
    for (const int status : { 0, 1 }) {
        SCOPED_TRACE(status);
        Recording code;
        code.status = status;
        auto graph = std::make_shared<kelo::DocumentGraph>();
        // Kept for comparison: after a failure the new node must hold the same choices, content
        // and assembly as this one.
        const auto before = bentBefore();
        graph->addVertex(before);
        const auto result = kelo::backend::runNodeTask(code, graph, 0, list);
        // The bending code gets the chosen deductions in the step's details,
        // the one of bend i at position i.
        EXPECT_EQ(std::get<Deductions>(code.bending.content), expected);
        const auto& node = *result.newNode;
        if (status == 0) {
            // Failed: the node's earlier choices and step stay, whole.
            EXPECT_EQ(node.processingState, State::Finished);
            // Step 1 is UpdateWorkStep.
            EXPECT_EQ(node.stepStatus(1), 2);
            EXPECT_TRUE(node.workStepSpecificData == before->workStepSpecificData);
            EXPECT_EQ(std::get<Deductions>(node.workStep.content), std::get<Deductions>(before->workStep.content));
            EXPECT_EQ(node.workStep.assembly, before->workStep.assembly);
            continue;
        }
        EXPECT_EQ(node.processingState, State::CreateSources);
        const auto* data = std::get_if<Bending>(&node.workStepSpecificData);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->dieChoiceMap.size(), 3u);
        // The stored choices keep the order of the hook's list, so bend 2 comes first. Only the
        // deductions are sorted by bend, and code that reads this map must go by the descriptor,
        // not by the position.
        EXPECT_EQ(data->dieChoiceMap[0].bendDescriptor, 2);
        EXPECT_EQ(data->dieChoiceMap[0].bendDieChoice.upperDieGroupId, "U");
        // The hook names the type as text; the node stores the enum value.
        EXPECT_EQ(data->dieChoiceMap[0].bendDieChoice.type, kelo::BendDieChoiceType::neutralAxis);
        EXPECT_EQ(std::get<Deductions>(node.workStep.content), expected);
    }
}

// Work-step code whose every update fails and answers, as the packing does,
// with a step emptied of its assembly and content.
class FailingWithEmptiedStep : public FakeWorkStepCode {
public:
    // The assembly is replaced by a new empty one rather than by null, so a task that took over
    // the failed step would show a different pointer. Status 0 marks the failure.
    static kelo::cam::WorkStepResult emptied(const kelo::cam::WorkStep& w)
    {
        kelo::cam::WorkStep step = w;
        step.assembly = nkgeo::d3::Assembly::create();
        step.content = {};
        step.twoDimRep = nullptr;
        return { 0, {}, step };
    }
    kelo::cam::WorkStepResult updateTubeWorkStep(
        const kelo::cam::WorkStep& w, const kelo::cam::TubeUpdateInput&) const override
    {
        return emptied(w);
    }
    kelo::cam::WorkStepResult updateSheetBendingWorkStep(const kelo::cam::WorkStep& w) const override
    {
        return emptied(w);
    }
    kelo::cam::WorkStepResult updateSheetWorkStep(
        const kelo::cam::WorkStep& w, const kelo::cam::SheetUpdateInput&) const override
    {
        return emptied(w);
    }
    kelo::cam::WorkStepResult fillWorkStepFromSources(const kelo::cam::WorkStep& w,
        const std::vector<kelo::cam::SourceWorkStep>&, const kelo::cam::FillFromSourcesInput&) const override
    {
        return emptied(w);
    }
};

TEST(UpdateTasks, EveryFailedUpdateKeepsTheNodesWorkStep)
{
    struct Case {
        WorkStepType type;
        State state;
        QVariant hook;
    };
    // Each hook value has to be good enough for the task to reach the work-step code. A sheet
    // without nesting input would skip the update, and the empty list for bending names no bend
    // that could be refused.
    const Case cases[] = {
        { WorkStepType::sheet, State::UpdateWorkStep, QVariantMap { { "nestorInput", 1 }, { "nestorConfig", 1 } } },
        { WorkStepType::sheetBending, State::UpdateWorkStep, QVariantList {} },
        { WorkStepType::tube, State::UpdateWorkStep, QVariantMap { { "length", 100. } } },
        { WorkStepType::packaging, State::FillFromSources, QVariant() },
        { WorkStepType::userDefined, State::FillFromSources, QVariant() },
        { WorkStepType::transform, State::FillFromSources, QVariant() },
    };
    const FailingWithEmptiedStep code;
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.type));
        auto graph = std::make_shared<kelo::DocumentGraph>();
        auto node = partNode(c.type);
        node->processingState = c.state;
        node->workStep.assembly = nkgeo::d3::Assembly::create();
        // The drawing and the content are filled in for each type alike, whether or not the type
        // uses them, so that there is something to lose in each case.
        node->workStep.twoDimRep = std::make_shared<const kelo::cam::TwoDimRepresentation>();
        node->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::tubeCutting> {};
        graph->addVertex(node);
        const auto result = kelo::backend::runNodeTask(code, graph, 0, c.hook);
        const auto& after = *result.newNode;
        EXPECT_EQ(after.processingState, State::Finished);
        // The state under test doubles as the index of its step, and 2 records the failure.
        EXPECT_EQ(after.stepStatus(static_cast<int>(c.state)), 2);
        EXPECT_EQ(after.workStep.assembly, node->workStep.assembly);
        EXPECT_EQ(after.workStep.twoDimRep, node->workStep.twoDimRep);
        // Compares which alternative the content holds, not its values.
        EXPECT_EQ(after.workStep.content.index(), node->workStep.content.index());
        EXPECT_TRUE(after.workStepSpecificData == node->workStepSpecificData);
    }
}

TEST(UpdateTasks, DieChoicesForBendsTheStepDoesNotHaveAreRefusedBeforeUse)
{
    // The die choice is always complete and valid, so a refusal can only come from the descriptor
    // or from the entry built by hand below.
    const auto entry = [](QVariant descriptor) {
        return QVariantMap { { "bendDescriptor", descriptor }, { "bendDieChoice", dieChoice(1.) } };
    };
    struct Case {
        const char* what;
        QVariantList list;
    };
    // The step has the bends 0 to 2, so 3 is the first descriptor out of range, and 4294967295 is
    // the largest 32-bit value. In the case with a bend given twice the number of entries matches
    // the number of bends, so counting them would not reveal the duplicate.
    const Case cases[] = {
        { "beyond the three bends", { entry(0u), entry(3u) } },
        { "far beyond", { entry(4294967295u) } },
        { "one bend twice", { entry(0u), entry(0u), entry(1u) } },
        // Reading stops at the entry without a choice: the next one keeps the
        // descriptor of all bits set.
        { "an entry left unread", { entry(0u), QVariantMap { { "bendDescriptor", 1u } }, entry(2u) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recording code;
        const auto result = runBending(code, c.list);
        EXPECT_EQ(code.bending.type, WorkStepType::undefined) << "the bending code is not asked";
        EXPECT_EQ(result.newNode->processingState, State::Finished);
        EXPECT_EQ(result.newNode->stepStatus(1), 2);
        // The refusal is reported as a bending error, so the indicators are asked for under the
        // node's own type. The result is checked before use because the step may hold none of that
        // kind.
        const auto& map = result.newNode->stepReplyStateIndicators(1).member<WorkStepType::sheetBending>();
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->has(kelo::cam::bend::ReplyStateIndicator::undefinedError));
        // The node's earlier step and choices stay.
        EXPECT_EQ(result.newNode->workStep.content.index(), result.oldNode->workStep.content.index());
        EXPECT_EQ(result.newNode->workStepSpecificData.index(), result.oldNode->workStepSpecificData.index());
    }
    // The same entries naming the bends they may: the code is asked.
    Recording code;
    // This run shows that the refusals above are due to the descriptors and not to the way the
    // entries are built.
    runBending(code, QVariantList { entry(0u), entry(1u), entry(2u) });
    EXPECT_EQ(code.bending.type, WorkStepType::sheetBending);
}

TEST(UpdateTasks, SheetWithoutNestingInputSkipsToTheLastStep)
{
    Recording code;
    // An invalid QVariant is what the task sees when there is no nesting input. This is not a
    // failure: the steps for update, sources and filling each get status 1 instead of 2, and the
    // node goes on to the last step rather than straight to Finished.
    const auto result = runOn(code, WorkStepType::sheet, State::UpdateWorkStep, QVariant());
    EXPECT_EQ(result.newNode->processingState, State::AfterFillFromSources);
    EXPECT_EQ(result.newNode->stepStatus(1), 1);
    EXPECT_EQ(result.newNode->stepStatus(2), 1);
    EXPECT_EQ(result.newNode->stepStatus(3), 1);
}

TEST(FillTask, PackagingBoxIsIntegerAndNormalised)
{
    struct Case {
        QVariant hook;
        std::array<std::int32_t, 3> lower;
        std::array<std::int32_t, 3> upper;
    };
    // The weight limit and the masses are the same valid values for each box, so only the corners
    // matter here.
    const auto box = [](QVariantList lower, QVariantList upper) {
        return QVariantMap { { "package",
                                 QVariantMap { { "lower", QVariantMap { { "entries", lower } } },
                                     { "upper", QVariantMap { { "entries", upper } } } } },
            { "maxWeight", 10. }, { "masses", QVariantList { 1., 2. } } };
    };
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    // Upper corners are rounded up: 100.2 becomes 101 and 30.7 becomes 31. Where the lower value
    // exceeds the upper, as 60 and 50 do, the two are swapped on that axis alone. Values beyond 32
    // bits are held at the limits. Without a hook value the box stays inverted, its lower corner
    // at the maximum and its upper at the minimum, which marks it as empty.
    const Case cases[] = {
        { box({ 0., 0., 0. }, { 100.2, 50., 30.7 }), { 0, 0, 0 }, { 101, 50, 31 } },
        { box({ 0., 60., 0. }, { 10., 50., 1. }), { 0, 50, 0 }, { 10, 60, 1 } },
        { box({ -1e300, 0., 0. }, { 1e300, 1., 1. }), { min, 0, 0 }, { max, 1, 1 } },
        { QVariant(), { max, max, max }, { min, min, min } },
    };
    for (const auto& c : cases) {
        Recording code;
        const auto result = runOn(code, WorkStepType::packaging, State::FillFromSources, c.hook);
        ASSERT_TRUE(code.fill.packaging);
        EXPECT_EQ(code.fill.packaging->lower, c.lower);
        EXPECT_EQ(code.fill.packaging->upper, c.upper);
        EXPECT_EQ(result.newNode->processingState, State::AfterFillFromSources);
    }
    // A malformed value fails the node's step instead of leaving the task.
    Recording code;
    // The map has a weight but no package. A missing hook value is accepted, as the last case
    // above shows, while a map that is there but incomplete is an error.
    const auto failed
        = runOn(code, WorkStepType::packaging, State::FillFromSources, QVariantMap { { "maxWeight", 1 } });
    EXPECT_EQ(failed.newNode->processingState, State::Finished);
    EXPECT_EQ(failed.newNode->stepStatus(3), 2);
}

// The packing of the program itself: refused by its own checks, or failing
// in the 3D nesting, it leaves the node's earlier containers; only a packing
// that passes replaces them.
TEST(FillTask, FailedPackagingKeepsTheEarlierContainers)
{
    using Content = kelo::cam::WorkStepDataContent<WorkStepType::packaging>;
    struct Case {
        const char* what;
        double box;
        double mass;
        bool passes;
    };
    // The body is a cube with edges of 100 and the weight limit is 10. The first case breaks the
    // limit with a mass of 50.5, the second offers a container with edges of only 50, and the
    // third keeps within both.
    const Case cases[] = {
        { "heavier than a container takes", 1000., 50.5, false },
        { "larger than the container", 50., 1., false },
        { "fits", 1000., 1., true },
    };
    // Uses the real packing code instead of a fake, since the failures have to come from its own
    // checks and nesting.
    const kelo::cam::WorkStepDispatchCode code;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto graph = std::make_shared<kelo::DocumentGraph>();
        auto target = partNode(WorkStepType::packaging);
        target->processingState = State::FillFromSources;
        // Seven containers are more than one part can fill, so this content cannot be mistaken for
        // the result of the new packing.
        target->workStep.content = Content { 7, { 1., 2. } };
        target->workStep.assembly = nkgeo::d3::Assembly::create();
        const auto t = graph->addVertex(target);
        auto source = partNode(WorkStepType::userDefined);
        source->processingState = State::Finished;
        // All steps passed; a source with a failed step would be left out of the packing.
        source->stepStatuses = { 0, 0, 0, 0, 0 };
        source->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
        // The packing needs a real solid, so the source gets a body and not just an empty
        // assembly.
        auto body = nkgeo::d3::BodyBuilder::box(100, 100, 100, nkgeo::d3::BuilderFrame {});
        auto assembly = nkgeo::d3::Assembly::create();
        assembly->setBrep(nkgeo::d3::BodyBuilder::toBrep(body));
        source->workStep.assembly = assembly;
        graph->addArc(graph->addVertex(source), t);
        const auto corner = [](double v) { return QVariantMap { { "entries", QVariantList { v, v, v } } }; };
        // The container is a cube from the origin to the case's box size, and the masses list has
        // one entry for the one source.
        const QVariantMap hook { { "package", QVariantMap { { "lower", corner(0.) }, { "upper", corner(c.box) } } },
            { "maxWeight", 10. }, { "masses", QVariantList { c.mass } } };
        const auto result = kelo::backend::runNodeTask(code, graph, t, hook);
        const auto& node = *result.newNode;
        if (c.passes) {
            EXPECT_EQ(node.processingState, State::AfterFillFromSources);
            EXPECT_EQ(std::get<Content>(node.workStep.content).containerCount, 1);
            // A passing run replaces the assembly as well as the container count, so both belong
            // to the same packing.
            EXPECT_NE(node.workStep.assembly, target->workStep.assembly);
            continue;
        }
        EXPECT_EQ(node.processingState, State::Finished);
        EXPECT_EQ(node.stepStatus(3), 2);
        // After a failure the count and the values stored with it are compared as a whole, so a
        // partial overwrite would be noticed too.
        EXPECT_EQ(std::get<Content>(node.workStep.content), (Content { 7, { 1., 2. } }));
        EXPECT_EQ(node.workStep.assembly, target->workStep.assembly);
    }
}

TEST(FillTask, FailedSourcesTakeNoPart)
{
    Recording code;
    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto target = partNode(WorkStepType::packaging);
    target->processingState = State::FillFromSources;
    const auto t = graph->addVertex(target);
    // Three sources feed the packaging and only the middle one has failed, so leaving it out must
    // not cut off the one behind it.
    for (const bool failed : { false, true, false }) {
        auto source = partNode(WorkStepType::sheetBending);
        source->processingState = State::Finished;
        // The failure is in step 2, although the node's state is Finished like that of the others.
        // A source therefore has to be judged by its step statuses and not by its state.
        source->stepStatuses = { 0, 0, failed ? 2 : 0, 0, 0 };
        source->importAttributes = kelo::ImportGraphNodeAttributes { 2 };
        graph->addArc(graph->addVertex(source), t);
    }
    const auto result = kelo::backend::runNodeTask(code, graph, t, QVariant());
    EXPECT_EQ(code.sourceCount, 2u);
    ASSERT_TRUE(code.fill.packaging);
    // The failed source is missing here as well, so the multiplicities still line up with the two
    // sources handed over.
    EXPECT_EQ(code.fill.packaging->sourceMultiplicities, (std::vector<std::int32_t> { 2, 2 }));
    // A fill done with a problem still counts as passed.
    EXPECT_EQ(result.newNode->stepStatus(3), 0);
}

// Each kind of node that updates its work step has a task of its own; the
// dispatch of UpdateWorkStep hands each node to its kind's task.
TEST(UpdateTasks, SheetBendingAndTubeNodesHaveTheirOwnTasks)
{
    const Recording code;
    // Builds a new one-node graph for each call, so the tasks called below cannot affect one
    // another.
    const auto graphOf = [](WorkStepType type) {
        kelo::DocumentGraph graph;
        auto node = partNode(type);
        node->processingState = State::UpdateWorkStep;
        graph.addVertex(node);
        return graph;
    };
    using namespace kelo::backend::detail;
    // Without nesting input the sheet skips ahead, while the bending and tube nodes go on to
    // create their sources. The differing next states show that each function follows its own
    // kind's rules.
    EXPECT_EQ(updateSheetWorkStepTask(code, graphOf(WorkStepType::sheet), 0, QVariant()).newNode->processingState,
        State::AfterFillFromSources);
    EXPECT_EQ(updateSheetBendingWorkStepTask(code, graphOf(WorkStepType::sheetBending), 0, QVariantList {})
                  .newNode->processingState,
        State::CreateSources);
    // The graph is a temporary that is gone after this statement; the checks below rely only on
    // the node held by the result and on what the fake recorded.
    const auto tube = updateTubeWorkStepTask(
        code, graphOf(WorkStepType::tube), 0, QVariantMap { { "length", 120. }, { "multiplicity", 2 } });
    EXPECT_EQ(tube.newNode->processingState, State::CreateSources);
    EXPECT_EQ(code.tube.length, 120.);
    EXPECT_EQ(code.tube.multiplicity, 2);
}

} // namespace
