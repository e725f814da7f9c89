// The graph steps of the feature search: surface components and their
// enclosures, component levels, the reduced surface graph, the straight-joint
// test and the growth of candidate graphs.
#include "support/sheetbodies.h"

#include <nkcad/features/componentenclosuregraph.h>
#include <nkcad/features/componentlevels.h>
#include <nkcad/features/featuregrowth.h>
#include <nkcad/features/protrusionsearch.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace {

using nkcad::ComponentEnclosureGraph;
using nkgeo::Point3d;
using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;
using nkgeo::d3::graph::FaceGraph;
namespace kit = nkgeo::kit;

constexpr std::uint64_t allOnes = std::numeric_limits<std::uint64_t>::max();

// A 40 x 30 x 2 plate with two round holes: its top and bottom faces have
// one outer and two inner loops each.
struct HolePlate {
    std::shared_ptr<const Brep> brep;
    FaceUseDescriptor top;
    FaceUseDescriptor bottom;
    std::vector<FaceUseDescriptor> walls; // the two holes
    std::vector<FaceUseDescriptor> sides; // the four rim faces

    HolePlate()
    {
        kit::Body body = kit::makeBox(Point3d(0, 0, 0), 40, 30, 2);
        for (const double x : { 10.0, 30.0 }) {
            EXPECT_TRUE(kit::solidBooleanOperation(
                body, kit::makeCylinder(Point3d(x, 15, -1), 2, 4), kit::BooleanType::subtract));
        }
        brep = sheetbodies::brepOf(std::move(body));
        for (const auto raw : brep->shellFaceUses(brep->regionShells(0).front())) {
            const FaceUseDescriptor fu(raw);
            if (!nkgeo::d3::isPlanar(*brep, Brep::faceOf(fu))) {
                walls.push_back(fu);
                continue;
            }
            const auto n = nkgeo::d3::faceNormal(*brep, fu, 0.5, 0.5);
            if (n.z() > 0.5) {
                top = fu;
            } else if (n.z() < -0.5) {
                bottom = fu;
            } else {
                sides.push_back(fu);
            }
        }
        EXPECT_EQ(walls.size(), 2u);
        EXPECT_EQ(sides.size(), 4u);
    }

    EdgeUseDescriptor outerUse(FaceUseDescriptor fu, std::size_t k = 0) const
    {
        return brep->edgeUses(brep->outerLoopUse(fu)).at(k);
    }
    EdgeUseDescriptor innerUse(FaceUseDescriptor fu, std::size_t hole) const
    {
        return brep->edgeUses(brep->loopUses(fu).at(hole)).front();
    }
    EdgeBlock block(EdgeUseDescriptor from, EdgeUseDescriptor to) const { return EdgeBlock { {}, { from }, { to } }; }
};

std::vector<std::vector<nkgraph::Vertex>> membersOf(const ComponentEnclosureGraph& g)
{
    std::vector<std::vector<nkgraph::Vertex>> result;
    for (const auto v : g.vertices()) {
        result.emplace_back(g[v].members->begin(), g[v].members->end());
    }
    return result;
}

std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>> arcsOf(const ComponentEnclosureGraph& g)
{
    std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>> result;
    for (const auto a : g.edges()) {
        result.emplace_back(a.source(), a.target());
    }
    return result;
}

TEST(ComponentEnclosures, ComponentsAndArcs)
{
    const HolePlate p;
    const auto& brep = *p.brep;
    EXPECT_FALSE(nkcad::isOnInnerLoop(p.outerUse(p.top), brep));
    EXPECT_TRUE(nkcad::isOnInnerLoop(p.innerUse(p.top, 0), brep));

    EXPECT_EQ(nkcad::calculateComponentEnclosures(FaceGraph(p.brep), brep).numVertices(), 0u);

    // Without edges: one component per vertex, no arcs.
    FaceGraph g(p.brep);
    const auto top = g.addVertex({ p.top });
    const auto wall = g.addVertex({ p.walls[0] });
    const auto side = g.addVertex({ p.sides[0] });
    auto e = nkcad::calculateComponentEnclosures(g, brep);
    EXPECT_EQ(membersOf(e), (std::vector<std::vector<nkgraph::Vertex>> { { 0 }, { 1 }, { 2 } }));
    EXPECT_TRUE(arcsOf(e).empty());
    for (const auto v : e.vertices()) {
        EXPECT_EQ(e[v].level, allOnes);
    }

    // The top and the side joined along outer loops; the hole wall hangs in an
    // inner loop of the top (twice, one arc).
    g.addEdge(top, side, p.block(p.outerUse(p.top), p.outerUse(p.sides[0])));
    g.addEdge(wall, top, p.block(p.outerUse(p.walls[0]), p.innerUse(p.top, 0)));
    const auto wall2 = g.addVertex({ p.walls[1] });
    g.addEdge(top, wall2, p.block(p.innerUse(p.top, 1), p.outerUse(p.walls[1])));
    // Inner on both sides: neither joins nor encloses.
    const auto bottom = g.addVertex({ p.bottom });
    g.addEdge(top, bottom, p.block(p.innerUse(p.top, 0), p.innerUse(p.bottom, 0)));
    e = nkcad::calculateComponentEnclosures(g, brep);
    EXPECT_EQ(membersOf(e), (std::vector<std::vector<nkgraph::Vertex>> { { 0, 2 }, { 1 }, { 3 }, { 4 } }));
    EXPECT_EQ(arcsOf(e), (std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>> { { 0, 1 }, { 0, 2 } }));
}

