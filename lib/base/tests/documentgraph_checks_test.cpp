/*
 * Checks the rules by which isConsistent and isFinished judge a document graph, and the edits
 * detachSources, removeSourceSubgraph and replaceSubAssemblies. The tests build small graphs, then
 * change one thing and ask again, or run an edit and compare the result with nodes and ids saved
 * beforehand. Nodes are replaced by clones and not changed in place, so a clone has a new nodeId
 * but the old rootId. Deleting vertices can renumber the rest, which is why nodes are found again
 * by rootId after such an edit.
 */
#include "documentgraph_helpers.h"

#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphedits.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkgeo/d3/assembly.h>

#include <gtest/gtest.h>

namespace kelo {
namespace {

using cam::WorkStepType;
using nkgeo::d3::Assembly;
using testing::addArc;
using testing::addNode;
using testing::newArticle;
using State = GraphNodeProcessingState;

// Builds a root with the given number of leaf children, named by index and shifted along the first
// axis. tree("r", 1) is a root "r" with the child "r0" at 0, and a count of 0 gives a lone root.
// Every call makes new objects, which matters wherever assemblies are compared by identity.
std::shared_ptr<Assembly> tree(const std::string& name, int children)
{
    auto root = Assembly::create();
    root->name = name;
    for (int i = 0; i < children; ++i) {
        auto child = Assembly::create();
        child->name = name + std::to_string(i);
        child->coordinateSystem.origin[0] = i;
        root->addSubAssembly(child);
    }
    return root;
}

// Swaps the node at v for a changed clone. Pointers taken earlier keep showing the old content,
// and the node at v must not be null because it is dereferenced.
void setNode(DocumentGraph& graph, nkgraph::Vertex v, auto&& change)
{
    auto node = cloneGraphNode(*graph[v]);
    change(*node);
    graph[v] = std::move(node);
}

TEST(Consistency, StructuralRules)
{
    {
        // With no node to break a rule or to be unfinished, an empty graph passes both checks.
        DocumentGraph empty;
        EXPECT_TRUE(isConsistent(empty));
        EXPECT_TRUE(isFinished(empty));
    }
    {
        DocumentGraph graph;
        const auto v = addNode(graph, { .article = newArticle() });
        EXPECT_TRUE(isConsistent(graph));
        // Stores the same pointer a second time, so both vertices carry one nodeId. A clone would
        // have had an id of its own.
        graph.addVertex(graph[v]);
        EXPECT_FALSE(isConsistent(graph)) << "one node at two vertices";
    }
    {
        DocumentGraph graph;
        graph.addVertex(nullptr);
        EXPECT_FALSE(isConsistent(graph)) << "null node";
    }
    {
        DocumentGraph graph;
        const auto a = addNode(graph, { .article = newArticle() });
        const auto b = addNode(graph, { .article = newArticle() });
        addArc(graph, a, b);
        addArc(graph, b, a);
        EXPECT_FALSE(isConsistent(graph)) << "cycle";
    }
    // The sheet is raw material and yet has a source, the user-defined step. That is tolerated
    // while the sheet is still at CreateSources, and is an inconsistency once it has reached
    // FillFromSources.
    for (const auto [state, ok] :
        { std::pair { State::CreateSources, true }, std::pair { State::FillFromSources, false } }) {
        DocumentGraph graph;
        const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting, .article = newArticle() });
        const auto sheet = addNode(graph, { .type = WorkStepType::sheet, .state = state, .article = newArticle() });
        const auto user = addNode(graph, { .type = WorkStepType::userDefined, .article = newArticle() });
        addArc(graph, user, sheet);
        addArc(graph, sheet, cut);
        EXPECT_EQ(isConsistent(graph), ok) << "raw material with sources";
    }
    {
        DocumentGraph graph;
        addNode(graph, {});
        EXPECT_TRUE(isConsistent(graph)) << "one article with null attributes";
        // There is no arc between the two nodes, so each is an article of its own. One article may
        // lack an attribute object, but two lacking it cannot be told apart by their attributes.
        addNode(graph, {});
        EXPECT_FALSE(isConsistent(graph)) << "two articles with null attributes";
    }
    {
        // Cut and bend are linked and share one attribute object, so they form one article, which
        // may have only one initial node. Clearing the mark on the bend repairs the graph. Giving
        // the bend its own attribute object then breaks the article in another way.
        DocumentGraph graph;
        const auto article = newArticle();
        const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting, .article = article, .initial = true });
        const auto bend = addNode(graph, { .type = WorkStepType::sheetBending, .article = article, .initial = true });
        addArc(graph, cut, bend);
        EXPECT_FALSE(isConsistent(graph)) << "two initial nodes";
        setNode(graph, bend, [](GraphNode& n) { n.initialAttributes.reset(); });
        EXPECT_TRUE(isConsistent(graph));
        setNode(graph, bend, [](GraphNode& n) { n.articleAttributes = newArticle(); });
        EXPECT_FALSE(isConsistent(graph)) << "two attribute objects in one article";
    }
    {
        DocumentGraph graph;
        addNode(graph, { .type = WorkStepType::sheet, .article = newArticle() });
        EXPECT_FALSE(isConsistent(graph)) << "sheet feeding nothing";
    }
    {
        DocumentGraph graph;
        const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting, .article = newArticle() });
        EXPECT_TRUE(isConsistent(graph));
        // Both sources are added before the next check, so the test covers a cut with no source
        // and one with two, not one with a single source.
        addArc(graph, addNode(graph, { .type = WorkStepType::userDefined, .article = newArticle() }), cut);
        addArc(graph, addNode(graph, { .type = WorkStepType::userDefined, .article = newArticle() }), cut);
        EXPECT_FALSE(isConsistent(graph)) << "cut with two sources";
    }
}

