// Bend graphs: the zone-width conventions, the stored form with its old
// versions and damaged input, the flat layout and its derived geometry, and
// the derivation that applies the bend deductions.
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/bendlength.h>
#include <nkcad/bendgraph/deductionbendgraphstored.h>
#include <nkcad/bendgraph/derivebendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/legacyconversion.h>
#include <nkcad/nkcadexception.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/segmentedit.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using namespace nkcad::bendgraph;
using nkgeo::Box2d;
using nkgeo::Point2d;
using nkgeo::d2::createArea;
constexpr double pi = std::numbers::pi;

// Corners are given as lower left then upper right, in the frame of the flange or bend zone that
// the area will belong to. Nothing here places the area in a common layout; the bend frames do
// that later.
nkgeo::d2::Area box(double x0, double y0, double x1, double y1)
{
    return createArea(Box2d { { x0, y0 }, { x1, y1 } });
}

// Flange 0 [0,10]x[0,5], flange 1 [0,8]x[0,5] in its own frame, joined by a
// bend of -pi/2 with outer radius 2 (developed width pi) on flange 0's right
// edge and flange 1's left edge.
BendGraph twoFlanges(double extraLength = 0.0)
{
    BendGraph graph;
    graph.addVertex(VertexData(box(0, 0, 10, 5), {}));
    // The hole is one arc whose start and end coincide, so it is a full circle of radius 1 around
    // (4, 2), running counterclockwise. Both the centre and the turning direction matter: later
    // tests follow the centre to its place in the flat pattern and watch the direction change
    // under mirroring.
    nkcad::ProjectedFeature hole { 3,
        { nkgeo::d2::Segment(
            Point2d { 5, 2 }, Point2d { 5, 2 }, Point2d { 4, 2 }, nkgeo::d2::Segment::Type::arcCcw) } };
    graph.addVertex(VertexData(box(0, 0, 8, 5), { hole }));
    Bend bend;
    bend.data = BendDataStandard(2.0, -pi / 2, box(0, 0, pi, 5), extraLength);
    // Each side frame gives the zone's origin in that flange's own coordinates. The zone starts at
    // x = 10 on flange 0 and at x = -pi on flange 1, so flange 1 lands at 10 - (-pi) = 10 + pi
    // when both are laid out in flange 0's frame.
    bend.vertexBendData[0] = { 0, makeFrame2d(10, 0, 1, 0, 0, 1) };
    bend.vertexBendData[1] = { 1, makeFrame2d(-pi, 0, 1, 0, 0, 1) };
    graph.addEdge(0, 1, std::move(bend));
    // The origin differs from the default and has three distinct coordinates, so a stored form
    // that drops or swaps one of them shows up in the round trip.
    graph.graphData().coordinateSystem.origin = { 1, 2, 3 };
    // Surface vertices 4 and 7 are unlike the flange numbers 0 and 1 they map to, so exchanging
    // keys and values cannot go unnoticed. The map below holds the same relation in the other
    // direction, and the two have to be changed together.
    graph.graphData().surfaceToBendVertex = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>(
        std::map<nkgraph::Vertex, nkgraph::Vertex> { { 4, 0 }, { 7, 1 } });
    graph.graphData().bendToSurfaceVertices
        = std::make_shared<std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>>(
            std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>> { { 0, { 4 } }, { 1, { 7 } } });
    return graph;
}

// Writes one value into a fresh archive, so class versions and shared pointer ids start anew with
// each call. Sizes of two results can therefore be compared.
template <class T> std::string saved(const T& value)
{
    std::ostringstream os;
    {
        // The archive lives in its own block because cereal promises complete output only once the
        // archive is destroyed; the string is taken after that.
        cereal::PortableBinaryOutputArchive archive(os);
        archive(value);
    }
    return os.str();
}

// Reads the bytes as a T, whatever type wrote them. The tests use this to save a hand-made record
// type and load it as the real graph type. T needs a default constructor, and exceptions from a
// refused record pass through to the caller.
template <class T> T loaded(const std::string& bytes)
{
    std::istringstream is(bytes);
    cereal::PortableBinaryInputArchive archive(is);
    T value;
    archive(value);
    return value;
}