TEST(ComponentEnclosures, CyclesAreCondensed)
{
    const HolePlate p;
    const auto& brep = *p.brep;
    // The top and the bottom each hang in a cut-out of the other, and the
    // second wall hangs in the bottom.
    FaceGraph g(p.brep);
    const auto wall = g.addVertex({ p.walls[1] });
    const auto top = g.addVertex({ p.top });
    const auto bottom = g.addVertex({ p.bottom });
    g.addEdge(top, bottom, p.block(p.innerUse(p.top, 0), p.outerUse(p.bottom)));
    const auto side = g.addVertex({ p.sides[0] });
    g.addEdge(bottom, side, p.block(p.innerUse(p.bottom, 0), p.outerUse(p.sides[0])));
    g.addEdge(side, top, p.block(p.outerUse(p.sides[0], 1), p.outerUse(p.top)));
    g.addEdge(bottom, wall, p.block(p.innerUse(p.bottom, 1), p.outerUse(p.walls[1])));
    const auto e = nkcad::calculateComponentEnclosures(g, brep);
    EXPECT_TRUE(e.isAcyclic());
    // Components in completion order of the strong-component search: the wall
    // first, then the merged top, bottom and side.
    EXPECT_EQ(membersOf(e), (std::vector<std::vector<nkgraph::Vertex>> { { 0 }, { 1, 2, 3 } }));
    EXPECT_EQ(arcsOf(e), (std::vector<std::pair<nkgraph::Vertex, nkgraph::Vertex>> { { 1, 0 } }));

    // A one-sided border inside one component is a self-loop, dropped again.
    FaceGraph h(p.brep);
    const auto t = h.addVertex({ p.top });
    const auto s = h.addVertex({ p.sides[0] });
    const auto s2 = h.addVertex({ p.sides[1] });
    h.addEdge(t, s2, p.block(p.outerUse(p.top, 1), p.outerUse(p.sides[1])));
    h.addEdge(s2, s, p.block(p.outerUse(p.sides[1], 1), p.outerUse(p.sides[0])));
    h.addEdge(t, s, p.block(p.innerUse(p.top, 0), p.outerUse(p.sides[0], 1)));
    const auto one = nkcad::calculateComponentEnclosures(h, brep);
    EXPECT_EQ(membersOf(one), (std::vector<std::vector<nkgraph::Vertex>> { { 0, 1, 2 } }));
    EXPECT_TRUE(arcsOf(one).empty());
}

ComponentEnclosureGraph chainGraph(std::size_t n, const std::vector<std::pair<int, int>>& arcs)
{
    ComponentEnclosureGraph g;
    for (std::size_t k = 0; k < n; ++k) {
        g.addVertex({ allOnes, std::make_shared<nkstd::vector<nkgraph::Vertex>>(1, k) });
    }
    for (const auto& [a, b] : arcs) {
        g.addArc(a, b);
    }
    return g;
}