TEST(Consistency, IndividualSources)
{
    // The product holds two occurrences of the part as separate objects. The second is shifted by
    // 5 and still has to match the part, so position does not count when structures are compared.
    const auto part = tree("part", 0);
    const auto product = tree("product", 0);
    auto occurrence1 = Assembly::create();
    occurrence1->name = "part";
    auto occurrence2 = Assembly::create();
    occurrence2->name = "part";
    occurrence2->coordinateSystem.origin[0] = 5;
    product->addSubAssembly(occurrence1);
    product->addSubAssembly(occurrence2);

    // Builds a source at vertex 0 and a target at vertex 1, joined by an arc that names both
    // occurrences. The cases below rely on those numbers in arc(0, 1) and setNode. Graphs are
    // returned by value but share the same assembly objects.
    auto build = [&](State sourceState, State targetState, bool withInput, bool withTargetInput) {
        DocumentGraph graph;
        const auto s
            = addNode(graph, { .type = WorkStepType::sheetCutting, .state = sourceState, .article = newArticle() });
        const auto t = addNode(graph, { .type = WorkStepType::joining, .state = targetState, .article = newArticle() });
        setNode(graph, s, [&](GraphNode& n) { n.workStep.inputAssembly = withInput ? part : nullptr; });
        // The conditional selects which member receives the product: the input assembly, or the
        // resulting assembly when withTargetInput is false.
        setNode(graph, t,
            [&](GraphNode& n) { (withTargetInput ? n.workStep.inputAssembly : n.workStep.assembly) = product; });
        graph.addArc(s, t, ArcData { { { occurrence1 }, { occurrence2 } } });
        return graph;
    };
    EXPECT_TRUE(isConsistent(build(State::Finished, State::Finished, true, true)));
    EXPECT_TRUE(isConsistent(build(State::Finished, State::Finished, true, false))) << "resulting assembly searched";
    // A Finished source without an input assembly contradicts its individual
    // sources instead of being dereferenced.
    EXPECT_FALSE(isConsistent(build(State::Finished, State::Finished, false, true)));
    // The same missing input assembly is accepted here, because neither end is Finished and there
    // is nothing yet to compare.
    EXPECT_TRUE(isConsistent(build(State::CreateSources, State::CreateSources, false, true)));

    auto different = tree("other", 1);
    // Only the source is Finished, so the structure comparison is what fails: "other" with one
    // child against "part" without children. The target is at CreateSources, which keeps the
    // search of its tree out of the result.
    auto graph = build(State::Finished, State::CreateSources, true, true);
    graph[*graph.arc(0, 1)].individualSources[0].assembly = different;
    EXPECT_FALSE(isConsistent(graph)) << "structure differs";

    // The reverse of the case above: only the target is Finished. The new tree looks just like the
    // part, but it is not an object inside the product, so a match by structure is not enough.
    auto outside = build(State::CreateSources, State::Finished, true, true);
    outside[*outside.arc(0, 1)].individualSources[0].assembly = tree("part", 0);
    EXPECT_FALSE(isConsistent(outside)) << "occurrence outside the target's tree";

    // A Finished target with neither an input nor a resulting assembly has no
    // tree its individual sources could lie in.
    for (const auto& [targetState, ok] :
        { std::pair { State::Finished, false }, std::pair { State::CreateSources, true } }) {
        auto bare = build(State::CreateSources, targetState, true, true);
        setNode(bare, 1, [](GraphNode& n) {
            n.workStep.inputAssembly = nullptr;
            n.workStep.assembly = nullptr;
        });
        EXPECT_EQ(isConsistent(bare), ok) << "target without assemblies";
    }

    // Neither end is Finished, so naming one occurrence twice is refused whatever the states are.
    auto twice = build(State::CreateSources, State::CreateSources, true, true);
    twice[*twice.arc(0, 1)].individualSources[1].assembly = occurrence1;
    EXPECT_FALSE(isConsistent(twice)) << "same occurrence twice";
}

