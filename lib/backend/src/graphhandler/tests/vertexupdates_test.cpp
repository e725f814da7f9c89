// Node versions put into graph copies: which vertices change, which node ids
// are used up, and what the graph the copy came from keeps.
#include <kelo/graphhandler/vertexupdates.h>

#include <gtest/gtest.h>

#include <memory>

namespace kelo::backend {
namespace {

using State = GraphNodeProcessingState;

DocumentGraph graphWithStates(std::initializer_list<State> states)
{
    DocumentGraph graph;
    for (const State state : states) {
        auto node = createGraphNode();
        node->processingState = state;
        graph.addVertex(std::move(node));
    }
    return graph;
}

TEST(ReplaceGraphNodes, PairsByPositionUpToTheShorterList)
{
    auto graph = graphWithStates({ State::Finished, State::Finished, State::Finished });
    const auto before = graph[1];
    EXPECT_FALSE(replaceGraphNodes(graph, {}, std::vector<std::shared_ptr<GraphNode>> { createGraphNode() }));
    EXPECT_EQ(graph[1], before);
    EXPECT_TRUE(replaceGraphNodes(graph, { 1 }, std::vector<std::shared_ptr<GraphNode>> {}));
    EXPECT_EQ(graph[1], before);

    const auto first = createGraphNode();
    const auto second = createGraphNode();
    const auto unused = createGraphNode();
    std::vector<std::shared_ptr<const GraphNode>> nodes { first, second, unused };
    // The same vertex twice: the later node stays.
    EXPECT_TRUE(replaceGraphNodes(graph, { 1, 1 }, nodes));
    EXPECT_EQ(graph[1], second);
    EXPECT_EQ(graph.numVertices(), 3U);
}

TEST(LowerProcessingStates, CopiesOnlyTheNodesWhoseStateDrops)
{
    const auto original = std::make_shared<const DocumentGraph>(
        graphWithStates({ State::Finished, State::CreateSources, State::Finished }));
    DocumentGraph copy = *original;
    EXPECT_FALSE(lowerProcessingStates(copy, { 0, 1 }, { State::Finished, State::Finished }));
    EXPECT_FALSE(lowerProcessingStates(copy, {}, {}));
    EXPECT_EQ(copy[0], (*original)[0]);

    // Vertex 2 twice: both entries compare with the node of the call, the
    // later version ends in the vertex.
    EXPECT_TRUE(lowerProcessingStates(copy, { 0, 1, 2, 2 },
        { State::FillFromSources, State::Finished, State::UpdateWorkStep, State::CreateWorkStep }));
    EXPECT_EQ(copy[0]->processingState, State::FillFromSources);
    EXPECT_NE(copy[0]->nodeId, (*original)[0]->nodeId);
    EXPECT_EQ(copy[0]->rootId, (*original)[0]->rootId);
    EXPECT_EQ(copy[0]->stepStatuses, (*original)[0]->stepStatuses);
    EXPECT_EQ(copy[1], (*original)[1]);
    EXPECT_EQ(copy[2]->processingState, State::CreateWorkStep);
    EXPECT_EQ((*original)[0]->processingState, State::Finished);
}

} // namespace
} // namespace kelo::backend
