/*
 * Checks how graph nodes are created, cloned and moved through their states, and what is computed
 * from a graph: lookups, multiplicities, articles, step statuses and restart states.
 * Multiplicities mostly flow against the arcs, from a consumer to its sources, multiplied by the
 * weight of each arc. Articles build on them, since a change of multiplicity ends an article. Step
 * statuses depend on the processing state, which decides how many of a node's steps count as run.
 */
#include "documentgraph_helpers.h"

#include <kelo/base/documentgraph/graphqueries.h>
#include <nkgeo/d3/assembly.h>

#include <gtest/gtest.h>

#include <limits>

namespace kelo {
namespace {

using cam::WorkStepType;
using testing::addArc;
using testing::addNode;
using State = GraphNodeProcessingState;

TEST(GraphNode, CreateTakesNodeThenRootIdAndClonesKeepTheRootId)
{
    const auto first = createGraphNode();
    const auto a = cloneGraphNode(*first);
    const auto b = cloneGraphNode(*first);
    const auto next = createGraphNode();
    EXPECT_EQ(a->rootId, first->rootId);
    EXPECT_EQ(b->rootId, first->rootId);
    EXPECT_NE(a->nodeId, b->nodeId);
    // Node ids come from one running counter. If the first node has id n, the clones take n + 1
    // and n + 2 and the next node n + 3. Clones draw no root id, so that one grows by 1 only.
    // Creating another node between these lines would break both numbers.
    EXPECT_EQ(next->nodeId.value(), first->nodeId.value() + 3);
    EXPECT_EQ(next->rootId.value(), first->rootId.value() + 1);
    const GraphNode copy(*next);
    EXPECT_EQ(copy.rootId, next->rootId);
    EXPECT_NE(copy.nodeId, next->nodeId);
}

TEST(GraphNode, DefaultContent)
{
    const auto node = createGraphNode();
    EXPECT_EQ(node->workStep.type, WorkStepType::undefined);
    EXPECT_EQ(node->processingState, State::CreateWorkStep);
    EXPECT_EQ(node->attributes.processType, ProcessType::undefined);
    EXPECT_FALSE(node->articleAttributes);
    EXPECT_FALSE(node->initialAttributes);
    EXPECT_FALSE(node->importAttributes);
    EXPECT_TRUE(node->processId.isEmpty());
    EXPECT_TRUE(node->userData.isEmpty());
    EXPECT_EQ(node->workStepSpecificData.index(), 0u);
    EXPECT_TRUE(node->deducedData.isEmpty());
    for (int i = 0; i < processingStepCount; ++i) {
        // A step that has not run yet has status 2.
        EXPECT_EQ(node->stepStatus(i), 2);
        EXPECT_TRUE(node->stepReplyStateIndicators(i).empty());
    }
}

TEST(GraphNode, RaisingTheStateCompletesThePassedStepsLoweringKeepsThem)
{
    auto node = createGraphNode();
    // Going from CreateWorkStep to FillFromSources passes three steps, whose statuses turn from 2
    // to 0. The last two stay at 2 until Finished passes them too. Going back to UpdateWorkStep
    // resets none of them.
    node->setProcessingState(State::FillFromSources);
    EXPECT_EQ(node->stepStatuses, (std::array<std::int32_t, 5> { 0, 0, 0, 2, 2 }));
    node->setProcessingState(State::UpdateWorkStep);
    EXPECT_EQ(node->processingState, State::UpdateWorkStep);
    EXPECT_EQ(node->stepStatuses, (std::array<std::int32_t, 5> { 0, 0, 0, 2, 2 }));
    node->setProcessingState(State::Finished);
    EXPECT_EQ(node->stepStatuses, (std::array<std::int32_t, 5> { 0, 0, 0, 0, 0 }));
}

TEST(ArcData, WeightAndEqualityByAssemblyIdentity)
{
    // An arc without individual sources still stands for one use, so its weight is 1 and not 0.
    EXPECT_EQ(arcWeight(ArcData {}), 1);
    ArcData three;
    three.individualSources.resize(3);
    EXPECT_EQ(arcWeight(three), 3);
    const auto x = nkgeo::d3::Assembly::create();
    // Both assemblies are new and have the same content, yet arcs naming them differ, because the
    // pointers are what is compared.
    const auto y = nkgeo::d3::Assembly::create();
    EXPECT_EQ((ArcData { { { x } } }), (ArcData { { { x } } }));
    EXPECT_NE((ArcData { { { x } } }), (ArcData { { { y } } }));
    EXPECT_EQ(GraphData(UserData {}).migrationLevel(), 2);
}

TEST(DocumentGraph, LookupsTakeTheFirstVertex)
{
    DocumentGraph graph;
    EXPECT_FALSE(vertexFromNodeId(graph, GraphNodeId(0)));
    const auto a = addNode(graph, {});
    const auto node = graph[a];
    // The clone shares the rootId, so two vertices fit the search and the one added first must be
    // returned.
    graph.addVertex(cloneGraphNode(*node));
    EXPECT_EQ(vertexFromRootId(graph, node->rootId), a);
    EXPECT_EQ(vertexFromNodeId(graph, node->nodeId), a);
    EXPECT_FALSE(vertexFromNodeId(graph, GraphNodeId(std::numeric_limits<std::uint32_t>::max())));
    EXPECT_EQ(findArcData(graph, 0, 1), nullptr);
    EXPECT_EQ(sourceCount(graph, *node), 0u);
}

TEST(DocumentGraph, InputAssemblyLookupTakesTheFirstIsomorphicOne)
{
    // Trees told apart by their names and their shape.
    const auto tree = [](const char* rootName, std::initializer_list<const char*> children) {
        auto root = nkgeo::d3::Assembly::create();
        root->name = rootName;
        for (const char* name : children) {
            auto child = nkgeo::d3::Assembly::create();
            child->name = name;
            root->addSubAssembly(child);
        }
        return root;
    };
    DocumentGraph graph;
    // A node without an input assembly comes first, so the lookups have to step over it.
    addNode(graph, {});
    const auto withInput = [&](std::shared_ptr<const nkgeo::d3::Assembly> input) {
        const auto v = addNode(graph, {});
        auto node = cloneGraphNode(*graph[v]);
        node->workStep.inputAssembly = std::move(input);
        graph[v] = std::move(node);
        return v;
    };
    const auto single = withInput(tree("p", { "x" }));
    const auto pair = withInput(tree("p", { "x", "y" }));
    // Isomorphic to the pair but added after it. The search for y, x therefore returns the pair,
    // even though this one lists the children in the very same order.
    withInput(tree("p", { "y", "x" }));

    EXPECT_EQ(vertexFromInputAssembly(graph, *tree("p", { "x" })), single);
    EXPECT_EQ(vertexFromInputAssembly(graph, *tree("p", { "y", "x" })), pair) << "children pair up in any order";
    EXPECT_FALSE(vertexFromInputAssembly(graph, *tree("q", { "x" })));
    EXPECT_FALSE(vertexFromInputAssembly(graph, *tree("p", {})));
    EXPECT_FALSE(vertexFromInputAssembly(DocumentGraph(), *tree("p", { "x" })));
}

TEST(Multiplicity, WorkedExamples)
{
    {
        DocumentGraph graph;
        const auto lone = addNode(graph, { .importMultiplicity = 5 });
        const auto plain = addNode(graph, {});
        EXPECT_EQ(multiplicity(graph, lone), 5);
        // Without import attributes and without neighbours there is nothing to count from, so the
        // result is 0.
        EXPECT_EQ(multiplicity(graph, plain), 0);
    }
    {
        DocumentGraph graph;
        const auto sheet = addNode(graph, { .type = WorkStepType::sheet });
        const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting });
        const auto bend = addNode(graph, { .type = WorkStepType::sheetBending, .importMultiplicity = 4 });
        addArc(graph, sheet, cut);
        addArc(graph, cut, bend);
        // The 4 set on the bend passes unchanged through two arcs of weight 1 to the sheet.
        EXPECT_EQ(multiplicity(graph, bend), 4);
        EXPECT_EQ(multiplicity(graph, cut), 4);
        EXPECT_EQ(graph.multiplicity(sheet), 4);
    }
    {
        DocumentGraph graph;
        const auto part = addNode(graph, { .type = WorkStepType::sheetCutting });
        const auto join = addNode(graph, { .type = WorkStepType::joining, .importMultiplicity = 2 });
        addArc(graph, part, join, 3);
        // Three uses in each of two joinings: 3 * 2 = 6.
        EXPECT_EQ(multiplicity(graph, part), 6);
    }
    {
        // A part whose only consumer is a packaging counts what its suppliers deliver.
        DocumentGraph graph;
        const auto imported = addNode(graph, { .type = WorkStepType::sheetCutting, .importMultiplicity = 3 });
        const auto part = addNode(graph, { .type = WorkStepType::transform });
        const auto pack = addNode(graph, { .type = WorkStepType::packaging });
        addArc(graph, imported, part, 2);
        addArc(graph, part, pack);
        // The packaging gives no count of its own, so the part looks upstream instead: 3 imported
        // times an arc weight of 2 is 6. The arc to the packaging has weight 1 and hands on the
        // same 6.
        EXPECT_EQ(multiplicity(graph, part), 6);
        EXPECT_EQ(multiplicity(graph, pack), 6);
        EXPECT_EQ(detail::upstreamMultiplicity(graph, pack), 6);
    }
}

