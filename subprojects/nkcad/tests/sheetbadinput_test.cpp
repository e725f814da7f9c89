// Strange graphs and records, as outside models can produce them: the queries
// answer "none" or false, or throw the CAD exception, and never recurse
// without bound.
#include "sheet/faceranking.h"
#include "support/sheetbodies.h"

#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendblockchecks.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkcore/nkgraph/includeorexcludefilter.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;

TEST(FaceRanking, CyclicComparisonsStayInsideTheList)
{
    // Areas 0, 8e-5 and 1.6e-4 with z 2, 1, 0 compare in a cycle; many such
    // triples must neither crash nor lose an entry.
    std::vector<nkcad::RankedFace> faces;
    // For the triple to cycle, z must decide between areas 8e-5 apart and the area between those
    // 1.6e-4 apart: the higher z puts face 0 before 1 and 1 before 2, while the larger area puts 2
    // before 0. Such a comparison is no strict weak ordering, which std::sort requires, so the
    // ranking has to cope with it.
    for (unsigned i = 0; i < 300; ++i) {
        faces.push_back({ FaceUseDescriptor(i), (i % 3) * 8e-5, 2.0 - (i % 3) });
    }
    nkcad::rankFaces(faces);
    ASSERT_EQ(faces.size(), 300u);
    std::vector<unsigned> seen;
    for (const auto& f : faces) {
        seen.push_back(f.faceUse.value());
    }
    // Sorting brings equal numbers together. With 300 entries and no number twice, no face has
    // been overwritten by a copy of another.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

    // Where the comparison is consistent the order is the specified one.
    std::vector<nkcad::RankedFace> plain = {
        { FaceUseDescriptor(0), 1.0, -1 },
        { FaceUseDescriptor(1), 5.0, 0 },
        { FaceUseDescriptor(2), 1.00005, 1 },
        { FaceUseDescriptor(3), 3.0, 0 },
    };
    // Faces 1 and 3 lead by area, 5 and 3. Faces 2 and 0 are only 5e-5 apart, and face 2 has both
    // the higher z and the larger area.
    nkcad::rankFaces(plain);
    std::vector<unsigned> order;
    for (const auto& f : plain) {
        order.push_back(f.faceUse.value());
    }
    EXPECT_EQ(order, (std::vector<unsigned> { 1, 3, 2, 0 }));
}

TEST(FilterIntersection, TableOfModes)
{
    using Filter = nkgraph::IncludeOrExcludeFilter<nkgraph::Vertex>;
    struct Case {
        Filter a;
        Filter b;
        Filter expected;
    };
    // The flag true keeps just the listed items, false keeps all but them; so (true, {}) admits
    // nothing and (false, {}) everything. An include list loses what the other filter excludes, {
    // 1, 2, 3 } without 2 giving { 1, 3 }, and two exclude lists are united, { 1 } and { 0, 4 }
    // giving { 0, 1, 4 }.
    const Case cases[] = {
        { Filter(true, {}), Filter(false, { 1 }), Filter(true, {}) },
        { Filter(false, {}), Filter(true, { 1, 3 }), Filter(true, { 1, 3 }) },
        { Filter(false, {}), Filter(false, {}), Filter(false, {}) },
        { Filter(true, { 1, 2, 3 }), Filter(false, { 2 }), Filter(true, { 1, 3 }) },
        { Filter(false, { 1 }), Filter(false, { 0, 4 }), Filter(false, { 0, 1, 4 }) },
    };
    for (const Case& c : cases) {
        // intersect changes the filter it is called on, so it works on a copy of the constant
        // case.
        Filter a = c.a;
        a.intersect(c.b);
        EXPECT_EQ(a, c.expected);
    }
    using EdgeFilter = nkgraph::IncludeOrExcludeFilter<nkgraph::Edge>;
    // Edges are equal whichever way round they are written, so (5, 2) and (2, 5) meet in one item.
    // Its source tells which of the two was kept.
    EdgeFilter edges(true, { nkgraph::Edge(5, 2) });
    edges.intersect(EdgeFilter(true, { nkgraph::Edge(2, 5) }));
    ASSERT_EQ(edges.items().size(), 1u);
    EXPECT_EQ(edges.items().front().source(), 5u) << "the item of this filter is kept";
}

// A U profile's sheet, and a copy whose graphs the tests bend out of shape.
nkcad::Sheet uSheet()
{
    const auto brep = sheetbodies::brepOf(sheetbodies::profile(2, 2.4, 40, { 40, 60, 40 }, { 90, 90 }));
    auto sheet = nkcad::detectSheet(*brep, true);
    // The ASSERT macros need a function returning void, so the helper throws instead, and the test
    // that called it fails.
    if (!sheet) {
        throw std::runtime_error("no U");
    }
    return std::move(*sheet);
}

