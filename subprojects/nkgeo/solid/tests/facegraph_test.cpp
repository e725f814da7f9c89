/*
 * Exercises FaceGraph, whose vertices hold face uses of a body and whose edges hold the boundary
 * edge uses between them, together with its maps from a face use to a vertex or an edge. Small
 * graphs with made-up descriptor numbers pin down reuse, extension, removal, copying and equality.
 * Graphs that adjacencyGraph builds from a box and from STEP models check edge counts, filtering
 * and renumbering on real topology. Throughout, face f has the uses 2f and 2f + 1, so fu(5)
 * belongs to face 2.
 */
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkcore/nkgraph/isconnected.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>
#include <nkgeo/d3/graph/surfacegraphconversion.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace nkgeo::d3;
using namespace nkgeo::d3::graph;

namespace {

using Faces = nkstd::vector<FaceUseDescriptor>;
using EdgeUses = nkstd::vector<EdgeUseDescriptor>;

FaceUseDescriptor fu(unsigned v)
{
    return FaceUseDescriptor(v);
}

std::shared_ptr<const Brep> box()
{
    auto builder = BodyBuilder::box(10, 20, 30, BuilderFrame {});
    return BodyBuilder::toBrep(builder);
}

// One vertex per face, one edge per pair of adjacent faces, extended by every
// further edge the two faces share.
FaceGraph adjacencyGraph(const std::shared_ptr<const Brep>& brep)
{
    FaceGraph graph(brep);
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        const auto [front, back] = Brep::faceUses(FaceDescriptor(f));
        // Faces are added in order to an empty graph, so vertex f stands for face f; the filter
        // tests below rely on that numbering.
        graph.addVertex({ front, back });
    }
    for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
        const auto front = Brep::faceUses(FaceDescriptor(f)).first;
        // The outer loop is fetched on its own because loopUses covers the holes only.
        auto uses = brep->edgeUses(brep->outerLoopUse(front));
        for (const auto loop : brep->loopUses(front)) {
            const auto inner = brep->edgeUses(loop);
            uses.insert(uses.end(), inner.begin(), inner.end());
        }
        for (const auto eu : uses) {
            const auto partner = brep->partnerEdgeUse(eu);
            const auto other = Brep::faceOf(brep->faceUseOf(partner));
            // A shared edge is met from both of its faces, and this keeps the visit from the lower
            // numbered one: between faces 1 and 4 it is taken at f = 1 and skipped at f = 4. An
            // edge with both uses on one face is skipped too, so no vertex is joined to itself.
            if (other.value() > f) {
                graph.addEdge(*graph.vertex(FaceDescriptor(f)), *graph.vertex(other), {}, eu, partner);
            }
        }
    }
    return graph;
}

} // namespace

TEST(FaceGraph, AddVertexReusesTheVertexOfAKnownFirstFaceUse)
{
    FaceGraph graph;
    // An empty list has no first face use to look up, so each call makes a new vertex and the map
    // stays empty.
    EXPECT_EQ(graph.addVertex({}), 0u);
    EXPECT_EQ(graph.addVertex({}), 1u);
    EXPECT_TRUE(graph.faceUseToVertex().empty());

    const auto v = graph.addVertex({ fu(5), fu(7) });
    // fu(5) is known, so v comes back and the new list is dropped: fu(9) reaches neither the block
    // nor the map.
    EXPECT_EQ(graph.addVertex({ fu(5), fu(9) }), v);
    EXPECT_EQ(graph[v].upwardFaces, (Faces { fu(5), fu(7) }));
    EXPECT_FALSE(graph.faceUseToVertex().contains(fu(9)));

    const auto first = graph.addVertex({ fu(13) });
    // The first use, 15, is new, so a second vertex is made although 13 is known. The map entry of
    // 13 moves to it, while the first vertex keeps its own list.
    const auto second = graph.addVertex({ fu(15), fu(13) });
    EXPECT_NE(second, first) << "only the first face use is looked up";
    EXPECT_EQ(graph.faceUseToVertex().at(fu(13)), second) << "the last vertex wins";
    EXPECT_EQ(graph[first].upwardFaces, (Faces { fu(13) }));

    EXPECT_EQ(graph.vertex(FaceDescriptor(2)), v) << "face 2 has the uses 4 and 5";
    EXPECT_EQ(graph.vertex(FaceDescriptor(7)), second) << "the back use 15 is found as well";
    EXPECT_FALSE(graph.vertex(FaceDescriptor(8)));
    // By face use: only the use itself is looked up, not the other side.
    EXPECT_EQ(graph.vertex(fu(5)), v);
    EXPECT_FALSE(graph.vertex(fu(4)));
    EXPECT_EQ(graph.vertex(fu(13)), second);
    EXPECT_FALSE(graph.vertex(fu(9)));
}

