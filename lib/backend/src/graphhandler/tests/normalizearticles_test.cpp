// The tidy-up after a change that cut or joined chains: sheets without a
// consumer go, no two articles share an attributes object, and every node of
// an article holds its first node's object.

#include "handlertesting.h"
#include "normalizearticles.h"

#include <kelo/base/documentgraph/graphqueries.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using kelo::cam::WorkStepType;
using kelo::testing::partNode;

std::shared_ptr<const kelo::ArticleAttributes> attributes(const char* name)
{
    kelo::ArticleAttributes a;
    a.userData.insert("name", name);
    return std::make_shared<const kelo::ArticleAttributes>(a);
}

std::map<kelo::GraphNodeRootId, kelo::GraphNodeId> nodeIds(const kelo::DocumentGraph& graph)
{
    std::map<kelo::GraphNodeRootId, kelo::GraphNodeId> ids;
    for (const auto v : graph.vertices()) {
        ids.emplace(graph[v]->rootId, graph[v]->nodeId);
    }
    return ids;
}

// What must hold afterwards, whatever the graph: one object per article,
// shared by all of its nodes.
void expectOneObjectPerArticle(const kelo::DocumentGraph& graph)
{
    std::set<const kelo::ArticleAttributes*> seen;
    for (const auto& article : kelo::articles(graph)) {
        const auto& first = graph[article.front()]->articleAttributes;
        for (const auto v : article) {
            EXPECT_EQ(graph[v]->articleAttributes, first);
        }
        if (first) {
            EXPECT_TRUE(seen.insert(first.get()).second) << "two articles share one object";
        }
    }
}

TEST(NormalizeArticles, TidyGraphsStayAsTheyAre)
{
    kelo::DocumentGraph graph;
    auto cut = partNode(WorkStepType::sheetCutting);
    auto bend = partNode(WorkStepType::sheetBending);
    bend->articleAttributes = cut->articleAttributes;
    graph.addArc(graph.addVertex(cut), graph.addVertex(bend));
    graph.addVertex(partNode(WorkStepType::joining));
    const auto before = nodeIds(graph);
    kelo::backend::normalizeArticles(graph);
    EXPECT_EQ(graph.numVertices(), 3u);
    EXPECT_EQ(nodeIds(graph), before);
}

TEST(NormalizeArticles, OrphanedSheetsGoAndSharedObjectsAreSeparated)
{
    kelo::DocumentGraph graph;
    // A sheet that feeds a part stays; one that feeds nothing goes.
    auto sheet = partNode(WorkStepType::sheet);
    auto orphan = partNode(WorkStepType::sheet);
    auto cut = partNode(WorkStepType::sheetCutting);
    auto bend = partNode(WorkStepType::sheetBending);
    // Within one article the second node holds another object.
    cut->articleAttributes = attributes("chain");
    bend->articleAttributes = attributes("other");
    const auto s = graph.addVertex(sheet);
    graph.addVertex(orphan);
    const auto c = graph.addVertex(cut);
    graph.addArc(s, c);
    graph.addArc(c, graph.addVertex(bend));
    // Three articles of one node each hold one object.
    const auto shared = attributes("shared");
    std::vector<kelo::GraphNodeRootId> sharing;
    for (int i = 0; i < 3; ++i) {
        auto part = partNode(WorkStepType::sheetBending);
        part->articleAttributes = shared;
        sharing.push_back(part->rootId);
        graph.addVertex(part);
    }
    // An article whose first node holds nothing takes nothing.
    auto bare = partNode(WorkStepType::sheetCutting);
    bare->articleAttributes = nullptr;
    auto fed = partNode(WorkStepType::sheetBending);
    graph.addArc(graph.addVertex(bare), graph.addVertex(fed));
    const auto bareRoot = bare->rootId;
    const auto fedRoot = fed->rootId;
    const auto chainRoot = bend->rootId;
    const auto orphanRoot = orphan->rootId;
    ASSERT_EQ(kelo::article(graph, *kelo::vertexFromRootId(graph, chainRoot)).size(), 2u);
    ASSERT_EQ(kelo::article(graph, *kelo::vertexFromRootId(graph, fedRoot)).size(), 2u);

    kelo::backend::normalizeArticles(graph);

    EXPECT_FALSE(kelo::vertexFromRootId(graph, orphanRoot));
    EXPECT_TRUE(kelo::vertexFromRootId(graph, sheet->rootId));
    expectOneObjectPerArticle(graph);
    const auto node = [&](kelo::GraphNodeRootId root) { return graph[*kelo::vertexFromRootId(graph, root)]; };
    // The chain takes its first node's object.
    EXPECT_EQ(node(chainRoot)->articleAttributes, cut->articleAttributes);
    EXPECT_NE(node(chainRoot)->nodeId, bend->nodeId);
    EXPECT_EQ(node(cut->rootId)->nodeId, cut->nodeId);
    // Of the three, all but the last in article order get copies; the last
    // keeps the shared object.
    std::vector<kelo::GraphNodeRootId> inOrder;
    for (const auto& article : kelo::articles(graph)) {
        const auto root = graph[article.front()]->rootId;
        if (std::find(sharing.begin(), sharing.end(), root) != sharing.end()) {
            inOrder.push_back(root);
        }
    }
    ASSERT_EQ(inOrder.size(), 3u);
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        const auto& held = node(inOrder[i])->articleAttributes;
        ASSERT_TRUE(held);
        EXPECT_EQ(held->userData, shared->userData);
        EXPECT_EQ(held == shared, i + 1 == inOrder.size()) << i;
    }
    EXPECT_FALSE(node(bareRoot)->articleAttributes);
    EXPECT_FALSE(node(fedRoot)->articleAttributes);
}

} // namespace