TEST(SheetBadInput, TwoFacelessVerticesJoinedOnlyToEachOther)
{
    nkcad::Sheet sheet = uSheet();
    const auto& any = sheet.surfaceGraph[*sheet.surfaceGraph.edges().begin()];
    const auto a = sheet.surfaceGraph.addVertex({});
    const auto b = sheet.surfaceGraph.addVertex({});
    // The new edge carries a copy of a real bend's block, so what is strange here is the two ends
    // without faces, not the bend between them.
    sheet.surfaceGraph.addEdge(a, b, EdgeBlock(any));
    // The lower graph gets the same kind of pair, so the search finds no face to hold on to on
    // either side.
    const auto la = sheet.lowerSurfaceGraph.addVertex({});
    const auto lb = sheet.lowerSurfaceGraph.addVertex({});
    sheet.lowerSurfaceGraph.addEdge(
        la, lb, EdgeBlock(sheet.lowerSurfaceGraph[*sheet.lowerSurfaceGraph.edges().begin()]));
    // The vertex and edge searches would call each other without end.
    EXPECT_FALSE(nkcad::oppositeVertex(sheet, a));
    EXPECT_FALSE(nkcad::oppositeEdge(sheet, nkgraph::Edge(a, b)));
    EXPECT_FALSE(nkcad::counterpartVertex(sheet, b));
    EXPECT_FALSE(nkcad::isValidSheet(sheet));
}

TEST(SheetBadInput, AbsentValuesAreAbsent)
{
    nkcad::Sheet sheet = uSheet();
    // A vertex whose surface lost its partner.
    const auto first = sheet.surfaceGraph[0].upwardFaces.front();
    // Three states of one entry follow: a property with no opposite set, a null pointer, and no
    // entry at all. The first two mean "no opposite vertex"; the last breaks the rule that each
    // face of the graph has an entry, and throws.
    auto orphan = std::make_shared<nkcad::SheetSurfaceProperty>();
    orphan->faceUses = { first };
    (*sheet.surfaceRelations)[first] = orphan;
    EXPECT_FALSE(nkcad::oppositeVertex(sheet, 0));
    EXPECT_FALSE(nkcad::isValidSheet(sheet));
    (*sheet.surfaceRelations)[first] = nullptr;
    EXPECT_FALSE(nkcad::oppositeVertex(sheet, 0));
    EXPECT_NO_THROW(nkcad::classifySheetFaceUses(sheet));
    sheet.surfaceRelations->erase(first);
    EXPECT_THROW(nkcad::oppositeVertex(sheet, 0), std::out_of_range);

    // Vertices and edges the graphs do not have.
    const nkcad::Sheet plain = uSheet();
    EXPECT_FALSE(nkcad::oppositeVertex(plain, 99));
    EXPECT_FALSE(nkcad::oppositeEdge(plain, nkgraph::Edge(0, 99)));
    EXPECT_FALSE(nkcad::counterpartEdge(plain, nkgraph::Edge(42, 43)));
    EXPECT_FALSE(nkcad::isValidBend(nkgraph::Edge(0, 99), plain.surfaceGraph));
    // A frame has no "none" to answer with, so an unknown vertex is an exception here, unlike in
    // the queries above.
    EXPECT_THROW(nkcad::bendAxis(99, plain.surfaceGraph, std::nullopt), nkcad::Exception);
}

TEST(SheetBadInput, FramesOfFacelessVerticesNeedTheirBends)
{
    nkcad::Sheet sheet = uSheet();
    const auto lonely = sheet.surfaceGraph.addVertex({});
    EXPECT_THROW(nkcad::bendAxis(lonely, sheet.surfaceGraph, std::nullopt), nkcad::Exception);
    // A bend without border edge uses gives no frame, and is no valid bend.
    auto& base = static_cast<nkgeo::d3::graph::FaceGraphBase&>(sheet.surfaceGraph);
    // The empty block has neither bend faces nor borders on either side.
    const auto e = base.addEdge(0, lonely, EdgeBlock {}).first;
    // Vertex 0 has faces of its own, yet naming this bend makes the call depend on the bend's
    // missing borders.
    EXPECT_THROW(nkcad::bendAxis(0, sheet.surfaceGraph, e), nkcad::Exception);
    EXPECT_FALSE(nkcad::isValidBend(e, sheet.surfaceGraph));
    // The U's two real bends are parallel; the one bend without an axis is enough to leave the
    // sheet without a common direction.
    EXPECT_FALSE(nkcad::commonBendAxisDirection(sheet));
}

