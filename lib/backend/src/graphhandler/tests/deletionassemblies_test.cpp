// Deleting nodes that carry assemblies: arc entries composed through a
// dissolved joining, the rebuilt assemblies of its targets, reducible
// components taken out of the assemblies they fed, and joinings handled in
// the order of their reach.

#include "handlertesting.h"

#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::FakeWorkStepCode;
using kelo::testing::HandlerRun;
using kelo::testing::partNode;
using kelo::testing::ScriptFolder;
using nkgeo::d3::Assembly;
using State = GraphNodeProcessingState;
using Origin = std::pair<double, double>;

std::shared_ptr<Assembly> named(const std::string& name)
{
    auto a = Assembly::create();
    a->name = name;
    return a;
}

// A copy of pattern placed at (x, y) as the last child of parent.
std::shared_ptr<Assembly> place(const std::shared_ptr<Assembly>& parent, const Assembly& pattern, double x, double y)
{
    auto child = nkgeo::d3::clone(pattern, parent);
    child->coordinateSystem.origin = nkgeo::Vector3d(x, y, 0.);
    parent->subAssemblies.push_back(child);
    return child;
}

Origin originOf(const std::shared_ptr<const Assembly>& a)
{
    return { a->coordinateSystem.origin.x(), a->coordinateSystem.origin.y() };
}

bool isChildOf(const std::shared_ptr<const Assembly>& child, const Assembly& parent)
{
    return std::any_of(parent.subAssemblies.begin(), parent.subAssemblies.end(),
        [&](const auto& c) { return c.get() == child.get(); });
}

std::shared_ptr<kelo::GraphNode> finishedNode(WorkStepType type, std::shared_ptr<const Assembly> input = nullptr)
{
    auto n = partNode(type);
    n->processingState = State::Finished;
    n->workStep.inputAssembly = std::move(input);
    return n;
}

kelo::ArcData entries(std::initializer_list<std::shared_ptr<Assembly>> assemblies)
{
    kelo::ArcData data;
    for (const auto& a : assemblies) {
        data.individualSources.push_back({ a });
    }
    return data;
}

class DeletionWithAssemblies : public ::testing::TestWithParam<bool> {
protected:
    ScriptFolder scripts;
    std::unique_ptr<HandlerRun> run;

    void start(const std::shared_ptr<kelo::DocumentGraph>& graph)
    {
        ASSERT_TRUE(kelo::isConsistent(*graph));
        scripts.writeStandardHooks();
        auto code = std::make_shared<FakeWorkStepCode>();
        code->sleepy = GetParam();
        run = std::make_unique<HandlerRun>(GetParam(), scripts.path(), code);
        run->handler->setInitialDocumentGraph(graph);
        ASSERT_EQ(run->finishedValues, std::vector<bool> { true });
    }
    // The graph the request installed, before any processing.
    const kelo::DocumentGraph& installed() const { return *run->graphs.at(1); }
    static const kelo::GraphNode& nodeOf(const kelo::DocumentGraph& g, const std::shared_ptr<kelo::GraphNode>& n)
    {
        return *g[*kelo::vertexFromRootId(g, n->rootId)];
    }
    static const kelo::ArcData& arcOf(const kelo::DocumentGraph& g, const std::shared_ptr<kelo::GraphNode>& s,
        const std::shared_ptr<kelo::GraphNode>& t)
    {
        const auto* data
            = kelo::findArcData(g, *kelo::vertexFromRootId(g, s->rootId), *kelo::vertexFromRootId(g, t->rootId));
        EXPECT_TRUE(data);
        static const kelo::ArcData none;
        return data ? *data : none;
    }
};