// The sign of the angle picks the radius that is unrolled. At -0.5 it is the stored radius 3,
// giving 3 * 0.5 = 1.5; at +0.5 the thickness comes off first, giving (3 - 1) * 0.5 = 1.0. The
// flat width adds the extra length of 0.2 to either result.
TEST(BendGraph, ZoneWidthsFollowTheUnfoldedSide)
{
    const double thickness = 1.0;
    const BendDataStandard outside(3.0, -0.5, {}, 0.2);
    EXPECT_DOUBLE_EQ(unfoldedRadius(outside, thickness), 3.0);
    EXPECT_DOUBLE_EQ(developedWidth(outside, thickness), 1.5);
    EXPECT_DOUBLE_EQ(flatWidth(outside, thickness), 1.7);
    const BendDataStandard inside(3.0, 0.5, {}, 0.2);
    EXPECT_DOUBLE_EQ(unfoldedRadius(inside, thickness), 2.0);
    EXPECT_DOUBLE_EQ(developedWidth(inside, thickness), 1.0);
    EXPECT_DOUBLE_EQ(flatWidth(inside, thickness), 1.2);

    // Seen from the far side the zone frame is flipped at the flat width.
    Bend bend;
    bend.data = outside;
    bend.vertexBendData[0] = { 0, makeFrame2d(10, 0, 1, 0, 0, 1) };
    // Side 1 sees the zone origin at -1.7, one flat width before its own edge. Stepping 1.7 along
    // the zone and turning round gives origin 0 and an x axis of -1. Using the developed width of
    // 1.5 instead would leave the origin at -0.2.
    bend.vertexBendData[1] = { 1, makeFrame2d(-1.7, 0, 1, 0, 0, 1) };
    const Frame2d far = bendFrameFrom(bend, 1, thickness);
    EXPECT_NEAR(far.origin[0], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(far.rotationMatrix.entries[0], -1.0);
    // Vertex 2 is on neither side of the bend, so there is no frame to return and the call throws.
    EXPECT_THROW(bendFrameFrom(bend, 2, thickness), nkcad::Exception);
    const Frame2d identity = compose(bend.vertexBendData[0].bendFrame, inverse(bend.vertexBendData[0].bendFrame));
    EXPECT_NEAR(identity.origin[0], 0.0, 1e-12);
}

TEST(BendGraph, EdgeLookupIsTheSameFromBothEnds)
{
    const BendGraph graph = twoFlanges();
    const auto forward = graph.edge(0, 1);
    const auto backward = graph.edge(1, 0);
    ASSERT_TRUE(forward && backward);
    // Addresses are compared, not contents: both directions must reach the same stored bend. Its
    // two sides keep their order, so a caller coming from vertex 1 has to look at the vertex
    // numbers in the side data instead of assuming that side 0 is its own.
    EXPECT_EQ(&graph[*forward], &graph[*backward]);
    const BendGraph copy = graph;
    // Copying a graph shares the map object, as the equal pointers show. A change made through the
    // pointer would reach every copy; to give one graph other contents, assign it a new map.
    EXPECT_EQ(copy.graphData().surfaceToBendVertex, graph.graphData().surfaceToBendVertex);
    EXPECT_TRUE(isApprox(copy, graph));
}

TEST(BendGraphStored, RoundTripKeepsEveryMember)
{
    const BendGraph graph = twoFlanges(0.25);
    const auto back = loaded<BendGraph>(saved(graph));
    EXPECT_TRUE(isApprox(back, graph));
    EXPECT_EQ(back.numEdges(), 1u);
    const Bend& bend = back[*back.edge(0, 1)];
    // The extra length needs its own check, because isApprox accepts graphs that differ in nothing
    // else.
    EXPECT_DOUBLE_EQ(standardData(bend).extraLength, 0.25);
    EXPECT_EQ(bend.vertexBendData[1].vertex, 1u);
    ASSERT_EQ(back[1].projectedFeatures.size(), 1u);
    EXPECT_EQ(back[1].projectedFeatures[0].elementIndex, 3);
    EXPECT_EQ(back.graphData().coordinateSystem.origin[2], 3.0);
    EXPECT_EQ(back.graphData().surfaceToBendVertex->at(7), 1u);
    EXPECT_EQ(back.graphData().bendToSurfaceVertices->at(1), nkstd::vector<nkgraph::Vertex> { 7 });

    // One flange alone: V = 1, E = 0, one vertex record and the graph data.
    BendGraph single;
    single.addVertex(VertexData(box(0, 0, 1, 1), {}));
    EXPECT_EQ(loaded<BendGraph>(saved(single)).numVertices(), 1u);
}

TEST(BendGraphStored, SharedGraphsAreWrittenOnceAndVersionsOnce)
{
    auto graph = std::make_shared<BendGraph>(twoFlanges());
    const std::string once = saved(graph);
    std::ostringstream os;
    {
        cereal::PortableBinaryOutputArchive archive(os);
        // Cereal tracks shared pointers within one archive: the first occurrence writes an id and
        // the contents, a repeat writes just the 32-bit id. Loading has to restore that sharing,
        // so both pointers read below must be equal and not merely hold equal graphs.
        archive(graph, graph);
    }
    // The second record is only its id.
    EXPECT_EQ(os.str().size(), once.size() + sizeof(std::uint32_t));

    std::istringstream is(os.str());
    cereal::PortableBinaryInputArchive archive(is);
    std::shared_ptr<BendGraph> a;
    std::shared_ptr<BendGraph> b;
    archive(a, b);
    EXPECT_EQ(a, b);

    // A second graph adds no class versions: it costs what its contents cost.
    BendGraph other = twoFlanges();
    std::ostringstream two;
    {
        cereal::PortableBinaryOutputArchive twoArchive(two);
        twoArchive(other, other);
    }
    const std::size_t first = saved(other).size();
    EXPECT_LT(two.str().size() - first, first);
}

// Old or damaged records, written field by field.
struct OldGraphData {
    // Writes the three pointers, all null, in the order the graph reader takes them for version 0,
    // with no coordinate system after them. The unnamed version parameter is what makes cereal put
    // a class version in front of the record.
    template <class Archive> void save(Archive& archive, std::uint32_t) const
    {
        std::shared_ptr<const nkcad::Part> part;
        std::shared_ptr<std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>> lists;
        std::shared_ptr<std::map<nkgraph::Vertex, nkgraph::Vertex>> map;
        archive(part, lists, map);
    }
};

// Imitates the stored layout of a graph: both counts, the vertex records, each edge as source,
// target and bend, then the graph data. Being written without any checks, it can hold indices that
// a real graph would not accept. The damaged cases fill the fields by position, so their order
// matters.
struct RawGraph {
    std::uint32_t vertices = 1;
    std::uint32_t edges = 0;
    std::uint32_t source = 0;
    std::uint32_t target = 0;
    template <class Archive> void save(Archive& archive, std::uint32_t) const
    {
        archive(vertices, edges);
        for (std::uint32_t i = 0; i < vertices; ++i) {
            archive(VertexData(box(0, 0, 1, 1), {}));
        }
        for (std::uint32_t i = 0; i < edges; ++i) {
            Bend bend;
            // The bend names the same ends as its edge record, even when these are out of range.
            // The index is then the one thing wrong, and the case does not get mixed up with a
            // bend whose sides disagree with its edge.
            bend.vertexBendData[0].vertex = source;
            bend.vertexBendData[1].vertex = target;
            archive(source, target, bend);
        }
        archive(OldGraphData {});
    }
};

// Stands for the older stored form of a deduction graph. The version field decides only whether
// improveShape is written; the version number in the stream comes from the type's registration.
// The two must agree, or the reader expects a flag that is not there.
struct LegacyRecord {
    std::uint32_t version = 0;
    std::shared_ptr<LegacyBendGraph> graph;
    bool improveShape = true;
    template <class Archive> void save(Archive& archive, std::uint32_t) const
    {
        archive(graph);
        if (version == 1) {
            archive(improveShape);
        }
    }
};
// A separate type is needed because cereal attaches the class version to the type, not to the
// object. Users must still set the version field to 1 to get the matching contents.
struct LegacyRecord1 : LegacyRecord { };

} // namespace

