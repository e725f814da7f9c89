// The CreateSources and AfterFillFromSources tasks: which nodes get sources,
// where each node goes next, and which sources share their consumer's
// article attributes.

#include "handlertesting.h"
#include "nodetasks.h"

#include <nkgeo/d3/assembly.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::partNode;
using State = GraphNodeProcessingState;

// A state's numeric value is also the index of its step in stepStatus, so reordering the enum
// would shift which status these tests read.
constexpr int createSources = static_cast<int>(State::CreateSources);
constexpr int afterFill = static_cast<int>(State::AfterFillFromSources);

// Answers every work step with the one description it is given.
class Describing : public FakeWorkStepCode {
public:
    // Given back by sourcesOf for each type that is not in throwingSources; the default has no
    // sources.
    kelo::cam::SourceDescription description;
    kelo::cam::joining::Joining created;
    kelo::cam::joining::Joining merged;
    // Mutable because the overrides are const: they note how they were called, and the tests read
    // the notes after the task has returned.
    mutable std::size_t joinedSources = 0;
    mutable bool mergedCalled = false;

    kelo::cam::SourceDescription sourcesOf(const kelo::cam::WorkStep& workStep) const override
    {
        // Checked before the description is used, so a type listed here fails even when
        // createsSources is true.
        if (throwingSources.count(workStep.type) != 0) {
            throw std::runtime_error("no sources");
        }
        return description;
    }
    kelo::cam::joining::Joining createJoining(const std::vector<kelo::cam::SourceWorkStep>& sources) const override
    {
        // Only the number of sources is kept. The joining handed back is fixed in advance and does
        // not depend on them.
        joinedSources = sources.size();
        return created;
    }
    kelo::cam::joining::Joining mergeJoining(
        const kelo::cam::joining::Joining&, const kelo::cam::joining::Joining&) const override
    {
        // Both arguments are ignored: the flag shows that a merge took place, and the content of
        // merged shows that its result was stored.
        mergedCalled = true;
        return merged;
    }
};

// Makes a source record whose step has nothing but a type. Each arc entry gets a fresh assembly,
// and with entries 0 the record has no arc entries at all.
kelo::cam::SourceWorkStep source(WorkStepType type, std::size_t entries)
{
    kelo::cam::SourceWorkStep record { kelo::cam::WorkStep { type }, {} };
    for (std::size_t i = 0; i < entries; ++i) {
        record.arcEntries.push_back({ nkgeo::d3::Assembly::create() });
    }
    return record;
}