TEST(Multiplicity, SaturatesAtThe32BitLimits)
{
    DocumentGraph graph;
    const auto part = addNode(graph, {});
    const auto a = addNode(graph, { .importMultiplicity = std::numeric_limits<std::int32_t>::max() });
    const auto b = addNode(graph, { .importMultiplicity = std::numeric_limits<std::int32_t>::max() });
    // Each consumer alone asks for three times the largest 32-bit value. Products and their sum
    // must stop at that limit instead of wrapping round to a small or negative count.
    addArc(graph, part, a, 3);
    addArc(graph, part, b, 3);
    EXPECT_EQ(multiplicity(graph, part), std::numeric_limits<std::int32_t>::max());

    DocumentGraph negative;
    const auto p = addNode(negative, {});
    const auto n = addNode(negative, { .importMultiplicity = std::numeric_limits<std::int32_t>::min() });
    // The same at the lower end: four times the smallest value stays at the smallest value.
    addArc(negative, p, n, 4);
    EXPECT_EQ(multiplicity(negative, p), std::numeric_limits<std::int32_t>::min());
}

TEST(Articles, LinksBreakAtRawMaterialJoiningsAndMultiplicityChanges)
{
    DocumentGraph graph;
    const auto sheet = addNode(graph, { .type = WorkStepType::sheet });
    const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting });
    const auto bend = addNode(graph, { .type = WorkStepType::sheetBending });
    const auto join = addNode(graph, { .type = WorkStepType::joining, .importMultiplicity = 1 });
    const auto pack = addNode(graph, { .type = WorkStepType::packaging });
    addArc(graph, sheet, cut);
    addArc(graph, cut, bend);
    addArc(graph, bend, join);
    addArc(graph, join, pack);
    // The sheet is left out as raw material, and the joining starts an article of its own, which
    // the packaging after it joins. The multiplicity is 1 throughout, so it causes none of these
    // breaks.
    EXPECT_EQ(article(graph, cut), (Article { cut, bend }));
    EXPECT_EQ(article(graph, bend), (Article { cut, bend }));
    EXPECT_EQ(article(graph, sheet), (Article { sheet }));
    EXPECT_EQ(article(graph, join), (Article { join, pack }));
    EXPECT_TRUE(isInArticle(graph, pack, join));
    EXPECT_FALSE(isInArticle(graph, bend, join));

    DocumentGraph twice;
    const auto part = addNode(twice, { .type = WorkStepType::sheetCutting });
    const auto user = addNode(twice, { .type = WorkStepType::userDefined, .importMultiplicity = 1 });
    // The part is needed twice for one user-defined step. The count changes from 2 to 1 along the
    // arc, which separates the two although neither is raw material or a joining.
    addArc(twice, part, user, 2);
    EXPECT_EQ(article(twice, part), (Article { part }));
}