TEST(ComponentLevels, OutermostIsOneAndEnclosedOneMore)
{
    struct Case {
        std::size_t n;
        std::vector<std::pair<int, int>> arcs;
        std::vector<std::uint64_t> levels;
    };
    const Case cases[] = {
        { 3, {}, { 1, 1, 1 } },
        { 3, { { 0, 1 }, { 1, 2 } }, { 1, 2, 3 } },
        // Enclosed by a level-1 and a level-2 component; comes out of the
        // queue before its second encloser has its level and waits.
        { 3, { { 0, 2 }, { 0, 1 }, { 1, 2 } }, { 1, 2, 3 } },
        { 4, { { 3, 0 }, { 0, 1 }, { 3, 2 }, { 2, 1 } }, { 2, 3, 2, 1 } },
    };
    for (const auto& c : cases) {
        auto g = chainGraph(c.n, c.arcs);
        std::deque<nkgraph::Vertex> queue;
        for (const auto v : g.vertices()) {
            if (g.inArcs(v).empty()) {
                queue.push_back(v);
            }
        }
        nkstd::vector<std::uint64_t> componentOf(c.n, 0);
        nkcad::assignComponentLevels(g, queue, componentOf);
        std::vector<std::uint64_t> levels;
        for (const auto v : g.vertices()) {
            levels.push_back(g[v].level);
            EXPECT_EQ(componentOf[v], v);
        }
        EXPECT_EQ(levels, c.levels);
    }
}

TEST(ComponentLevels, ManyDiamondsStayCheap)
{
    // 60 layers of two components each, every one enclosing both of the next
    // layer: handling every path again would never end.
    const std::size_t layers = 60;
    std::vector<std::pair<int, int>> arcs;
    for (std::size_t k = 0; k + 1 < layers; ++k) {
        for (int a = 0; a < 2; ++a) {
            for (int b = 0; b < 2; ++b) {
                arcs.emplace_back(static_cast<int>(2 * k) + a, static_cast<int>(2 * k + 2) + b);
            }
        }
    }
    auto g = chainGraph(2 * layers, arcs);
    nkstd::vector<std::uint64_t> componentOf(2 * layers, 0);
    nkcad::assignComponentLevels(g, { 0, 1 }, componentOf);
    EXPECT_EQ(g[2 * layers - 1].level, layers);
}

FaceGraph numberedGraph()
{
    // Vertices hold the face uses 10, 11, ...; edges 0-1, 1-2, 2-0, 2-3.
    FaceGraph g;
    for (unsigned k = 0; k < 4; ++k) {
        g.addVertex({ FaceUseDescriptor(10 + k) });
    }
    const auto join = [&](unsigned a, unsigned b) {
        g.addEdge(
            a, b, EdgeBlock { { FaceUseDescriptor(50 + a + b) }, { EdgeUseDescriptor(a) }, { EdgeUseDescriptor(b) } });
    };
    join(0, 1);
    join(1, 2);
    join(2, 0);
    join(2, 3);
    return g;
}

TEST(ReducedSurfaceGraph, SurvivorsRenumberedEdgesFromTheLaterEnd)
{
    const FaceGraph g = numberedGraph();

    auto same = nkcad::removeSurfaceVertices(g, {});
    EXPECT_TRUE(same.graph == g);
    EXPECT_EQ(same.newIndex, (nkstd::vector<std::uint64_t> { 0, 1, 2, 3 }));
    for (const auto e : same.graph.edges()) {
        EXPECT_GT(e.source(), e.target());
        // The lists as they were, whichever way the edge now runs.
        EXPECT_EQ(same.graph[e], g[*g.edge(e.source(), e.target())]);
    }
    EXPECT_EQ(same.graph.faceUseToEdge().size(), 4u);

    const auto last = nkcad::removeSurfaceVertices(g, { 3 });
    EXPECT_EQ(last.newIndex, (nkstd::vector<std::uint64_t> { 0, 1, 2, allOnes }));
    EXPECT_EQ(last.graph.numEdges(), 3u);

    const auto middle = nkcad::removeSurfaceVertices(g, { 1 });
    EXPECT_EQ(middle.newIndex, (nkstd::vector<std::uint64_t> { 0, allOnes, 1, 2 }));
    ASSERT_EQ(middle.graph.numVertices(), 3u);
    EXPECT_EQ(middle.graph[2].upwardFaces.front(), FaceUseDescriptor(13));
    EXPECT_EQ(middle.graph.numEdges(), 2u);
    EXPECT_TRUE(middle.graph.edge(1, 0).has_value());
    EXPECT_TRUE(middle.graph.edge(2, 1).has_value());
    EXPECT_EQ(middle.graph.faceUseToVertex().at(FaceUseDescriptor(13)), 2u);
}

