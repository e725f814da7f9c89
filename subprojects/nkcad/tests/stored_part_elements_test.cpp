// Byte layout of the elements of a detected part, and of the bend graphs that
// hold parts, in a portable binary archive.
#include <kelo/testing/archivebytes.h>
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/sheet/part.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using nkgeo::d3::Brep;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::EdgeBlock;
using nkgeo::d3::graph::FaceGraph;
using nkgeo::d3::graph::NodeBlock;

constexpr std::uint32_t firstOccurrence = 0x80000000u;

using Bytes = kelo::testing::ArchiveBytes;

template <class... T> std::string write(const T&... values)
{
    return kelo::testing::portableBinary(values...);
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

#define EXPECT_BYTES(actual, expected) EXPECT_EQ(hex(actual), hex((expected).str()))

FaceGraph twoRegionGraph()
{
    FaceGraph graph;
    const auto a = graph.addVertex({ FaceUseDescriptor(7) });
    const auto b = graph.addVertex({ FaceUseDescriptor(9), FaceUseDescriptor(8) });
    // A block without edge uses on one side is stored as it is.
    graph.nkgeo::d3::graph::FaceGraphBase::addEdge(
        a, b, EdgeBlock { { FaceUseDescriptor(3) }, { EdgeUseDescriptor(11) }, {} });
    return graph;
}

// The record of twoRegionGraph(); class versions stand only before the first
// occurrence of their type in the archive.
Bytes& appendTwoRegionGraph(Bytes& bytes, bool graphTypesSeen, bool blockTypesSeen)
{
    if (!graphTypesSeen) {
        bytes.u32(0).u32(0); // class versions of the face graph and of its base graph
    }
    bytes.u32(2).u32(1); // vertex and edge counts
    if (!blockTypesSeen) {
        bytes.u32(0); // node block class version
    }
    bytes.u64(1).u32(7);
    bytes.u64(2).u32(9).u32(8);
    bytes.u32(0).u32(1); // end vertices of the edge
    if (!blockTypesSeen) {
        bytes.u32(0); // edge block class version
    }
    bytes.u64(1).u32(3).u64(1).u32(11).u64(0);
    bytes.u64(3).u32(7).u64(0).u32(8).u64(1).u32(9).u64(1); // faceUseToVertex, ordered by face use
    return bytes;
}

TEST(StoredPartElements, FaceGraphStoresItsBaseGraphAndFaceUseMap)
{
    Bytes expected;
    appendTwoRegionGraph(expected, false, false);
    EXPECT_BYTES(write(twoRegionGraph()), expected);
}

TEST(StoredPartElements, SharedBodyIsWrittenOnce)
{
    auto body = std::make_shared<const Brep>();
    const auto uses = [](std::initializer_list<std::uint32_t> values) {
        nkcad::CircularTube::FaceUses list;
        for (const auto v : values) {
            list.push_back(FaceUseDescriptor(v));
        }
        return list;
    };
    nkstd::vector<nkcad::Feature> features { nkcad::CircularTube(*body, uses({ 1, 2 }), {}, uses({ 0xFFFFFFFDu })),
        nkcad::CircularTube(*body, {}, uses({ 4 }), {}) };
    Bytes expected;
    expected.u64(2);
    expected.i32(5).u32(0); // alternative index, tube class version
    // The body on its first occurrence: its id, class version and stored form, as
    // an archive of the body alone has them after its endianness flag.
    expected.bytes(write(body).substr(1));
    expected.u64(2).i32(1).i32(2).u64(0).u64(1).i32(-3);
    expected.i32(5);
    expected.u32(1); // the same body again: its id only
    expected.u64(0).u64(1).i32(4).u64(0);
    EXPECT_BYTES(write(features), expected);
}

TEST(StoredPartElements, BeadingWritesTheProtrusionVersionOnce)
{
    nkcad::Beading beading;
    beading.upper.vertex = 4;
    beading.upper.upperSurfaceGraphFlag = 1;
    beading.lower.vertex = 5;
    nkstd::vector<nkcad::Feature> features { beading };

    Bytes expected;
    expected.u64(1).i32(2).u32(0); // index, beading class version
    expected.u32(0).u64(4); // protrusion class version, vertex
    expected.u32(0).u32(0).u32(0).u32(0).u64(0); // empty face graph: versions, counts, empty map
    expected.i32(1);
    expected.u64(5); // the lower protrusion: no class version any more
    expected.u32(0).u32(0).u64(0);
    expected.i32(0);
    EXPECT_BYTES(write(features), expected);
}

TEST(StoredPartElements, PocketAndCountersinkingLayouts)
{
    nkcad::Pocket pocket;
    pocket.protrusion.vertex = 1;
    pocket.rim = { nkgeo::d3::LoopUseDescriptor(6), nkgeo::d3::LoopUseDescriptor(2) };
    pocket.depth = 1.5;
    nkcad::Countersinking countersinking;
    countersinking.vertex = 2;
    countersinking.protrusionGraph_ = twoRegionGraph();
    countersinking.upperSurfaceGraphFlag = -1;
    nkstd::vector<nkcad::Feature> features { pocket, countersinking };

    Bytes expected;
    expected.u64(2).i32(3).u32(0); // pocket
    expected.u32(0).u64(1).u32(0).u32(0).u32(0).u32(0).u64(0).i32(0); // its protrusion with an empty graph
    expected.u64(2).u32(6).u32(2).f64(1.5);
    expected.i32(4).u32(0).u64(2); // countersinking: its own class version
    appendTwoRegionGraph(expected, true, false);
    expected.i32(-1);
    EXPECT_BYTES(write(features), expected);
}

TEST(StoredPartElements, SheetSharesSurfaceMapAndWritesExpiredOppositeAsEmpty)
{
    auto body = std::make_shared<const Brep>();
    auto upper = std::make_shared<nkcad::SheetSurfaceProperty>();
    upper->faceUses = { FaceUseDescriptor(1) };
    {
        auto gone = std::make_shared<const nkcad::SheetSurfaceProperty>();
        upper->opposite = gone;
    } // the opposite surface is released: its link has expired
    auto relations = std::make_shared<nkcad::SurfaceRelations>();
    (*relations)[FaceUseDescriptor(1)] = upper;

    // Moved in: a copy of a sheet would get a map of its own.
    nkcad::Sheet first(body);
    first.surfaceRelations = relations;
    first.thickness = 2.0;
    nkcad::Sheet second(body);
    second.surfaceRelations = relations;
    second.thickness = 3.0;
    nkstd::vector<nkcad::Feature> features;
    features.reserve(2);
    features.emplace_back(std::move(first));
    features.emplace_back(std::move(second));

    Bytes expected;
    expected.u64(2).i32(0).u32(0); // index, sheet class version
    expected.bytes(write(body).substr(1)); // body (ids 1 and 2: the body and its shared data)
    expected.u32(firstOccurrence | 3).u64(1); // surface map, one entry
    expected.u32(1); // face use
    expected.u32(firstOccurrence | 4); // its property (no class version)
    expected.u64(1).u32(1).u32(0); // face uses, expired opposite: empty pointer
    expected.f64(2.0);
    expected.u32(0).u32(0).u32(0).u32(0).u64(0); // upper surface graph, empty
    expected.u32(0).u32(0).u64(0); // lower surface graph
    expected.i32(0).u32(1).u32(3).f64(3.0); // second sheet: body and map by id only
    expected.u32(0).u32(0).u64(0).u32(0).u32(0).u64(0);
    EXPECT_BYTES(write(features), expected);
}

TEST(StoredPartElements, OppositeSurfacesReferEachOtherOnce)
{
    auto a = std::make_shared<nkcad::SheetSurfaceProperty>();
    auto b = std::make_shared<nkcad::SheetSurfaceProperty>();
    a->opposite = b;
    b->opposite = a;
    const std::shared_ptr<const nkcad::SheetSurfaceProperty> root = a;

    Bytes expected;
    expected.u32(firstOccurrence | 1).u64(0); // a, no face uses
    expected.u32(firstOccurrence | 2).u64(0); // b in a's link
    expected.u32(1); // a again in b's link
    EXPECT_BYTES(write(root), expected);
}

TEST(StoredPartElements, PartHoldsBodyAndElementsBehindASharedPointer)
{
    auto body = std::make_shared<const Brep>();
    auto part = std::make_shared<const nkcad::Part>(
        body, nkstd::vector<nkcad::Feature> { nkcad::CircularTube(*body, {}, {}, {}) });
    EXPECT_TRUE(part->isTube());
    EXPECT_FALSE(part->isSheet());
    EXPECT_EQ(part->featureCount(), 1u);

    Bytes expected;
    expected.u32(firstOccurrence | 1).u32(1); // part: id, class version
    // body: its bytes as the second object of an archive (after a shared number of 4 + 4 bytes)
    expected.bytes(write(std::make_shared<const std::int32_t>(0), body).substr(1 + 8));
    expected.u64(1).i32(5).u32(0).u32(2); // one tube, sharing the body
    expected.u64(0).u64(0).u64(0);
    EXPECT_BYTES(write(part), expected);

    std::weak_ptr<const Brep> gone;
    EXPECT_THROW(nkcad::Part(gone, {}), std::bad_weak_ptr);
}

// Two flanges with empty areas, the second with one projected feature, joined
// by one bend; no part, both vertex maps, a moved frame.
nkcad::bendgraph::BendGraph smallBendGraph()
{
    using namespace nkcad::bendgraph;
    BendGraph graph;
    graph.addVertex(VertexData(nkgeo::d2::Area(), {}));
    const nkgeo::d2::Segment edge(nkgeo::Point2d(0, 0), nkgeo::Point2d(1, 0));
    graph.addVertex(VertexData(nkgeo::d2::Area(), { nkcad::ProjectedFeature { 3, { edge } } }));
    Bend bend;
    bend.data = BendDataStandard(2.0, -0.5, nkgeo::d2::Area(), 0.25);
    bend.vertexBendData[0] = { 0, nkgeo::CoordinateSystem2d { nkgeo::Vector2d(10, 0), { 1, 0, 0, 1 } } };
    bend.vertexBendData[1] = { 1, nkgeo::CoordinateSystem2d { nkgeo::Vector2d(-4, 1), { 0, 1, -1, 0 } } };
    graph.addEdge(0, 1, std::move(bend));
    graph.graphData().coordinateSystem.origin = { 1, 2, 3 };
    graph.graphData().bendToSurfaceVertices
        = std::make_shared<std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>>(
            std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>> { { 0, { 4 } }, { 1, { 7, 8 } } });
    graph.graphData().surfaceToBendVertex = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>(
        std::map<nkgraph::Vertex, nkgraph::Vertex> { { 4, 0 }, { 7, 1 } });
    return graph;
}

// The record of smallBendGraph() after its class version, as the first bend
// graph of an archive whose shared pointers so far number `pointersBefore`.
Bytes& appendSmallBendGraph(Bytes& b, std::uint32_t pointersBefore)
{
    b.u32(2).u32(1); // vertex and edge counts
    // Flange 0: the vertex data's and the area's class versions, an empty
    // area text, no features.
    b.u32(0).u32(0).u64(0).u64(0);
    // Flange 1: one feature of one line (the feature's, the segment's and the
    // point's class versions first).
    b.u64(0).u64(1).u32(0).i32(3).u64(1).u32(1).u32(0);
    b.f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(-1).f64(1).i32(1);
    // The bend between positions 0 and 1: its class version, the variant
    // index, the standard data (class version, radius, angle, area,
    // deduction), then both sides (class version once; vertex, frame).
    b.u32(0).u32(1);
    b.u32(0).i32(0).u32(0).f64(2).f64(-0.5).u64(0).f64(0.25);
    b.u32(0).u64(0).u32(1).u32(0).f64(10).f64(0).u32(0).f64(1).f64(0).f64(0).f64(1);
    b.u64(1).f64(-4).f64(1).f64(0).f64(1).f64(-1).f64(0);
    // The graph data: class version 1, no part, the surface lists, the
    // surface map, the 3D frame.
    b.u32(1).u32(0);
    b.u32(firstOccurrence | (pointersBefore + 1)).u64(2).u64(0).u64(1).u64(4).u64(1).u64(2).u64(7).u64(8);
    b.u32(firstOccurrence | (pointersBefore + 2)).u64(2).u64(4).u64(0).u64(7).u64(1);
    b.u32(1).u32(0).f64(1).f64(2).f64(3).u32(0);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            b.f64(row == column ? 1 : 0);
        }
    }
    return b;
}