TEST(Consistency, Finished)
{
    DocumentGraph graph;
    addNode(graph, { .state = State::Finished });
    EXPECT_TRUE(isFinished(graph));
    // One node short of Finished is enough to make the whole graph unfinished, even at
    // AfterFillFromSources.
    addNode(graph, { .state = State::AfterFillFromSources });
    EXPECT_FALSE(isFinished(graph));
}

TEST(DetachSources, FormerSourcesAreSetBackAndKeepTheirPlace)
{
    DocumentGraph graph;
    const auto done = addNode(graph, { .state = State::Finished });
    const auto fresh = addNode(graph, { .state = State::CreateWorkStep });
    const auto v = addNode(graph, {});
    addArc(graph, done, v);
    addArc(graph, fresh, v);
    // Holds on to the old nodes so their ids can be compared after the edit has put others in
    // their place.
    const auto doneNode = graph[done];
    const auto freshNode = graph[fresh];
    detachSources(graph, v, State::UpdateWorkStep);
    EXPECT_EQ(graph.numEdges(), 0u);
    // The source that was Finished goes back to UpdateWorkStep in a new node with the old rootId.
    // The other one is at CreateWorkStep, which comes earlier, so it is not raised and even its
    // node pointer stays the same.
    EXPECT_EQ(graph[done]->processingState, State::UpdateWorkStep);
    EXPECT_EQ(graph[done]->rootId, doneNode->rootId);
    EXPECT_NE(graph[done]->nodeId, doneNode->nodeId);
    EXPECT_EQ(graph[fresh], freshNode);
}

TEST(RemoveSourceSubgraph, VertexWithoutSourcesGetsANewNodeOnly)
{
    DocumentGraph graph;
    const auto v = addNode(graph, { .article = newArticle() });
    const auto before = graph[v];
    // Nothing is deleted, so the vertex keeps its number, but its node is still replaced: new
    // nodeId, same rootId.
    EXPECT_EQ(removeSourceSubgraph(graph, v), v);
    EXPECT_EQ(graph.numVertices(), 1u);
    EXPECT_NE(graph[v]->nodeId, before->nodeId);
    EXPECT_EQ(graph[v]->rootId, before->rootId);
}