TEST(FaceGraph, EdgesAreExtendedSideBySideOnARealBody)
{
    const auto brep = box();
    ASSERT_EQ(brep->faceCount(), 6u);
    const FaceGraph graph = adjacencyGraph(brep);
    EXPECT_EQ(graph.numVertices(), 6u);
    EXPECT_EQ(graph.numEdges(), 12u) << "each box edge joins two faces once, though both faces offer it";
    EXPECT_TRUE(nkgraph::isConnected(graph));
    for (const nkgraph::Edge e : graph.edges()) {
        // Two adjacent faces of a box share exactly one edge, so each list holds a single use, and
        // that use must lie on the face of the vertex at its own end.
        const EdgeBlock& block = graph[e];
        ASSERT_EQ(block.boundaryEUsFrom.size(), 1u);
        ASSERT_EQ(block.boundaryEUsTo.size(), 1u);
        EXPECT_EQ(Brep::faceOf(graph[e.source()].upwardFaces.front()),
            Brep::faceOf(brep->faceUseOf(block.boundaryEUsFrom.front())));
        EXPECT_EQ(Brep::faceOf(graph[e.target()].upwardFaces.front()),
            Brep::faceOf(brep->faceUseOf(block.boundaryEUsTo.front())));
    }

    // A second pair offered with the vertices the other way round still puts
    // each edge use on the side of its own face.
    FaceGraph edited(brep);
    const auto f0 = Brep::faceUses(FaceDescriptor(0)).first;
    const auto a = edited.addVertex({ f0 });
    const auto eus = brep->edgeUses(brep->outerLoopUse(f0));
    const auto p0 = brep->partnerEdgeUse(eus[0]);
    const auto b = edited.addVertex({ brep->faceUseOf(p0) });
    const auto ab = edited.addEdge(a, b, { fu(9), fu(3), fu(3) }, eus[0], p0);
    EXPECT_EQ(edited[ab].upwardFaces, (Faces { fu(9), fu(3), fu(3) })) << "a new edge keeps its faces as given";
    const auto p1 = brep->partnerEdgeUse(eus[1]);
    const auto c = edited.addVertex({ brep->faceUseOf(p1) });
    // p1 lies on the neighbour across the second edge, a face that neither a nor b listed until
    // now.
    edited[b].upwardFaces.push_back(brep->faceUseOf(p1)); // b now stands for two faces
    // The returned handle runs from b to a as in the call, but the stored edge keeps a as its from
    // side: eus[1] joins eus[0], and p1 joins p0. The faces 9, 3, 3 and the new 4 become 3, 4, 9.
    const auto ba = edited.addEdge(b, a, { fu(4) }, p1, eus[1]);
    EXPECT_EQ(ba.source(), b);
    EXPECT_EQ(edited[ab].boundaryEUsFrom, (EdgeUses { eus[0], eus[1] }));
    EXPECT_EQ(edited[ab].boundaryEUsTo, (EdgeUses { p0, p1 }));
    EXPECT_EQ(edited[ab].upwardFaces, (Faces { fu(3), fu(4), fu(9) })) << "extended lists are sorted and unique";
    edited.addEdge(a, b, {}, eus[0], p0);
    EXPECT_EQ(edited[ab].boundaryEUsTo.size(), 2u) << "present edge uses are not repeated";
    EXPECT_EQ(edited.numEdges(), 1u);
    EXPECT_EQ(c, 2u);
}

TEST(FaceGraph, BlockFormAndItsPrecondition)
{
    FaceGraph graph;
    const auto a = graph.addVertex({ fu(0) });
    const auto b = graph.addVertex({ fu(2) });
    const EdgeUseDescriptor e1(1), e2(2), f1(7);
    // A new edge takes its block unchanged, even with a repeated e2 and three uses against one.
    const auto e = graph.addEdge(a, b, EdgeBlock { { fu(4) }, { e1, e2, e2 }, { f1 } });
    EXPECT_EQ(graph[e].boundaryEUsFrom, (EdgeUses { e1, e2, e2 }));
    EXPECT_EQ(graph[e].boundaryEUsTo, (EdgeUses { f1 }));

    // This copy is the reference for both refused calls below, which must leave the blocks and the
    // face use map as they were.
    const FaceGraph before = graph;
    // The edge exists already, so this would extend it, with one use on one side and none on the
    // other.
    EXPECT_THROW(graph.addEdge(b, a, EdgeBlock { { fu(6) }, { e1 }, {} }), std::invalid_argument);
    EXPECT_THROW(graph.addEdge(a, b, { fu(6) }, e1, f1), std::logic_error) << "no body to place the edge uses";
    EXPECT_TRUE(graph == before);
    EXPECT_EQ(graph[e], before[*before.edge(a, b)]);
    EXPECT_FALSE(graph.faceUseToEdge().contains(fu(6)));
}