TEST(StoredBendGraphs, BendGraphBytesFollowTheFieldOrder)
{
    const auto graph = smallBendGraph();
    Bytes expected;
    expected.u32(0); // the graph's class version
    appendSmallBendGraph(expected, 0);
    EXPECT_BYTES(write(graph), expected);

    std::istringstream in(expected.str());
    cereal::PortableBinaryInputArchive archive(in);
    nkcad::bendgraph::BendGraph back;
    archive(back);
    EXPECT_TRUE(nkcad::bendgraph::isApprox(back, graph));
    EXPECT_EQ(*back.graphData().bendToSurfaceVertices, *graph.graphData().bendToSurfaceVertices);
    EXPECT_EQ(*back.graphData().surfaceToBendVertex, *graph.graphData().surfaceToBendVertex);
}

// A work step writes its bend graph just before its deduction bend graph,
// which then holds only the graph's reference: the deduction's class version
// 2, the reference, the shape flag.
TEST(StoredBendGraphs, DeductionBendGraphAfterItsGraphIsAReference)
{
    const auto deduction = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(smallBendGraph(), true);
    Bytes expected;
    expected.u32(firstOccurrence | 1).u32(0);
    appendSmallBendGraph(expected, 1);
    expected.u32(firstOccurrence | 4).u32(2).u32(1).u8(1);
    EXPECT_BYTES(write(deduction->bendGraph(), deduction), expected);

    std::istringstream in(expected.str());
    cereal::PortableBinaryInputArchive archive(in);
    std::shared_ptr<nkcad::bendgraph::BendGraph> graph;
    std::shared_ptr<nkcad::bendgraph::DeductionBendGraph> back;
    archive(graph, back);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bendGraph(), graph);
    EXPECT_TRUE(back->improveShape());
}