// The macro specializes a cereal template, so it has to stand at global scope, which is why the
// unnamed namespace is closed and reopened around it. It must also come before the first test that
// saves one of these types.
CEREAL_CLASS_VERSION(OldGraphData, 0)
CEREAL_CLASS_VERSION(RawGraph, 0)
CEREAL_CLASS_VERSION(LegacyRecord, 0)
CEREAL_CLASS_VERSION(LegacyRecord1, 1)

namespace {

TEST(BendGraphStored, OldGraphDataLoadsWithIdentityFrame)
{
    const auto graph = loaded<BendGraph>(saved(RawGraph {}));
    EXPECT_EQ(graph.numVertices(), 1u);
    EXPECT_EQ(graph.graphData().coordinateSystem, nkgeo::CoordinateSystem3d {});
}

TEST(BendGraphStored, DamagedRecordsAreRefused)
{
    struct Case {
        const char* name;
        RawGraph raw;
    };
    // Both cases have two vertices and one edge, so the valid indices are 0 and 1. Index 2 tests
    // the exact limit, where a check written with the wrong comparison would let it through; index
    // 9 lies well past it.
    const Case cases[] = {
        { "source equal to V", { 2, 1, 2, 0 } },
        { "target beyond V", { 2, 1, 0, 9 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loaded<BendGraph>(saved(c.raw));
            ADD_FAILURE() << "loaded";
        } catch (const NKCerealException& e) {
            EXPECT_EQ(std::string(e.what()), "deserializing incorrect graph");
        }
    }
    // A bend whose sides do not name the ends of its edge.
    BendGraph graph = twoFlanges();
    graph[*graph.edge(0, 1)].vertexBendData[1].vertex = 0;
    EXPECT_THROW(loaded<BendGraph>(saved(graph)), NKCerealException);
    // A surface mapped to a flange that is not there.
    BendGraph mapped = twoFlanges();
    mapped.graphData().surfaceToBendVertex = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>(
        std::map<nkgraph::Vertex, nkgraph::Vertex> { { 4, 5 } });
    EXPECT_THROW(loaded<BendGraph>(saved(mapped)), NKCerealException);
    // A huge vertex count ends at the stream's end, not in an allocation.
    RawGraph huge;
    const std::string bytes = saved(huge);
    std::string damaged = bytes;
    damaged[4] = '\xff';
    damaged[5] = '\xff';
    damaged[6] = '\xff';
    EXPECT_ANY_THROW(loaded<BendGraph>(damaged));
    // Cut short anywhere.
    const std::string full = saved(twoFlanges());
    // The cuts begin at length 0, so an empty stream must throw as well, and the step of 7 makes
    // them fall at varying places within the fields.
    for (std::size_t cut = 0; cut < full.size(); cut += 7) {
        EXPECT_ANY_THROW(loaded<BendGraph>(full.substr(0, cut)));
    }
}

TEST(DeductionBendGraphStored, CurrentAndLegacyVersions)
{
    auto deduction = std::make_shared<DeductionBendGraph>(twoFlanges(0.5), true);
    const auto back = loaded<std::shared_ptr<DeductionBendGraph>>(saved(deduction));
    EXPECT_TRUE(back->improveShape());
    EXPECT_TRUE(isApprox(*back->bendGraph(), *deduction->bendGraph()));
    EXPECT_TRUE(isApprox(*back->deductedBendGraph(), *deduction->deductedBendGraph()));

    auto legacy = std::make_shared<LegacyBendGraph>();
    // Vertices of the legacy graph are bare areas without projected features, so the converted
    // flanges are expected to have an empty feature list.
    legacy->addVertex(box(0, 0, 10, 5));
    legacy->addVertex(box(0, 0, 8, 5));
    {
        const BendGraph source = twoFlanges();
        legacy->addEdge(0, 1, source[*source.edge(0, 1)]);
    }
    LegacyRecord v0;
    v0.graph = legacy;
    const auto old = loaded<DeductionBendGraph>(saved(v0));
    // Version 0 has no flag in the stream and loads as false. The version 1 record below carries
    // true, which shows that the flag is really read and not filled in by default.
    EXPECT_FALSE(old.improveShape());
    EXPECT_EQ(old.bendGraph()->numEdges(), 1u);
    EXPECT_TRUE(old.bendGraph()->operator[](1).projectedFeatures.empty());
    LegacyRecord1 v1;
    v1.version = 1;
    v1.graph = legacy;
    EXPECT_TRUE(loaded<DeductionBendGraph>(saved(v1)).improveShape());

    // The graph pointer stays null. It can be stored without trouble, but there is nothing to
    // convert, so loading must refuse it with this message.
    LegacyRecord empty;
    try {
        loaded<DeductionBendGraph>(saved(empty));
        ADD_FAILURE() << "loaded";
    } catch (const NKCerealException& e) {
        EXPECT_EQ(std::string(e.what()), "DeductionBendGraph::serialize(): LegacyBendGraph invalid");
    }
}

TEST(FlatLayout, TwoFlangesLieEitherSideOfTheZone)
{
    const BendGraph graph = twoFlanges();
    const FlatLayout layout = flatLayout(graph);
    ASSERT_EQ(layout.flangeFrames.size(), 2u);
    EXPECT_NEAR(layout.flangeFrames.at(1).origin[0], 10 + pi, 1e-12);
    ASSERT_EQ(layout.bendFrames.size(), 1u);
    const auto flat = flatArea(graph, layout);
    ASSERT_TRUE(flat);
    // The flanges give 5 * 10 and 5 * 8 and the zone between them 5 * pi. The sum comes out only
    // if the three regions meet edge to edge, without gap or overlap.
    EXPECT_NEAR(flat->area(), 5 * (18 + pi), 1e-6);
    const Box2d bounds = flat->tightBoundingBox();
    EXPECT_NEAR(bounds.upper[0] - bounds.lower[0], 18 + pi, 1e-6);
    EXPECT_TRUE(flangeOverlapArea(graph).isEmptyOperand());

    const auto one = flatBendGraph(graph);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->numVertices(), 1u);
    EXPECT_EQ(one->numEdges(), 0u);
    // Flattening merges both flanges into vertex 0, and the result carries no surface map.
    EXPECT_FALSE(one->graphData().surfaceToBendVertex);
    ASSERT_EQ((*one)[0].projectedFeatures.size(), 1u);
    // Projected features move with their flange: the hole centre at x = 4 in flange 1 is shifted
    // by 10 + pi to 14 + pi.
    EXPECT_NEAR((*one)[0].projectedFeatures[0].outline[0].center[0], 14 + pi, 1e-12);

    BendGraph empty;
    EXPECT_THROW(flatLayout(empty), nkcad::Exception);
}

TEST(FlatLayout, ALongChainOfFlangesNeedsNoDeepStack)
{
    // Flanges in a row, each joined to the next by a bend whose sides step by
    // one unit: a chain as long as a damaged or hostile project file may hold
    // is laid out without one stack level per flange.
    constexpr nkgraph::Vertex flanges = 400000;
    // Empty areas suffice because the layout is determined by the side frames alone. Each bend
    // moves the next flange from side origin 0 to side origin 1, so flange v belongs at x = v.
    BendGraph graph;
    for (nkgraph::Vertex v = 0; v < flanges; ++v) {
        graph.addVertex(VertexData(nkgeo::d2::Area(), {}));
    }
    for (nkgraph::Vertex v = 0; v + 1 < flanges; ++v) {
        Bend bend;
        bend.data = BendDataStandard(2.0, -pi / 2, nkgeo::d2::Area(), 0.0);
        bend.vertexBendData[0] = { v, makeFrame2d(1, 0, 1, 0, 0, 1) };
        bend.vertexBendData[1] = { v + 1, makeFrame2d(0, 0, 1, 0, 0, 1) };
        graph.addEdge(v, v + 1, std::move(bend));
    }
    const FlatLayout layout = flatLayout(graph);
    ASSERT_EQ(layout.flangeFrames.size(), flanges);
    EXPECT_EQ(layout.bendFrames.size(), flanges - 1);
    // Exact comparison is right here: the position is a sum of ones, and doubles hold whole
    // numbers of this size without rounding.
    EXPECT_EQ(layout.flangeFrames.at(flanges - 1).origin[0], static_cast<double>(flanges - 1));
    EXPECT_EQ(layout.flangeFrames.at(flanges - 1).origin[1], 0.0);
}

TEST(FlatLayout, MirroredSideFrameTurnsArcs)
{
    BendGraph graph = twoFlanges();
    // Flange 1 seen mirrored: its y axis points down.
    graph[*graph.edge(0, 1)].vertexBendData[1].bendFrame = makeFrame2d(-pi, 0, 1, 0, 0, -1);
    const auto one = flatBendGraph(graph);
    ASSERT_TRUE(one);
    // A mirrored frame reverses orientation, so a counterclockwise arc must become clockwise.
    // Moving only its points would leave a partial arc bulging to the wrong side.
    EXPECT_EQ((*one)[0].projectedFeatures[0].outline[0].type, nkgeo::d2::Segment::Type::arcCw);
}

TEST(FlatLayout, OverlappingFlangesAndApproximateEquality)
{
    BendGraph graph = twoFlanges();
    // Flange 1 folded back over flange 0: its frame runs the other way.
    graph[*graph.edge(0, 1)].vertexBendData[1].bendFrame = makeFrame2d(pi, 0, -1, 0, 0, 1);
    const auto overlap = flangeOverlapArea(graph);
    // With the x axis reversed, a point x of flange 1 lands at 10 + pi - x, so its range 0 to 8
    // covers 2 + pi to 10 + pi. Flange 0 ends at 10, which leaves a strip 8 - pi wide and 5 high.
    EXPECT_NEAR(overlap.area(), 5 * (8 - pi), 1e-6);

    const BendGraph base = twoFlanges();
    BendGraph wider = twoFlanges(0.3);
    EXPECT_TRUE(isApprox(base, wider));
    BendGraph moved = twoFlanges();
    // A shift of 1e-3 in one side frame is already beyond the tolerance, though the areas and the
    // graph's structure are unchanged.
    moved[*moved.edge(0, 1)].vertexBendData[0].bendFrame.origin[0] += 1e-3;
    EXPECT_FALSE(isApprox(base, moved));
}

TEST(FlatLayout, ParallelBendsBothReachTheFlatPattern)
{
    BendGraph graph;
    graph.addVertex(VertexData(box(0, 0, 10, 10), {}));
    graph.addVertex(VertexData(box(0, 0, 8, 10), {}));
    for (const double y : { 0.0, 6.0 }) {
        Bend bend;
        bend.data = BendDataStandard(2.0, -pi / 2, box(0, y, pi, y + 4), 0.0);
        bend.vertexBendData[0] = { 0, makeFrame2d(10, 0, 1, 0, 0, 1) };
        bend.vertexBendData[1] = { 1, makeFrame2d(-pi, 0, 1, 0, 0, 1) };
        // Both bends join the same pair of flanges and agree on where flange 1 lies. Each zone is
        // pi by 4, so the flat area is 10 * 18 plus 2 * 4 * pi; losing one bend would make it 4 *
        // pi too small.
        graph.addParallelEdge(0, 1, std::move(bend));
    }
    const auto flat = flatArea(graph, flatLayout(graph));
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->area(), 10 * 18 + 8 * pi, 1e-6);
}

