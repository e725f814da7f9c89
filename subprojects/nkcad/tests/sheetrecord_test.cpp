// The sheet record: copies, moves, stored form and the tree test of its graphs.
#include "support/sheetbodies.h"

#include <nkcad/sheet/part.h>
#include <nkcore/nkgraph/istree.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace {

using nkcad::Sheet;
using nkcad::SheetSurfaceProperty;
using nkcad::SurfaceRelations;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;
using nkgeo::d3::graph::FaceGraph;

// Vertex v carries the single face use 2v, so no two vertices share one, and each edge takes the
// next two edge uses, one per side. Three vertices with two edges get face uses 0, 2, 4 and edge
// uses 0/1 and 2/3. The pairs in `edges` are vertex positions and must lie below `vertices`.
FaceGraph graphWithEdges(std::size_t vertices, const std::vector<std::pair<int, int>>& edges)
{
    FaceGraph graph;
    for (std::size_t v = 0; v < vertices; ++v) {
        graph.addVertex({ FaceUseDescriptor(static_cast<unsigned>(2 * v)) });
    }
    unsigned eu = 0;
    for (const auto& [a, b] : edges) {
        graph.nkgeo::d3::graph::FaceGraphBase::addEdge(
            a, b, EdgeBlock { {}, { EdgeUseDescriptor(eu) }, { EdgeUseDescriptor(eu + 1) } });
        eu += 2;
    }
    return graph;
}

// An empty graph counts as a tree. The walk starts at a root, and only what it reaches decides the
// answer: the triangle 2-3-4 goes unnoticed beside the pair 0-1, whereas the triangle 1-2-3 hangs
// on vertex 0 and is found.
TEST(IsTree, CasesOfSmallGraphs)
{
    struct Case {
        const char* name;
        std::size_t vertices;
        std::vector<std::pair<int, int>> edges;
        bool tree;
    };
    const Case cases[] = {
        { "empty", 0, {}, true },
        { "one vertex", 1, {}, true },
        { "chain", 3, { { 0, 1 }, { 1, 2 } }, true },
        { "ring of four", 4, { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 } }, false },
        { "triangle off the root", 4, { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 1 } }, false },
        { "cycle outside the root's component", 5, { { 0, 1 }, { 2, 3 }, { 3, 4 }, { 4, 2 } }, true },
        { "star", 4, { { 0, 1 }, { 0, 2 }, { 0, 3 } }, true },
    };
    for (const Case& c : cases) {
        // The row's name goes into the failure message, as the line number is the same for each
        // row.
        EXPECT_EQ(nkgraph::isTree(graphWithEdges(c.vertices, c.edges)), c.tree) << c.name;
    }
}

// One graph gives both answers: from vertex 1 the walk sees only the edge 0-1, from vertex 3 it
// meets the ring 2-3-4.
TEST(IsTree, TheRootChoosesTheComponent)
{
    const FaceGraph split = graphWithEdges(5, { { 0, 1 }, { 2, 3 }, { 3, 4 }, { 4, 2 } });
    EXPECT_TRUE(nkgraph::isTree(split, nkgraph::Vertex(1)));
    EXPECT_FALSE(nkgraph::isTree(split, nkgraph::Vertex(3)));
}

// A walk that recursed once per vertex would nest 200000 calls deep here. The edge added
// afterwards joins the last vertex to the first, so the same long graph becomes a ring and the
// answer must flip.
TEST(IsTree, DeepChainDoesNotExhaustTheStack)
{
    const std::size_t n = 200000;
    std::vector<std::pair<int, int>> edges;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        edges.emplace_back(static_cast<int>(i), static_cast<int>(i + 1));
    }
    FaceGraph chain = graphWithEdges(n, edges);
    EXPECT_TRUE(nkgraph::isTree(chain));
    chain.nkgeo::d3::graph::FaceGraphBase::addEdge(
        n - 1, 0, EdgeBlock { {}, { EdgeUseDescriptor(1) }, { EdgeUseDescriptor(3) } });
    EXPECT_FALSE(nkgraph::isTree(chain));
}

// A 10 x 5 x 2 plate with one surface on each side, the fixture for the record tests below. Face
// use 5 is mapped to null on purpose, so that the tests also cover an entry without a surface.
Sheet plateSheet()
{
    Sheet sheet(sheetbodies::brepOf(sheetbodies::plate(10, 5, 2)));
    sheet.thickness = 2;
    auto top = std::make_shared<SheetSurfaceProperty>();
    auto bottom = std::make_shared<SheetSurfaceProperty>();
    top->faceUses = { FaceUseDescriptor(1) };
    bottom->faceUses = { FaceUseDescriptor(3) };
    // The opposite links are weak, so the two surfaces do not keep each other alive; after the
    // return the map entries own them.
    top->opposite = bottom;
    bottom->opposite = top;
    sheet.surfaceRelations = std::make_shared<SurfaceRelations>();
    (*sheet.surfaceRelations)[FaceUseDescriptor(1)] = top;
    (*sheet.surfaceRelations)[FaceUseDescriptor(3)] = bottom;
    (*sheet.surfaceRelations)[FaceUseDescriptor(5)] = nullptr;
    sheet.surfaceGraph = FaceGraph(sheet.brep);
    sheet.surfaceGraph.addVertex({ FaceUseDescriptor(1) });
    sheet.lowerSurfaceGraph = FaceGraph(sheet.brep);
    sheet.lowerSurfaceGraph.addVertex({ FaceUseDescriptor(3) });
    return sheet;
}