TEST(CreateSourcesTask, EachKindOfWorkStepGoesWhereItsSourcesLeadIt)
{
    struct Case {
        WorkStepType type;
        bool createsSources;
        bool throws;
        State next;
        // Status expected for the CreateSources step itself: 0 where it passed, 2 where it did
        // not.
        int status;
        bool sourcesCreated;
    };
    const Case cases[] = {
        // Raw material and bought parts: sources, but none to make.
        { WorkStepType::sheet, true, false, State::FillFromSources, 0, true },
        { WorkStepType::userDefinedBase, true, false, State::FillFromSources, 0, true },
        { WorkStepType::tube, true, false, State::FillFromSources, 0, true },
        // Steps without sources of their own still fill from what feeds them.
        { WorkStepType::userDefined, false, false, State::FillFromSources, 0, false },
        { WorkStepType::packaging, false, false, State::FillFromSources, 0, false },
        { WorkStepType::transform, false, false, State::FillFromSources, 0, false },
        // A node without a work step ends here, its step not passed.
        { WorkStepType::undefined, false, false, State::Finished, 2, false },
        // A failing description counts as none.
        { WorkStepType::sheetCutting, true, true, State::Finished, 2, false },
        { WorkStepType::joining, true, true, State::Finished, 2, false },
        { WorkStepType::sheetBending, true, true, State::Finished, 2, false },
        { WorkStepType::tubeCutting, true, true, State::Finished, 2, false },
    };
    for (const auto& c : cases) {
        const std::string name(kelo::cam::toString(c.type));
        // A fresh fake for each case, so a type put into throwingSources by one row cannot make a
        // later row fail.
        Describing code;
        code.description.createsSources = c.createsSources;
        if (c.throws) {
            code.throwingSources.insert(c.type);
        }
        kelo::DocumentGraph graph;
        auto node = partNode(c.type);
        node->processingState = State::CreateSources;
        graph.addVertex(node);
        const auto result = kelo::backend::detail::createSourcesTask(code, graph, 0);
        ASSERT_TRUE(result.newNode) << name;
        // The task does not edit the node in the graph: it hands back the old node, the very same
        // object, next to a new one that is to take its place.
        EXPECT_EQ(result.oldNode, node) << name;
        EXPECT_EQ(result.newNode->processingState, c.next) << name;
        EXPECT_EQ(result.newNode->stepStatus(createSources), c.status) << name;
        EXPECT_EQ(result.sourcesCreated, c.sourcesCreated) << name;
        // No description in this table lists a source, so the list stays empty even where
        // sourcesCreated is true. The flag says that the step creates sources, not that there are
        // some.
        EXPECT_TRUE(result.createdSources.empty()) << name;
        // The node id changes with each new version of a node while the root id stays. That is why
        // a node can still be found by its root id after it was replaced.
        EXPECT_NE(result.newNode->nodeId, node->nodeId) << name;
        EXPECT_EQ(result.newNode->rootId, node->rootId) << name;
    }
}

// One source with at most one entry stands for the consumer's own article;
// any other description makes articles of their own.
TEST(CreateSourcesTask, OnlyASingleSourceOfOneEntrySharesTheConsumersArticle)
{
    struct Case {
        const char* name;
        // One number for each source, its count of arc entries: { 1, 1 } means two sources with
        // one entry each, { 2 } one source with two.
        std::vector<std::size_t> entriesPerSource;
        bool shared;
    };
    const Case cases[] = {
        { "one source, no entry", { 0 }, true },
        { "one source, one entry", { 1 }, true },
        { "one source, two entries", { 2 }, false },
        { "two sources", { 1, 1 }, false },
    };
    for (const auto& c : cases) {
        Describing code;
        code.description.createsSources = true;
        for (const auto entries : c.entriesPerSource) {
            code.description.sources.push_back(source(WorkStepType::sheetCutting, entries));
        }
        kelo::DocumentGraph graph;
        auto node = partNode(WorkStepType::sheetBending);
        node->processingState = State::CreateSources;
        graph.addVertex(node);
        const auto result = kelo::backend::detail::createSourcesTask(code, graph, 0);
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(result.createdSources.size(), c.entriesPerSource.size()) << c.name;
        EXPECT_TRUE(result.sourcesCreated) << c.name;
        EXPECT_EQ(result.newNode->processingState, State::FillFromSources) << c.name;
        EXPECT_EQ(result.newNode->stepStatus(createSources), 0) << c.name;
        for (std::size_t i = 0; i < result.createdSources.size(); ++i) {
            const auto& created = result.createdSources[i];
            ASSERT_TRUE(created.node) << c.name;
            // A created source starts at the first step of its own processing, while the consumer
            // already moves on to be filled.
            EXPECT_EQ(created.node->processingState, State::CreateWorkStep) << c.name;
            EXPECT_EQ(created.node->workStep.type, WorkStepType::sheetCutting) << c.name;
            EXPECT_EQ(created.arcEntries.size(), c.entriesPerSource[i]) << c.name;
            // The source is a new node in its own right even where it shares the consumer's
            // article, so it must not take over the root id.
            EXPECT_NE(created.node->rootId, node->rootId) << c.name;
            ASSERT_TRUE(created.node->articleAttributes) << c.name;
            EXPECT_EQ(created.node->articleAttributes == node->articleAttributes, c.shared) << c.name;
            // The user data is empty in the shared and the unshared cases alike, so only the
            // comparison above tells them apart.
            EXPECT_TRUE(created.node->articleAttributes->userData.isEmpty()) << c.name;
        }
    }
}