TEST(FaceGraph, EdgeMapLastWriterWinsUntilRebuiltAndRemovalErases)
{
    FaceGraph graph;
    const auto a = graph.addVertex({ fu(0) });
    const auto b = graph.addVertex({ fu(2) });
    const auto c = graph.addVertex({ fu(4) });
    const auto first = graph.addEdge(a, b, { fu(8) }, EdgeUseDescriptor(1), EdgeUseDescriptor(2));
    const auto second = graph.addEdge(b, c, { fu(8) }, EdgeUseDescriptor(3), EdgeUseDescriptor(4));
    // Both edges list fu(8), but the map holds one edge for each face use, so adding the second
    // took over the entry. A rebuild gives it to the first edge instead, so the answer depends on
    // how the map was last filled.
    EXPECT_EQ(graph.faceUseToEdge().at(fu(8)).dataPosition(), second.dataPosition());
    graph.rebuildIndex();
    EXPECT_EQ(graph.faceUseToEdge().at(fu(8)).dataPosition(), first.dataPosition());

    FaceGraph copy = graph;
    // The edge is looked up in the copy itself, since first is a handle of graph. Afterwards fu(8)
    // is gone from the copy's map, although the edge from b to c still lists it.
    copy.removeEdge(*copy.edge(a, b));
    EXPECT_FALSE(copy.faceUseToEdge().contains(fu(8)));
    EXPECT_EQ(copy.numEdges(), 1u);
    // Since the rebuild the entry of fu(8) refers to the first edge, yet removing the second one
    // erases it as well. Only the map entry is lost; the edge from a to b stays.
    graph.removeEdge(second);
    EXPECT_FALSE(graph.faceUseToEdge().contains(fu(8)));
    EXPECT_TRUE(graph.edge(a, b));

    // Undoing the newest vertex leaves the rest as it was.
    const auto d = graph.addVertex({ fu(10) });
    const auto tried = graph.addEdge(c, d, { fu(12) }, EdgeUseDescriptor(5), EdgeUseDescriptor(6));
    graph.removeEdge(tried);
    graph.removeVertex(d);
    EXPECT_EQ(graph.numVertices(), 3u);
    EXPECT_FALSE(graph.faceUseToVertex().contains(fu(10)));
    EXPECT_EQ(graph.faceUseToVertex().at(fu(4)), c);

    // An older vertex: its edges go, and the maps follow the renumbering.
    graph.removeVertex(a);
    EXPECT_EQ(graph.numVertices(), 2u);
    EXPECT_EQ(graph.numEdges(), 0u);
    // With vertex 0 gone, b moves from 1 to 0 and c from 2 to 1, so the handles b and c taken
    // earlier no longer name their vertices.
    EXPECT_EQ(graph.faceUseToVertex().at(fu(4)), 1u);
    EXPECT_FALSE(graph.faceUseToVertex().contains(fu(0)));
}

TEST(FaceGraph, CopiesAndMovesKeepTheirOwnEdgeHandles)
{
    const auto brep = box();
    auto source = std::make_unique<FaceGraph>(adjacencyGraph(brep));
    const nkgraph::Edge some = *source->edges().begin();
    const EdgeBlock block = (*source)[some];
    // The edge uses offered are already present, so the call only adds fu(40) and the edge count
    // stays at 12. The box has the face uses 0 to 11, so fu(40) is a pure marker: one map entry to
    // follow through the copy and the move.
    source->addEdge(some.source(), some.target(), { fu(40) }, block.boundaryEUsFrom[0], block.boundaryEUsTo[0]);
    FaceGraph copy(*source);
    EXPECT_EQ(copy.brep(), brep);
    EXPECT_TRUE(copy == *source);
    FaceGraph moved(std::move(*source));
    EXPECT_EQ(source->numEdges(), 12u) << "the source keeps its graph";
    EXPECT_FALSE(source->brep());
    EXPECT_TRUE(source->faceUseToVertex().empty());
    // Destroying the source before the checks matters: a map entry in copy or moved that still
    // pointed into its edges would now dangle.
    source.reset();

    for (const FaceGraph* g : { &copy, &moved }) {
        const auto& handle = g->faceUseToEdge().at(fu(40));
        const auto own = g->edge(handle.source(), handle.target());
        ASSERT_TRUE(own);
        EXPECT_EQ(handle.dataPosition(), own->dataPosition());
        EXPECT_EQ((*g)[handle].upwardFaces, (Faces { fu(40) }));
    }
    FaceGraph assigned;
    assigned = copy;
    // The removal must not reach assigned, which has to own its edges and its map.
    copy.removeEdge(copy.faceUseToEdge().at(fu(40)));
    EXPECT_EQ(assigned.numEdges(), 12u);
    EXPECT_EQ(assigned[assigned.faceUseToEdge().at(fu(40))].upwardFaces, (Faces { fu(40) }));
}