TEST(Articles, LayersListSuppliersFirstLargerArticlesFirst)
{
    DocumentGraph empty;
    EXPECT_TRUE(articles(empty).empty());

    DocumentGraph graph;
    // The two chains are created interleaved, so vertex numbers alone do not give the expected
    // grouping; within an article the order follows the arcs.
    const auto a1 = addNode(graph, { .type = WorkStepType::sheetCutting });
    const auto b1 = addNode(graph, { .type = WorkStepType::sheetCutting });
    const auto a2 = addNode(graph, { .type = WorkStepType::sheetBending });
    const auto b2 = addNode(graph, { .type = WorkStepType::transform });
    const auto a3 = addNode(graph, { .type = WorkStepType::transform });
    const auto join = addNode(graph, { .type = WorkStepType::joining, .importMultiplicity = 1 });
    addArc(graph, a1, a2);
    addArc(graph, a2, a3);
    addArc(graph, b1, b2);
    addArc(graph, a3, join);
    addArc(graph, b2, join);
    const auto all = articles(graph);
    ASSERT_EQ(all.size(), 3u);
    // Both chains supply the joining and come before it. The chain of three precedes the chain of
    // two because it is larger.
    EXPECT_EQ(all[0], (Article { a1, a2, a3 }));
    EXPECT_EQ(all[1], (Article { b1, b2 }));
    EXPECT_EQ(all[2], (Article { join }));
    const auto nodes = articleNodes(graph);
    EXPECT_EQ(nodes[1][1], graph[b2]);
}