TEST(AfterFillFromSourcesTask, StatusesAndTheJoiningOfEachKindOfNode)
{
    struct Case {
        const char* name;
        WorkStepType type;
        QString processId;
        kelo::ProcessType processType;
        int status;
    };
    // For a user-defined node both the process id and a defined process type are needed for status
    // 0: "p" with an undefined type gives 1, just as a missing id does. Sheet and joining nodes
    // have neither and still get 0, so the check applies to user-defined nodes only.
    const Case cases[] = {
        { "user-defined without process", WorkStepType::userDefined, QString(), kelo::ProcessType::manufacturing, 1 },
        { "user-defined with an undefined process type", WorkStepType::userDefined, "p", kelo::ProcessType::undefined,
            1 },
        { "user-defined with a process", WorkStepType::userDefined, "p", kelo::ProcessType::manufacturing, 0 },
        { "sheet", WorkStepType::sheet, QString(), kelo::ProcessType::undefined, 0 },
        { "joining", WorkStepType::joining, QString(), kelo::ProcessType::undefined, 0 },
    };
    for (const auto& c : cases) {
        Describing code;
        kelo::DocumentGraph graph;
        auto node = partNode(c.type);
        node->processingState = State::AfterFillFromSources;
        node->processId = c.processId;
        node->processType = c.processType;
        graph.addVertex(node);
        const auto result = kelo::backend::detail::afterFillFromSourcesTask(code, graph, 0);
        // Status 1 does not hold the node back: it reaches Finished like the others, and only the
        // step's status differs.
        EXPECT_EQ(result.newNode->processingState, State::Finished) << c.name;
        EXPECT_EQ(result.newNode->stepStatus(afterFill), c.status) << c.name;
        EXPECT_FALSE(result.sourcesCreated) << c.name;
    }

    // A joining computes its joining from its sources; one it held already is
    // merged with the new one.
    using Content = kelo::WorkStepSpecificContent<WorkStepType::joining>;
    for (const bool held : { false, true }) {
        Describing code;
        // The two joinings differ in their comment alone, which lets the last check tell which of
        // them ended up in the node.
        code.created.joiningSteps.push_back({ {}, std::nullopt, "created" });
        code.merged.joiningSteps.push_back({ {}, std::nullopt, "merged" });
        kelo::DocumentGraph graph;
        auto joining = partNode(WorkStepType::joining);
        joining->processingState = State::AfterFillFromSources;
        if (held) {
            // An empty content is enough to count as a joining held already; it need not contain a
            // step.
            joining->workStepSpecificData = Content {};
        }
        const auto j = graph.addVertex(joining);
        // Arcs run from the source to its consumer, so both bending nodes feed the joining j, and
        // createJoining is expected to see two sources.
        graph.addArc(graph.addVertex(partNode(WorkStepType::sheetBending)), j);
        graph.addArc(graph.addVertex(partNode(WorkStepType::sheetBending)), j);
        const auto result = kelo::backend::detail::afterFillFromSourcesTask(code, graph, j);
        EXPECT_EQ(code.joinedSources, 2u);
        EXPECT_EQ(code.mergedCalled, held);
        // get_if gives null when the variant holds another alternative, so the pointer is checked
        // before it is followed.
        const auto* content = std::get_if<Content>(&result.newNode->workStepSpecificData);
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->joining.joiningSteps.size(), 1u);
        // With held false, createJoining's result is stored as it is and the comment reads
        // "created". With held true, mergeJoining runs as well and its result wins, giving
        // "merged".
        EXPECT_EQ(content->joining.joiningSteps.front().comment, held ? "merged" : "created");
    }
}

} // namespace