TEST(FaceGraph, EqualityIsAOneToOneMatchingOfEdges)
{
    // These blocks differ in their from use only, so two edges are alike when that number and the
    // faces at their ends agree.
    const auto block = [](unsigned from) {
        return EdgeBlock { {}, { EdgeUseDescriptor(from) }, { EdgeUseDescriptor(2) } };
    };
    // C's two alike edges would both be matched by D's single one of that kind.
    FaceGraph c;
    const auto c0 = c.addVertex({ fu(0) });
    const auto c1 = c.addVertex({ fu(2) });
    // The base class call bypasses the lookup of the first face use. FaceGraph::addVertex would
    // return c1 here, and the two alike edges could not be built.
    const auto c2 = c.FaceGraphBase::addVertex(NodeBlock { { fu(2) } });
    const auto c3 = c.addVertex({ fu(6) });
    c.addEdge(c0, c1, block(1));
    c.addEdge(c0, c2, block(1));
    c.addEdge(c0, c3, block(5));
    FaceGraph d;
    const auto d0 = d.addVertex({ fu(0) });
    const auto d1 = d.addVertex({ fu(2) });
    const auto d2 = d.addVertex({ fu(6) });
    const auto d3 = d.addVertex({ fu(8) });
    d.addEdge(d0, d1, block(1));
    d.addEdge(d0, d2, block(5));
    d.addEdge(d0, d3, block(7));
    // Both graphs have four vertices and three edges, so the counts decide nothing. Seen from C,
    // every edge finds a partner in D; only D's edge with block 7 has none in C. Comparing in both
    // orders shows that the result does not depend on the side it starts from.
    EXPECT_FALSE(c == d);
    EXPECT_FALSE(d == c);
    EXPECT_TRUE(c == FaceGraph(c));

    // Swapped end vertices match; a vertex without edges counts only in
    // number; the maps take no part.
    FaceGraph e;
    const auto e0 = e.addVertex({ fu(2) });
    const auto e1 = e.addVertex({ fu(0) });
    e.addVertex({ fu(20) });
    e.addEdge(e1, e0, block(1));
    FaceGraph f;
    const auto f0 = f.addVertex({ fu(0) });
    const auto f1 = f.addVertex({ fu(2) });
    f.addVertex({ fu(22) });
    f.addEdge(f0, f1, block(1));
    EXPECT_TRUE(e == f);
    EXPECT_TRUE(f == e);
    FaceGraph crosswise;
    const auto x0 = crosswise.addVertex({ fu(0) });
    const auto x1 = crosswise.addVertex({ fu(2) });
    crosswise.addVertex({ fu(22) });
    // This is the edge of f told from its other end, with the vertices and the two boundary lists
    // both swapped.
    crosswise.addEdge(x1, x0, EdgeBlock { {}, { EdgeUseDescriptor(2) }, { EdgeUseDescriptor(1) } });
    EXPECT_FALSE(crosswise == f) << "boundary lists are compared by name, never crosswise";
    f.addVertex({});
    EXPECT_FALSE(e == f);
}