TEST(RemoveSourceSubgraph, ChainUpstreamIsDeleted)
{
    DocumentGraph graph;
    const auto other = addNode(graph, { .article = newArticle() });
    const auto sheet = addNode(graph, { .type = WorkStepType::sheet, .article = newArticle() });
    const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting, .article = newArticle() });
    const auto bend = addNode(graph, { .type = WorkStepType::sheetBending, .importMultiplicity = 1 });
    addArc(graph, sheet, cut);
    addArc(graph, cut, bend);
    const auto root = graph[bend]->rootId;
    const auto v = removeSourceSubgraph(graph, bend);
    // The vertices were other 0, sheet 1, cut 2 and bend 3. Deleting sheet and cut moves the bend
    // to 1, so callers must go on with the returned vertex and not with the one they passed in.
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(graph.numVertices(), 2u);
    EXPECT_EQ(graph[v]->rootId, root);
    EXPECT_EQ(graph.numEdges(), 0u);
    EXPECT_EQ(graph[0]->rootId, graph[other]->rootId);
}

TEST(RemoveSourceSubgraph, SharedUpstreamVertices)
{
    // cut feeds bend (v) and, directly, the joining downstream of v: it
    // survives feeding only the joining, which must fill from its sources again.
    DocumentGraph graph;
    const auto cutArticle = newArticle();
    const auto sheet = addNode(graph, { .type = WorkStepType::sheet, .article = newArticle() });
    const auto cut = addNode(graph, { .type = WorkStepType::sheetCutting, .article = cutArticle });
    const auto bend = addNode(graph, { .type = WorkStepType::sheetBending, .article = newArticle() });
    const auto join
        = addNode(graph, { .type = WorkStepType::joining, .state = State::Finished, .importMultiplicity = 1 });
    // An unrelated branch shares the sheet.
    const auto otherCut = addNode(graph, { .type = WorkStepType::sheetCutting, .state = State::Finished });
    addArc(graph, sheet, cut);
    addArc(graph, cut, bend);
    addArc(graph, bend, join);
    addArc(graph, cut, join);
    addArc(graph, sheet, otherCut);
    const auto joinRoot = graph[join]->rootId;
    const auto cutRoot = graph[cut]->rootId;
    const auto otherRoot = graph[otherCut]->rootId;
    const auto v = removeSourceSubgraph(graph, bend);
    // Five vertices become four. The cut stays because the joining still uses it, while the sheet
    // goes although another cut used it too.
    EXPECT_EQ(graph.numVertices(), 4u) << "the sheet is deleted";
    const auto j = *vertexFromRootId(graph, joinRoot);
    const auto c = *vertexFromRootId(graph, cutRoot);
    const auto o = *vertexFromRootId(graph, otherRoot);
    // Both consumers were Finished and are set back by what they lost. The joining still has
    // sources and only fills from them again; the other cut has lost its sheet and must create its
    // sources anew.
    EXPECT_EQ(graph[j]->processingState, State::FillFromSources);
    EXPECT_EQ(graph[o]->processingState, State::CreateSources);
    EXPECT_TRUE(graph.arc(c, j));
    EXPECT_FALSE(graph.arc(c, v));
    // The arcs left are cut to joining and bend to joining.
    EXPECT_EQ(graph.numEdges(), 2u);
}