// A stored flange region that the geometry kit reads but cannot intersect
// with anything: the 3D curve of its first edge runs over a reversed range.
nkgeo::d2::Area unintersectable(double x0, double y0, double x1, double y1)
{
    std::ostringstream os;
    box(x0, y0, x1, y1).save(os);
    std::string text = os.str();
    // Curve 1 without location from 0 to the side's length.
    const std::string range = "\n1  1 0 0 " + std::to_string(static_cast<int>(x1 - x0)) + "\n";
    const auto at = text.find(range);
    if (at == std::string::npos) {
        return {};
    }
    text.replace(at, range.size(), "\n1  1 0 " + std::to_string(static_cast<int>(x1 - x0)) + " 0\n");
    std::istringstream is(text);
    nkgeo::d2::Area area;
    area.load(is);
    return area;
}

TEST(FlatLayout, AFlangeTheKitCannotIntersectLeavesTheOtherOverlapsCounted)
{
    const auto broken = unintersectable(2, 2, 12, 12);
    ASSERT_TRUE(broken.hasRegion()) << "the kit's body text changed its form";
    EXPECT_THROW(nkgeo::d2::intersection(nkgeo::d2::Area(broken), box(0, 0, 10, 5)), NKexception);

    // Three flanges on top of each other: the kit fails on every pair with the
    // broken one, which therefore adds nothing, and the other pair still counts.
    BendGraph graph;
    graph.addVertex(VertexData(box(0, 0, 10, 5), {}));
    graph.addVertex(VertexData(nkgeo::d2::Area(broken), {}));
    graph.addVertex(VertexData(box(6, 0, 9, 5), {}));
    for (const nkgraph::Vertex v : { 1, 2 }) {
        Bend bend;
        bend.data = BendDataStandard(2.0, -pi / 2, box(0, 0, pi, 5), 0.0);
        // All side frames are the identity, so every flange stays at its own coordinates. Flange 0
        // and the last one share x from 6 to 9 over a height of 5, which is 15. The bend zones lie
        // on flange 0 too, from 0 to pi, but do not count as flange overlap.
        bend.vertexBendData[0] = { 0, makeFrame2d(0, 0, 1, 0, 0, 1) };
        bend.vertexBendData[1] = { v, makeFrame2d(0, 0, 1, 0, 0, 1) };
        graph.addEdge(0, v, std::move(bend));
    }
    nkgeo::d2::Area overlap;
    ASSERT_NO_THROW(overlap = flangeOverlapArea(graph));
    EXPECT_NEAR(overlap.area(), 15, 1e-6);
    const Box2d bounds = overlap.tightBoundingBox();
    EXPECT_NEAR(bounds.lower[0], 6, 1e-6);
    EXPECT_NEAR(bounds.upper[0], 9, 1e-6);
}