TEST(BendBlockChecks, BlocksBordersAndOppositeSurfaces)
{
    const nkcad::Sheet sheet = uSheet();
    const auto& graph = sheet.surfaceGraph;
    const auto& brep = *sheet.brep;
    ASSERT_GT(graph.numEdges(), 0u);
    const nkgraph::Edge bend = *graph.edges().begin();
    const EdgeBlock real = graph[bend];
    // The blocks below take front() of these lists, which is undefined on an empty one, so the
    // test stops here if one is empty.
    ASSERT_FALSE(real.upwardFaces.empty());
    ASSERT_FALSE(real.boundaryEUsFrom.empty());
    ASSERT_FALSE(real.boundaryEUsTo.empty());

    struct Case {
        const char* name;
        EdgeBlock block;
        bool passes;
    };
    // This block and oneLine have the same coinciding borders and differ only in their bend faces,
    // so the faces alone account for the different results.
    EdgeBlock sharp = real;
    sharp.upwardFaces.clear();
    sharp.boundaryEUsTo = sharp.boundaryEUsFrom;
    EdgeBlock oneLine = real;
    oneLine.boundaryEUsTo = oneLine.boundaryEUsFrom;
    const Case cases[] = {
        { "the detected bend", real, true },
        { "no bend faces, whatever the borders", sharp, true },
        { "bend faces between borders on one line", oneLine, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nkcad::checkBendBlock(brep, c.block), c.passes);
    }
    // A chain whose first face touches neither border.
    EdgeBlock detached = real;
    // The face that owns the first border edge use takes the place of the bend faces. A chain that
    // cannot be followed is an exception, not a plain false as for oneLine.
    detached.upwardFaces = { brep.faceUseOf(real.boundaryEUsFrom.front()) };
    try {
        nkcad::checkBendBlock(brep, detached);
        ADD_FAILURE() << "no exception";
    } catch (const nkcad::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid edge block encountered when checking bend");
    }

    // Borders: one straight line passes, an arc among them fails.
    const auto bordered = [&](const EdgeBlock& block) {
        // A fresh graph over the same brep, so the block's edge uses keep their meaning while the
        // sheet's own graph stays unchanged.
        nkcad::SurfaceGraph g(sheet.brep);
        const auto a = g.addVertex({});
        const auto b = g.addVertex({});
        return nkcad::hasStraightBorders(g, g.addEdge(a, b, block));
    };
    EXPECT_TRUE(nkcad::hasStraightBorders(graph, bend));
    EdgeBlock twice = real;
    // A repeated edge use adds no new line, so the border is still straight.
    twice.boundaryEUsFrom.push_back(twice.boundaryEUsFrom.front());
    EXPECT_TRUE(bordered(twice));
    std::optional<EdgeUseDescriptor> arcUse;
    // The outer loop of a bend face has circular edges besides its straight ones; the first of
    // them serves as the arc.
    for (const auto eu : brep.edgeUses(brep.outerLoopUse(real.upwardFaces.front()))) {
        if (nkgeo::d3::isCircular(brep, brep.edgeOf(eu))) {
            arcUse = eu;
            break;
        }
    }
    ASSERT_TRUE(arcUse) << "a bend face has its arcs";
    EdgeBlock withArc = real;
    withArc.boundaryEUsTo.push_back(*arcUse);
    EXPECT_FALSE(bordered(withArc));

    // The surface across the thickness, and the two ways of not having one.
    const auto& relations = *sheet.surfaceRelations;
    const auto& flange = graph[nkgraph::Vertex { 0 }];
    EXPECT_FALSE(nkcad::oppositeFaceUses(relations, flange).empty());
    nkcad::SurfaceRelations orphan;
    {
        // The partner is given no face uses, and the local pointers to it end with this block. The
        // flange's face is thus found in the map but leads to no opposite faces, which is reported
        // by an exception rather than an empty result.
        auto partner = std::make_shared<nkcad::SheetSurfaceProperty>();
        auto surface = std::make_shared<nkcad::SheetSurfaceProperty>();
        surface->faceUses = flange.upwardFaces;
        surface->opposite = partner;
        orphan[flange.upwardFaces.front()] = surface;
    }
    try {
        nkcad::oppositeFaceUses(orphan, flange);
        ADD_FAILURE() << "no exception";
    } catch (const nkcad::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid nodeBlockMapping");
    }
    try {
        // With an empty map the lookup of the flange's face fails first, so the type and text
        // differ from those for a missing partner.
        nkcad::oppositeFaceUses(nkcad::SurfaceRelations {}, flange);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to find key in unordered_map.");
    }
}

} // namespace