// A part used twice in a sub-assembly used twice in the product: dissolving
// the sub-assembly's joining gives the part four entries in the product, in
// the order of the part's entries first, and the product's assembly loses the
// sub-assembly level, down into the packaging that holds the product.
TEST_P(DeletionWithAssemblies, SubJoiningEntriesAreComposedAndItsLevelIsFlattened)
{
    const auto part = named("part");
    const auto sub = named("sub");
    const auto s0 = place(sub, *part, 10, 0);
    const auto s1 = place(sub, *part, 20, 0);
    const auto top = named("top");
    const auto t0 = place(top, *sub, 0, 100);
    const auto t1 = place(top, *sub, 0, 200);
    const auto box = named("box");
    const auto b0 = place(box, *top, 5, 0);

    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto p = finishedNode(WorkStepType::sheetBending, part);
    auto j1 = finishedNode(WorkStepType::joining, sub);
    auto j2 = finishedNode(WorkStepType::joining, top);
    auto k = finishedNode(WorkStepType::packaging, box);
    j2->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    k->articleAttributes = j2->articleAttributes;
    const auto pv = graph->addVertex(p);
    const auto j1v = graph->addVertex(j1);
    const auto j2v = graph->addVertex(j2);
    const auto kv = graph->addVertex(k);
    graph->addArc(pv, j1v, entries({ s0, s1 }));
    graph->addArc(j1v, j2v, entries({ t0, t1 }));
    graph->addArc(j2v, kv, entries({ b0 }));
    start(graph);

    run->handler->onDeleteGraphNodes({ j1->nodeId });
    run->wait(2);
    EXPECT_EQ(run->finishedValues.back(), true);
    const auto& g = installed();
    ASSERT_EQ(g.numVertices(), 3u);
    EXPECT_FALSE(kelo::vertexFromRootId(g, j1->rootId));
    EXPECT_TRUE(kelo::isConsistent(g));

    const auto& product = nodeOf(g, j2);
    EXPECT_EQ(product.processingState, State::FillFromSources);
    const auto& rebuilt = product.workStep.inputAssembly;
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->name, "top");
    std::vector<Origin> children;
    for (const auto& c : rebuilt->subAssemblies) {
        EXPECT_EQ(c->name, "part");
        children.push_back(originOf(c));
    }
    EXPECT_EQ(children, (std::vector<Origin> { { 10, 100 }, { 20, 100 }, { 10, 200 }, { 20, 200 } }));

    const auto& arc = arcOf(g, p, j2);
    std::vector<Origin> placed;
    for (const auto& e : arc.individualSources) {
        ASSERT_TRUE(e.assembly);
        EXPECT_TRUE(isChildOf(e.assembly, *rebuilt));
        placed.push_back(originOf(e.assembly));
    }
    EXPECT_EQ(placed, (std::vector<Origin> { { 10, 100 }, { 10, 200 }, { 20, 100 }, { 20, 200 } }));

    // The packaging holds the flattened product where it held the old one.
    const auto& packed = nodeOf(g, k).workStep.inputAssembly;
    ASSERT_TRUE(packed);
    ASSERT_EQ(packed->subAssemblies.size(), 1u);
    EXPECT_TRUE(nkgeo::d3::isIsomorphic(*packed->subAssemblies[0], *rebuilt));
    EXPECT_EQ(originOf(packed->subAssemblies[0]), (Origin { 5, 0 }));
    const auto& packArc = arcOf(g, j2, k);
    ASSERT_EQ(packArc.individualSources.size(), 1u);
    EXPECT_EQ(packArc.individualSources[0].assembly.get(), packed->subAssemblies[0].get());
}

// The sub-assembly holds its parts one level down: dissolving its joining
// replaces the sub-assembly's instances by their single child, and the part
// entries composed into the product name nodes inside those children. They
// point into the rebuilt product, not at nothing.
TEST_P(DeletionWithAssemblies, EntriesDeepInsideAFlattenedLevelKeepTheirPlace)
{
    const auto part = named("part");
    const auto sub = named("sub");
    const auto wrap = named("wrap");
    sub->addSubAssembly(wrap);
    const auto s0 = place(wrap, *part, 10, 0);
    const auto s1 = place(wrap, *part, 20, 0);
    const auto top = named("top");
    const auto t0 = place(top, *sub, 0, 100);
    const auto t1 = place(top, *sub, 0, 200);

    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto p = finishedNode(WorkStepType::sheetBending, part);
    auto j1 = finishedNode(WorkStepType::joining, sub);
    auto j2 = finishedNode(WorkStepType::joining, top);
    j2->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    const auto pv = graph->addVertex(p);
    const auto j1v = graph->addVertex(j1);
    const auto j2v = graph->addVertex(j2);
    graph->addArc(pv, j1v, entries({ s0, s1 }));
    graph->addArc(j1v, j2v, entries({ t0, t1 }));
    start(graph);

    run->handler->onDeleteGraphNodes({ j1->nodeId });
    run->wait(2);
    EXPECT_EQ(run->finishedValues.back(), true);
    const auto& g = installed();
    EXPECT_TRUE(kelo::isConsistent(g));
    const auto& rebuilt = nodeOf(g, j2).workStep.inputAssembly;
    ASSERT_TRUE(rebuilt);
    const auto all = rebuilt->recursiveSubAssemblies();
    const auto& arc = arcOf(g, p, j2);
    ASSERT_EQ(arc.individualSources.size(), 4u);
    std::vector<Origin> placed;
    for (const auto& e : arc.individualSources) {
        ASSERT_TRUE(e.assembly);
        EXPECT_EQ(e.assembly->name, "part");
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& a) { return a.get() == e.assembly.get(); }));
        placed.push_back(originOf(e.assembly));
    }
    // Each entry is the part copy inside its own instance of the sub-assembly.
    EXPECT_EQ(placed, (std::vector<Origin> { { 10, 0 }, { 10, 0 }, { 20, 0 }, { 20, 0 } }));
    EXPECT_NE(arc.individualSources[0].assembly->parent.lock(), arc.individualSources[1].assembly->parent.lock());
}