TEST(StepStatus, WorstStatusOnlyCountsStepsThatRan)
{
    auto node = createGraphNode();
    // The steps of a new node all have status 2, but none has run, so none counts.
    EXPECT_EQ(worstStepStatus(*node), 0);
    node->setProcessingState(State::Finished);
    EXPECT_EQ(worstStepStatus(*node), 0);
    // Sets the state directly, since setProcessingState could also touch the statuses. At
    // CreateSources steps 0 and 1 have run, so the 2 written to step 1 is now the worst.
    node->processingState = State::CreateSources;
    node->stepStatus(1) = 2;
    EXPECT_EQ(worstStepStatus(*node), 2);
    DocumentGraph graph;
    EXPECT_EQ(worstStepStatus(graph), 0);
    graph.addVertex(node);
    EXPECT_EQ(worstStepStatus(graph), 2);
}

TEST(StepStatus, MergedIndicatorsFoldTheStepsThatRan)
{
    auto node = createGraphNode();
    node->stepReplyStateIndicators(0).member<WorkStepType::sheet>().emplace().set(
        cam::sheet::ReplyStateIndicator::nestingFailed);
    node->stepReplyStateIndicators(1).member<WorkStepType::tube>().emplace().set(
        cam::tube::ReplyStateIndicator::undefinedError);
    // Indicators are present on steps 0 and 1, but at CreateWorkStep no step has run.
    // UpdateWorkStep brings in step 0 with its sheet entry, and Finished also step 1 with its tube
    // entry.
    EXPECT_TRUE(mergedReplyStateIndicators(*node).empty());
    node->processingState = State::UpdateWorkStep;
    const auto first = mergedReplyStateIndicators(*node);
    EXPECT_TRUE(first.member<WorkStepType::sheet>().has_value());
    EXPECT_FALSE(first.member<WorkStepType::tube>().has_value());
    node->processingState = State::Finished;
    EXPECT_TRUE(mergedReplyStateIndicators(*node).member<WorkStepType::tube>().has_value());
}

TEST(RestartStates, Rules)
{
    // The result is the state to go back to, and Finished means that nothing has to be redone. A
    // changed multiplicity sends cutting steps back to CreateSources but leaves bending alone.
    EXPECT_EQ(restartStateForImportAttributesChange(WorkStepType::tubeCutting, 1, 2), State::CreateSources);
    EXPECT_EQ(restartStateForImportAttributesChange(WorkStepType::sheetCutting, 1, 2), State::CreateSources);
    EXPECT_EQ(restartStateForImportAttributesChange(WorkStepType::sheetBending, 1, 2), State::Finished);
    EXPECT_EQ(restartStateForImportAttributesChange(WorkStepType::tubeCutting, 2, 2), State::Finished);
    EXPECT_EQ(restartStateForProcessChange({ ProcessType::sheet, "a" }, { ProcessType::sheet, "a" }), State::Finished);
    EXPECT_EQ(
        restartStateForProcessChange({ ProcessType::sheet, "a" }, { ProcessType::sheet, "b" }), State::CreateWorkStep);
    InitialGraphNodeAttributes x;
    InitialGraphNodeAttributes y;
    EXPECT_EQ(restartStateForInitialAttributesChange(x, y), State::Finished);
    y.createWorkStepOptions.workStepType = WorkStepType::sheet;
    EXPECT_EQ(restartStateForInitialAttributesChange(x, y), State::CreateWorkStep);
    auto s = State::Finished;
    // assignMin can only lower a state: the first call takes it down from Finished, the second
    // leaves it there.
    detail::assignMin(s, State::UpdateWorkStep);
    detail::assignMin(s, State::Finished);
    EXPECT_EQ(s, State::UpdateWorkStep);
}

TEST(GraphUuid, EveryGraphObjectHasItsOwnEvenAtAReusedAddress)
{
    auto first = std::make_unique<DocumentGraph>();
    // The id is read while the graph still exists. The graph is then destroyed before the next one
    // is made, which lets the allocator hand out the same address again. That cannot be forced, so
    // the test does not check for it.
    const auto firstUuid = graphUuid(first.get());
    const auto* address = first.get();
    first.reset();
    auto second = std::make_unique<DocumentGraph>();
    EXPECT_NE(graphUuid(second.get()), firstUuid);
    // A copy is a graph object of its own and must not take over the id of the graph it was copied
    // from.
    const DocumentGraph copy(*second);
    EXPECT_NE(graphUuid(&copy), graphUuid(second.get()));
    (void)address;
}

} // namespace
} // namespace kelo