TEST(ReducedSurfaceGraph, EdgeWithoutBorderIsKept)
{
    FaceGraph g;
    g.addVertex({ FaceUseDescriptor(1) });
    g.addVertex({});
    static_cast<nkgeo::d3::graph::FaceGraphBase&>(g).addEdge(0, 1, EdgeBlock { { FaceUseDescriptor(7) }, {}, {} });
    const auto r = nkcad::removeSurfaceVertices(g, {});
    EXPECT_EQ(r.graph.numVertices(), 2u);
    EXPECT_EQ(r.graph.numEdges(), 1u);
    EXPECT_EQ(r.graph.faceUseToEdge().count(FaceUseDescriptor(7)), 1u);
}

TEST(StraightJoint, BorderChains)
{
    const HolePlate p;
    FaceGraph f(p.brep);
    const auto a = f.addVertex({ p.top });
    const auto b = f.addVertex({ p.sides[0] });
    const auto c = f.addVertex({ p.walls[0] });
    const auto d = f.addVertex({ p.sides[1] });
    // The top meets a side along one straight edge.
    const auto straight = p.outerUse(p.top, 0);
    const auto e1 = f.addEdge(a, b, {}, straight, p.brep->partnerEdgeUse(straight));
    EXPECT_TRUE(nkcad::isStraightJoint(f, e1));
    // Along a circle.
    const auto round = p.innerUse(p.top, 0);
    const auto e2 = f.addEdge(a, c, {}, round, p.brep->partnerEdgeUse(round));
    EXPECT_FALSE(nkcad::isStraightJoint(f, e2));
    // A chain turning a corner of the rectangle.
    const auto e3 = f.addEdge(a, d, {}, p.outerUse(p.top, 1), p.brep->partnerEdgeUse(p.outerUse(p.top, 1)));
    f[e3].boundaryEUsFrom.push_back(p.outerUse(p.top, 2));
    EXPECT_FALSE(nkcad::isStraightJoint(f, e3));
    // No border at all.
    f[e3].boundaryEUsFrom.clear();
    EXPECT_FALSE(nkcad::isStraightJoint(f, e3));
}

TEST(FeatureGrowth, BreadthFirstAndStopsAtTheSheet)
{
    const HolePlate p;
    // The search graph of one side: the top alone. The classified faces are
    // the top, the bottom and the rim; the holes are left to the growth.
    FaceGraph g(p.brep);
    g.addVertex({ p.top });
    auto relations = std::make_shared<nkcad::SurfaceRelations>();
    auto upper = std::make_shared<nkcad::SheetSurfaceProperty>();
    upper->faceUses = { p.top };
    auto lower = std::make_shared<nkcad::SheetSurfaceProperty>();
    lower->faceUses = { p.bottom };
    upper->opposite = lower;
    lower->opposite = upper;
    (*relations)[p.top] = upper;
    (*relations)[p.bottom] = lower;
    nkstd::vector<FaceUseDescriptor> classified { p.top, p.bottom };
    classified.insert(classified.end(), p.sides.begin(), p.sides.end());
    std::sort(classified.begin(), classified.end());
    const nkcad::FeatureGrowthContext context { *p.brep, relations, g, classified };

    FaceGraph f(p.brep);
    f.addVertex({ p.top });
    const auto uses = p.brep->edgeUses(p.brep->loopUses(p.top).front());
    std::deque<EdgeUseDescriptor> work(uses.begin(), uses.end());
    nkcad::growFeatureGraph(context, f, work, 0);
    EXPECT_TRUE(work.empty());
    // The wall of the first hole only: the bottom lies across the material.
    ASSERT_EQ(f.numVertices(), 2u);
    EXPECT_EQ(f[1].upwardFaces, nkstd::vector<FaceUseDescriptor> { p.walls[0] });
    ASSERT_TRUE(f.edge(0, 1).has_value());
    // The wall's seam joins it to itself.
    EXPECT_TRUE(f.edge(1, 1).has_value());

    // With the wall classified, nothing is added.
    classified.push_back(p.walls[0]);
    std::sort(classified.begin(), classified.end());
    FaceGraph single(p.brep);
    single.addVertex({ p.top });
    work.assign(uses.begin(), uses.end());
    nkcad::growFeatureGraph(context, single, work, 0);
    EXPECT_EQ(single.numVertices(), 1u);

    // An anchor without relation entry is an error and leaves the graph alone.
    relations->clear();
    work.assign(uses.begin(), uses.end());
    EXPECT_THROW(nkcad::growFeatureGraph(context, single, work, 0), std::out_of_range);
    EXPECT_EQ(single.numVertices(), 1u);
}

} // namespace