TEST(FlatLayout, ApproximateEqualityPairsParallelBendsOneToOne)
{
    // Two bends between the same flanges, at y = 0 and y = 6 along the edge.
    const auto bendAt = [](double y) {
        Bend bend;
        bend.data = BendDataStandard(2.0, -pi / 2, box(0, y, pi, y + 4), 0.0);
        // The offset y appears in both side frames and cancels, so every bend puts flange 1 at (10
        // + pi, 0). Bends at different y are thus told apart by their own data, not by the
        // resulting layout.
        bend.vertexBendData[0] = { 0, makeFrame2d(10, y, 1, 0, 0, 1) };
        bend.vertexBendData[1] = { 1, makeFrame2d(-pi, y, 1, 0, 0, 1) };
        return bend;
    };
    const auto graphOf = [&](std::initializer_list<double> ys) {
        BendGraph graph;
        graph.addVertex(VertexData(box(0, 0, 10, 10), {}));
        graph.addVertex(VertexData(box(0, 0, 8, 10), {}));
        for (const double y : ys) {
            graph.addParallelEdge(0, 1, bendAt(y));
        }
        return graph;
    };
    const BendGraph both = graphOf({ 0.0, 6.0 });
    struct Case {
        const char* what;
        BendGraph other;
        bool approx;
    };
    const Case cases[] = {
        { "the same bends added the other way round", graphOf({ 6.0, 0.0 }), true },
        { "one bend twice instead of both", graphOf({ 0.0, 0.0 }), false },
        { "the other bend twice", graphOf({ 6.0, 6.0 }), false },
        { "the second bend moved", graphOf({ 0.0, 6.5 }), false },
    };
    // Each pair is compared in both orders. Looking for any match for each bend would accept the
    // doubled bend in one order, since both copies match the bend at y = 0, and reject it in the
    // other, where y = 6 has no partner.
    for (const auto& c : cases) {
        EXPECT_EQ(isApprox(both, c.other), c.approx) << c.what;
        EXPECT_EQ(isApprox(c.other, both), c.approx) << c.what << ", swapped";
    }
}