// Replacing an entry in the copy's map must not show in the source, though both maps point at the
// same surface objects. Neither sheet has been asked for distances before the copy, so the sharing
// has to hold for a cache filled later too.
TEST(SheetRecord, CopyOwnsItsMapButSharesSurfacesAndDistances)
{
    const Sheet source = plateSheet();
    Sheet copy = source;
    ASSERT_NE(copy.surfaceRelations, source.surfaceRelations);
    EXPECT_EQ(copy.surfaceRelations->at(FaceUseDescriptor(1)), source.surfaceRelations->at(FaceUseDescriptor(1)));
    (*copy.surfaceRelations)[FaceUseDescriptor(1)] = nullptr;
    EXPECT_NE(source.surfaceRelations->at(FaceUseDescriptor(1)), nullptr);
    EXPECT_EQ(copy.distances(), source.distances()) << "one cache for every copy";
    EXPECT_EQ(copy.surfaceGraph.numVertices(), 1u);

    // A default sheet has no map at all, so copying must pass the null on instead of dereferencing
    // it.
    Sheet empty;
    const Sheet emptyCopy = empty;
    EXPECT_EQ(emptyCopy.surfaceRelations, nullptr);
    EXPECT_EQ(emptyCopy.distances(), nullptr) << "no body, no cache";

    Sheet assigned;
    assigned = source;
    assigned = assigned;
    EXPECT_EQ(assigned.thickness, 2);
}

// The moved-from sheet is read deliberately: its null map, null body and missing cache are part of
// what the record promises.
TEST(SheetRecord, MovedFromSheetHoldsNothing)
{
    Sheet source = plateSheet();
    const Sheet target = std::move(source);
    EXPECT_EQ(source.surfaceRelations, nullptr);
    EXPECT_EQ(source.brep, nullptr);
    EXPECT_EQ(target.surfaceGraph.numVertices(), 1u);
    EXPECT_EQ(source.distances(), nullptr);
}

// The output archive is closed by its scope before reading starts, because cereal guarantees
// complete output only once the archive is destroyed.
TEST(SheetRecord, LoadedSheetMeasuresDistancesAgainAndKnowsItsBody)
{
    const Sheet source = plateSheet();
    std::stringstream bytes;
    {
        cereal::PortableBinaryOutputArchive out(bytes);
        out(source);
    }
    Sheet loaded;
    {
        cereal::PortableBinaryInputArchive in(bytes);
        in(loaded);
    }
    ASSERT_TRUE(loaded.brep);
    EXPECT_EQ(loaded.thickness, 2);
    EXPECT_EQ(loaded.surfaceRelations->size(), 3u);
    EXPECT_EQ(loaded.surfaceRelations->at(FaceUseDescriptor(5)), nullptr);
    const auto top = loaded.surfaceRelations->at(FaceUseDescriptor(1));
    // The weak link must lead to the very object held in the map, not to a second copy made while
    // loading.
    EXPECT_EQ(top->opposite.lock(), loaded.surfaceRelations->at(FaceUseDescriptor(3)));
    EXPECT_EQ(loaded.surfaceGraph.brep(), loaded.brep);
    EXPECT_EQ(loaded.lowerSurfaceGraph.brep(), loaded.brep);
    const auto cache = loaded.distances();
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->tolerance, 2);
    // The box's faces 4 and 5 are the two ends along z of makeBox; some pair
    // of opposite faces lies 2 apart.
    bool found = false;
    for (unsigned a = 0; a < loaded.brep->faceCount() && !found; ++a) {
        for (unsigned b = 0; b < loaded.brep->faceCount() && !found; ++b) {
            found = a != b && std::abs(cache->distance(FaceDescriptor(a), FaceDescriptor(b)) - 2) < 1e-6;
        }
    }
    EXPECT_TRUE(found);
}

// Nothing calls distances() before the threads start, so the first measurement itself is
// contended, through the sheet by even threads and through its copy by odd ones. Each thread
// writes only its own slot of the presized vector, which therefore needs no lock.
TEST(SheetRecord, DistancesAreMadeOnceForConcurrentReaders)
{
    const Sheet sheet = plateSheet();
    const Sheet copy = sheet;
    std::vector<std::shared_ptr<nkgeo::d3::FaceDistanceMatrix>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] { seen[i] = (i % 2 ? copy : sheet).distances(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto& s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
}

TEST(SheetRecord, PartQueriesAndAcyclicSurfaceGraph)
{
    Sheet sheet = plateSheet();
    EXPECT_TRUE(sheet.hasAcyclicSurfaceGraph());
    // Taken before the move below, which leaves the sheet's own body pointer null.
    const auto brep = sheet.brep;
    nkstd::vector<nkcad::Feature> features;
    features.emplace_back(std::move(sheet));
    const nkcad::Part part(brep, std::move(features));
    EXPECT_TRUE(part.isSheet());
    EXPECT_FALSE(part.isTube());
    EXPECT_THROW(static_cast<void>(part.tube()), std::bad_variant_access);
    EXPECT_FALSE(nkcad::Part().isSheet());
}

} // namespace