TEST(ReplaceSubAssemblies, ReplacesIsomorphicChildrenAndRepointsSources)
{
    const auto pattern = tree("p", 0);
    auto input = tree("root", 0);
    auto keep = Assembly::create();
    keep->name = "keep";
    auto replaced = Assembly::create();
    replaced->name = "p";
    // The offset differs from the pattern's, so the child has to match by structure alone. It also
    // shows below that the replacement takes over the place of the child it replaces.
    replaced->coordinateSystem.origin[1] = 7;
    input->addSubAssembly(keep);
    input->addSubAssembly(replaced);
    const auto replacement = tree("r", 1);

    DocumentGraph graph;
    const auto s1 = addNode(graph, {});
    const auto s2 = addNode(graph, {});
    const auto v = addNode(graph, {});
    const auto w = addNode(graph, {});
    auto downstream = tree("down", 0);
    // The downstream tree gets its own copy of the input's structure, made of separate objects.
    // The arc from v to w names this copy, so the edit has to carry the change into w as well.
    auto occurrence = Assembly::create();
    occurrence->name = "root";
    for (const auto& child : input->subAssemblies) {
        auto copy = Assembly::create();
        copy->name = child->name;
        copy->coordinateSystem = child->coordinateSystem;
        occurrence->addSubAssembly(copy);
    }
    downstream->addSubAssembly(occurrence);
    setNode(graph, v, [&](GraphNode& n) { n.workStep.inputAssembly = input; });
    setNode(graph, w, [&](GraphNode& n) { n.workStep.inputAssembly = downstream; });
    graph.addArc(s1, v, ArcData { { { keep } } });
    graph.addArc(s2, v, ArcData { { { replaced } } });
    graph.addArc(v, w, ArcData { { { occurrence } } });
    const auto vRoot = graph[v]->rootId;
    const auto wNode = graph[w];

    replaceSubAssemblies(graph, v, pattern, replacement);

    // Refers into the node that v holds at this moment, so it is read only before the next edit at
    // v.
    const auto& now = graph[v]->workStep.inputAssembly;
    ASSERT_NE(now, input);
    EXPECT_EQ(graph[v]->rootId, vRoot);
    ASSERT_EQ(now->subAssemblies.size(), 2u);
    EXPECT_EQ(now->subAssemblies[0]->name, "keep");
    EXPECT_EQ(now->subAssemblies[1]->name, "r");
    EXPECT_EQ(now->subAssemblies[1]->coordinateSystem.origin[1], 7);
    // Even the child that was not replaced has a new object in the new tree, so the arcs of both
    // sources must be moved to the new children.
    EXPECT_EQ(graph[*graph.arc(s1, v)].individualSources[0].assembly, now->subAssemblies[0]);
    EXPECT_EQ(graph[*graph.arc(s2, v)].individualSources[0].assembly, now->subAssemblies[1]);
    EXPECT_NE(graph[w], wNode);
    EXPECT_EQ(graph[w]->rootId, wNode->rootId);
    const auto& downNow = graph[w]->workStep.inputAssembly;
    ASSERT_EQ(downNow->subAssemblies.size(), 1u);
    EXPECT_EQ(downNow->subAssemblies[0]->subAssemblies[1]->name, "r") << "the target sees the new input assembly";
    EXPECT_EQ(graph[*graph.arc(v, w)].individualSources[0].assembly, downNow->subAssemblies[0]);

    // A null replacement removes the matching children. The first call finds no "p" any more and
    // leaves two children; the second matches "keep" and leaves one.
    replaceSubAssemblies(graph, v, pattern, nullptr);
    EXPECT_EQ(graph[v]->workStep.inputAssembly->subAssemblies.size(), 2u) << "r is not isomorphic to p";
    replaceSubAssemblies(graph, v, tree("keep", 0), nullptr);
    EXPECT_EQ(graph[v]->workStep.inputAssembly->subAssemblies.size(), 1u);
}

TEST(ReplaceSubAssemblies, SourcesOutsideTheOldChildrenBecomeNull)
{
    auto input = tree("root", 0);
    auto child = Assembly::create();
    child->name = "c";
    input->addSubAssembly(child);
    const auto stranger = tree("c", 0);
    struct Case {
        const char* what;
        std::shared_ptr<Assembly> source;
    };
    // Neither source is a child of the input: one is the root itself, the other only looks like
    // the child "c". They have no counterpart among the new children and become null, although the
    // pattern "p" matches nothing here.
    const Case cases[] = { { "the input assembly itself", input }, { "a tree of its own", stranger } };
    for (const Case& c : cases) {
        DocumentGraph graph;
        const auto s = addNode(graph, {});
        const auto v = addNode(graph, {});
        setNode(graph, v, [&](GraphNode& n) { n.workStep.inputAssembly = input; });
        graph.addArc(s, v, ArcData { { { c.source } } });
        replaceSubAssemblies(graph, v, tree("p", 0), tree("r", 0));
        EXPECT_EQ(graph[*graph.arc(s, v)].individualSources[0].assembly, nullptr) << c.what;
    }
}

} // namespace
} // namespace kelo