// The part also sits directly in the product: its arc keeps that entry first
// and gets the composed ones after it; the product's direct instance of the
// part stays as it is while the sub-assembly level goes.
TEST_P(DeletionWithAssemblies, SourceWithAnArcToTheTargetKeepsItsEntriesFirst)
{
    const auto part = named("part");
    const auto bolt = named("bolt");
    const auto sub = named("sub");
    const auto s0 = place(sub, *part, 10, 0);
    const auto s1 = place(sub, *part, 20, 0);
    const auto s2 = place(sub, *bolt, 30, 0);
    const auto top = named("top");
    const auto t0 = place(top, *sub, 0, 100);
    const auto t1 = place(top, *part, 50, 0);

    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto p = finishedNode(WorkStepType::sheetBending, part);
    auto r = finishedNode(WorkStepType::sheetBending, bolt);
    auto j1 = finishedNode(WorkStepType::joining, sub);
    auto j2 = finishedNode(WorkStepType::joining, top);
    j2->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    const auto pv = graph->addVertex(p);
    const auto rv = graph->addVertex(r);
    const auto j1v = graph->addVertex(j1);
    const auto j2v = graph->addVertex(j2);
    graph->addArc(pv, j1v, entries({ s0, s1 }));
    graph->addArc(rv, j1v, entries({ s2 }));
    graph->addArc(j1v, j2v, entries({ t0 }));
    graph->addArc(pv, j2v, entries({ t1 }));
    start(graph);

    run->handler->onDeleteGraphNodes({ j1->nodeId });
    run->wait(2);
    EXPECT_EQ(run->finishedValues.back(), true);
    const auto& g = installed();
    ASSERT_EQ(g.numVertices(), 3u);
    EXPECT_TRUE(kelo::isConsistent(g));
    const auto& rebuilt = nodeOf(g, j2).workStep.inputAssembly;
    ASSERT_TRUE(rebuilt);
    std::vector<std::pair<std::string, Origin>> children;
    for (const auto& c : rebuilt->subAssemblies) {
        children.emplace_back(c->name, originOf(c));
    }
    EXPECT_EQ(children,
        (std::vector<std::pair<std::string, Origin>> {
            { "part", { 10, 100 } }, { "part", { 20, 100 } }, { "bolt", { 30, 100 } }, { "part", { 50, 0 } } }));

    const auto origins = [&](const kelo::ArcData& arc) {
        std::vector<Origin> result;
        for (const auto& e : arc.individualSources) {
            EXPECT_TRUE(e.assembly && isChildOf(e.assembly, *rebuilt));
            if (e.assembly) {
                result.push_back(originOf(e.assembly));
            }
        }
        return result;
    };
    EXPECT_EQ(origins(arcOf(g, p, j2)), (std::vector<Origin> { { 50, 0 }, { 10, 100 }, { 20, 100 } }));
    EXPECT_EQ(origins(arcOf(g, r, j2)), (std::vector<Origin> { { 30, 100 } }));
}