TEST(DeriveBendGraph, ExtraLengthWidensTheZoneAndMovesTheFarFlange)
{
    auto plain = std::make_shared<const BendGraph>(twoFlanges(0.00009));
    // An extra length this small changes nothing, and the input pointer itself comes back. Callers
    // can therefore detect that no deduction was applied by comparing pointers.
    EXPECT_EQ(deriveBendGraph(plain, true), plain);

    DeductionBendGraph deduction(twoFlanges(0.5), false);
    const auto derived = deduction.deductedBendGraph();
    ASSERT_NE(derived, deduction.bendGraph());
    const Bend& bend = (*derived)[*derived->edge(0, 1)];
    // The derived bend keeps its extra length although the zone and frame already include it. The
    // layout goes by the frames, so the 0.5 is counted once in the total width of 18 + pi + 0.5.
    EXPECT_DOUBLE_EQ(standardData(bend).extraLength, 0.5);
    EXPECT_NEAR(bend.vertexBendData[1].bendFrame.origin[0], -pi - 0.5, 1e-12);
    const auto flat = flatArea(*derived, flatLayout(*derived));
    EXPECT_NEAR(flat->tightBoundingBox().upper[0], 18 + pi + 0.5, 1e-6);

    // A zero developed width is not scaled: the bend is left as it is.
    BendGraph flatBend = twoFlanges(0.5);
    // Angle 0 makes the developed width 0, and no factor can stretch that to 0.5. The graph is
    // returned unchanged even though its extra length is well above the negligible one used
    // earlier.
    standardData(flatBend[*flatBend.edge(0, 1)]).angle = 0.0;
    auto zero = std::make_shared<const BendGraph>(std::move(flatBend));
    EXPECT_EQ(deriveBendGraph(zero, false), zero);
}