// The legacy graph has the same layout with bare areas as flanges; each area,
// of a flange or of a bend, is one record type whose class version stands
// before the first area of the archive only.
TEST(StoredBendGraphs, LegacyBendGraphBytesFollowTheFieldOrder)
{
    using namespace nkcad::bendgraph;
    LegacyBendGraph graph;
    graph.addVertex(nkgeo::d2::Area());
    graph.addVertex(nkgeo::d2::Area());
    Bend bend;
    bend.data = BendDataStandard(2.0, -0.5, nkgeo::d2::Area(), 0.25);
    bend.vertexBendData[0] = { 0, nkgeo::CoordinateSystem2d { nkgeo::Vector2d(10, 0), { 1, 0, 0, 1 } } };
    bend.vertexBendData[1] = { 1, nkgeo::CoordinateSystem2d { nkgeo::Vector2d(-4, 1), { 0, 1, -1, 0 } } };
    graph.addEdge(0, 1, std::move(bend));

    Bytes expected;
    expected.u32(0).u32(2).u32(1); // the graph's class version, vertex and edge counts
    expected.u32(0).u64(0).u64(0); // the area's class version, two empty area texts
    expected.u32(0).u32(1).u32(0).i32(0).u32(0).f64(2).f64(-0.5).u64(0).f64(0.25);
    expected.u32(0).u64(0).u32(1).u32(0).f64(10).f64(0).u32(0).f64(1).f64(0).f64(0).f64(1);
    expected.u64(1).f64(-4).f64(1).f64(0).f64(1).f64(-1).f64(0);
    // Graph data without part or maps, the identity frame.
    expected.u32(1).u32(0).u32(0).u32(0).u32(1).u32(0).f64(0).f64(0).f64(0).u32(0);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            expected.f64(row == column ? 1 : 0);
        }
    }
    EXPECT_BYTES(write(graph), expected);

    std::istringstream in(expected.str());
    cereal::PortableBinaryInputArchive archive(in);
    LegacyBendGraph back;
    archive(back);
    EXPECT_EQ(back.numVertices(), 2u);
    ASSERT_EQ(back.numEdges(), 1u);
    EXPECT_DOUBLE_EQ(standardData(back[*back.edge(0, 1)]).extraLength, 0.25);
}

} // namespace