// Deleting a part's component takes its instances out of the joining it fed.
// A joining left with one instance of its one remaining part has nothing to
// join and is dissolved, handing its import on; with two instances it stays.
TEST_P(DeletionWithAssemblies, ReducibleComponentLeavesTheJoiningItFed)
{
    for (const int remaining : { 1, 2 }) {
        SCOPED_TRACE(remaining);
        const auto p1 = named("p1");
        const auto p2 = named("p2");
        const auto j = named("j");
        const auto first = place(j, *p1, 0, 0);
        std::vector<std::shared_ptr<Assembly>> others;
        for (int i = 0; i < remaining; ++i) {
            others.push_back(place(j, *p2, 10. * (i + 1), 0));
        }
        auto graph = std::make_shared<kelo::DocumentGraph>();
        auto a = finishedNode(WorkStepType::sheetBending, p1);
        auto b = finishedNode(WorkStepType::sheetBending, p2);
        auto joining = finishedNode(WorkStepType::joining, j);
        joining->importAttributes = kelo::ImportGraphNodeAttributes { 3 };
        const auto av = graph->addVertex(a);
        const auto bv = graph->addVertex(b);
        const auto jv = graph->addVertex(joining);
        graph->addArc(av, jv, entries({ first }));
        kelo::ArcData fromB;
        for (const auto& o : others) {
            fromB.individualSources.push_back({ o });
        }
        graph->addArc(bv, jv, std::move(fromB));
        start(graph);

        run->handler->onDeleteReducibleComponent(a->nodeId);
        run->wait(2);
        EXPECT_EQ(run->finishedValues.back(), true);
        const auto& g = installed();
        EXPECT_FALSE(kelo::vertexFromRootId(g, a->rootId));
        if (remaining == 1) {
            ASSERT_EQ(g.numVertices(), 1u);
            const auto& part = nodeOf(g, b);
            ASSERT_TRUE(part.importAttributes);
            EXPECT_EQ(part.importAttributes->multiplicity, 3);
            EXPECT_EQ(part.processingState, State::Finished);
        } else {
            ASSERT_EQ(g.numVertices(), 2u);
            const auto& kept = nodeOf(g, joining);
            EXPECT_EQ(kept.processingState, State::FillFromSources);
            const auto& assembly = kept.workStep.inputAssembly;
            ASSERT_TRUE(assembly);
            ASSERT_EQ(assembly->subAssemblies.size(), 2u);
            for (const auto& c : assembly->subAssemblies) {
                EXPECT_EQ(c->name, "p2");
            }
            // The remaining entries point into the new assembly.
            const auto& arc = arcOf(g, b, joining);
            ASSERT_EQ(arc.individualSources.size(), 2u);
            for (const auto& e : arc.individualSources) {
                EXPECT_TRUE(e.assembly && isChildOf(e.assembly, *assembly));
            }
            EXPECT_TRUE(kelo::isConsistent(g));
        }
        run.reset();
    }
}

TEST_P(DeletionWithAssemblies, ReducibleComponentOfAnUnknownNodeIsRefused)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    graph->addVertex(finishedNode(WorkStepType::sheetBending));
    start(graph);
    run->handler->onDeleteReducibleComponent(kelo::GraphNodeId(4000000000u));
    EXPECT_EQ(run->finishedValues, (std::vector<bool> { true, false }));
    EXPECT_EQ(run->graphs.size(), 1u);
}

// The sub-assembly joining reaches fewer nodes than its parent and goes
// first, whatever the order of the request: its part then takes the parent's
// import over as a duplicate. The other order would leave a duplicate of the
// sub-assembly joining behind.
TEST_P(DeletionWithAssemblies, TwoJoiningsGoInTheOrderOfTheirReach)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    auto p = finishedNode(WorkStepType::sheetBending);
    auto inner = finishedNode(WorkStepType::joining);
    auto outer = finishedNode(WorkStepType::joining);
    auto other = finishedNode(WorkStepType::joining);
    outer->importAttributes = kelo::ImportGraphNodeAttributes { 3 };
    other->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    const auto pv = graph->addVertex(p);
    const auto iv = graph->addVertex(inner);
    const auto ov = graph->addVertex(outer);
    const auto xv = graph->addVertex(other);
    graph->addArc(pv, iv);
    graph->addArc(iv, ov);
    graph->addArc(iv, xv);
    start(graph);

    run->handler->onDeleteGraphNodes({ outer->nodeId, inner->nodeId });
    run->wait(2);
    EXPECT_EQ(run->finishedValues.back(), true);
    const auto& g = installed();
    EXPECT_EQ(g.numVertices(), 3u);
    std::vector<kelo::GraphNodeRootId> joinings;
    int importedDuplicates = 0;
    for (const auto v : g.vertices()) {
        const auto& n = *g[v];
        if (n.workStep.type == WorkStepType::joining) {
            joinings.push_back(n.rootId);
        }
        if (n.workStep.type == WorkStepType::sheetBending && n.rootId != p->rootId && n.importAttributes) {
            importedDuplicates += n.importAttributes->multiplicity == 3 ? 1 : 0;
        }
    }
    EXPECT_EQ(joinings, std::vector<kelo::GraphNodeRootId> { other->rootId });
    EXPECT_EQ(importedDuplicates, 1);
    // The part itself still feeds the other joining and is no import node.
    EXPECT_FALSE(nodeOf(g, p).importAttributes);
    EXPECT_TRUE(g.arc(*kelo::vertexFromRootId(g, p->rootId), *kelo::vertexFromRootId(g, other->rootId)));
}

INSTANTIATE_TEST_SUITE_P(Modes, DeletionWithAssemblies, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pool" : "SingleThread"; });

} // namespace