TEST(FaceGraph, FromAFilteredSurfaceGraph)
{
    std::shared_ptr<const Brep> brep = box();
    const FaceGraph surface = adjacencyGraph(brep);

    std::map<nkgraph::Vertex, nkgraph::Vertex> map;
    // With false the set names the vertices to leave out, so an empty set keeps all of them; true
    // with an empty set, as below, keeps none.
    const auto all = surface.filteredView({}, FaceGraphBase::VertexFilter(false, {}));
    const FaceGraph whole = faceGraphFromSurfaceGraph(brep, *all, map);
    EXPECT_EQ(whole.brep(), brep);
    EXPECT_TRUE(whole == surface);
    EXPECT_EQ(map.size(), 6u);

    map.clear();
    const auto none = surface.filteredView({}, FaceGraphBase::VertexFilter(true, {}));
    const FaceGraph empty = faceGraphFromSurfaceGraph(brep, *none, map);
    EXPECT_EQ(empty.numVertices(), 0u);
    EXPECT_TRUE(map.empty());

    // Leaving out face 0 leaves out its four edges; vertices 1..5 become 0..4.
    map.clear();
    const auto part = surface.filteredView({}, FaceGraphBase::VertexFilter(false, { 0 }));
    const FaceGraph trimmed = faceGraphFromSurfaceGraph(brep, *part, map);
    EXPECT_EQ(trimmed.numVertices(), 5u);
    EXPECT_EQ(trimmed.numEdges(), 12u - surface.outEdges(0).size());
    EXPECT_EQ(map.at(3), 2u);
    EXPECT_FALSE(map.contains(0));

    // Two surface vertices that start with the same face use become one.
    FaceGraph twins(brep);
    // The base class calls let two vertices start with fu(0); the conversion merges them, and
    // surface vertex 1 maps to the only vertex left, 0.
    twins.FaceGraphBase::addVertex(NodeBlock { { fu(0), fu(2) } });
    twins.FaceGraphBase::addVertex(NodeBlock { { fu(0) } });
    map.clear();
    const auto both = twins.filteredView({}, FaceGraphBase::VertexFilter(false, {}));
    EXPECT_EQ(faceGraphFromSurfaceGraph(brep, *both, map).numVertices(), 1u);
    EXPECT_EQ(map.at(1), 0u);

    // Nothing holds on to the new box, so the weak pointer has expired by the next line. The view
    // is still valid, which leaves the lost body as the cause of the throw.
    std::weak_ptr<const Brep> gone = box();
    EXPECT_THROW(faceGraphFromSurfaceGraph(gone, *all, map), std::bad_weak_ptr);
}

TEST(FaceGraph, AdjacencyOfFixtureModels)
{
    for (const char* name : { "generated/L90.step", "step/sm_hat_bracket_t2.step" }) {
        SCOPED_TRACE(name);
        const std::string text = fixtures::read(name);
        if (text.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(name);
        }
        const auto root = readStep(text);
        std::shared_ptr<const Brep> brep;
        for (const auto& node : root->recursiveSubAssemblies()) {
            if (node->preBrep()) {
                // The loop runs on after a find, so with several bodies the last one is used.
                brep = node->preBrep()->brep();
            }
        }
        ASSERT_TRUE(brep);
        const FaceGraph graph = adjacencyGraph(brep);
        // The expected edge count comes from adjacentFaceUses, a route that adjacencyGraph does
        // not take. Storing the smaller number first makes a pair count once, whichever face it is
        // seen from and however many edges the two share.
        std::set<std::pair<unsigned, unsigned>> adjacent;
        for (std::uint32_t f = 0; f < brep->faceCount(); ++f) {
            for (const auto u : brep->adjacentFaceUses(Brep::faceUses(FaceDescriptor(f)).first)) {
                const auto g = Brep::faceOf(u).value();
                if (g != f) {
                    adjacent.emplace(std::min(f, g), std::max(f, g));
                }
            }
        }
        EXPECT_EQ(graph.numVertices(), brep->faceCount());
        EXPECT_EQ(graph.numEdges(), adjacent.size());
        EXPECT_TRUE(nkgraph::isConnected(graph)) << "one solid";
        FaceGraph reversed(brep);
        // The test comes before the decrement, so f runs from faceCount - 1 down to 0 and the
        // unsigned counter never wraps inside the body. Face f becomes vertex faceCount - 1 - f.
        for (std::uint32_t f = brep->faceCount(); f-- > 0;) {
            const auto [front, back] = Brep::faceUses(FaceDescriptor(f));
            reversed.addVertex({ front, back });
        }
        for (const nkgraph::Edge e : graph.edges()) {
            const auto a = *reversed.vertex(Brep::faceOf(graph[e.source()].upwardFaces.front()));
            const auto b = *reversed.vertex(Brep::faceOf(graph[e.target()].upwardFaces.front()));
            // The vertices a and b stand for the same faces as the source and target of e, so the
            // block can be passed on without swapping its from and to lists.
            reversed.addEdge(a, b, graph[e]);
        }
        EXPECT_TRUE(reversed == graph) << "the numbering does not matter";
        EXPECT_TRUE(graph == reversed);
    }
}