TEST(BendLength, DeductionConventions)
{
    EXPECT_NEAR(nkcad::roundDeduction(pi / 2, 2.0, 0.0), 4.0 - pi, 1e-12);
    // t = 2, ri = 2 at 90, 45 and 120 degrees.
    EXPECT_NEAR(nkcad::roundDeduction(pi / 2, 4.0, -3.83739), -2.12058, 1e-5);
    EXPECT_NEAR(nkcad::roundDeduction(pi / 4, 4.0, -1.23240), -1.06029, 1e-5);
    EXPECT_NEAR(nkcad::roundDeduction(2 * pi / 3, 4.0, -2.44985), -2.82743, 1e-5);
    // Feeding the result of roundDeduction to sharpDeduction with the same angle and radius
    // returns the starting value, so the two must be changed together.
    EXPECT_NEAR(nkcad::sharpDeduction(pi / 3, 4.0, nkcad::roundDeduction(pi / 3, 4.0, -1.5)), -1.5, 1e-12);
    const auto same = nkcad::scaleBendZone(box(0, 0, 1, 1), 0.0, 2.0);
    EXPECT_NEAR(same.area(), 1.0, 1e-9);
    // An area of 2 and not 4 shows that the zone is stretched in one direction only, leaving its
    // extent along the bend unchanged.
    EXPECT_NEAR(nkcad::scaleBendZone(box(0, 0, 1, 1), 1.0, 2.0).area(), 2.0, 1e-9);
}

} // namespace
