// Jobs whose work steps hold bend graphs: a real unfolded model through a
// project file, legacy graphs of older files, the repair of bending articles
// of older files, the bend count against the flat form, damaged files.

#include "../bendgraph_helpers.h"
#include "archivebuilder.h"
#include "fixtures.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdata.h>
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/testing/damagedbytes.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/prebrep.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

namespace kelo {
namespace {

using nkcad::bendgraph::BendGraph;
using nkcad::bendgraph::DeductionBendGraph;
using nkcad::bendgraph::LegacyBendGraph;
using testing::ArchiveBuilder;
using testing::inflateMember;
using testing::projectFile;

// The size is passed along with the pointer, so zero bytes inside the binary file stay in the
// string; built from the pointer alone, it would stop at the first one.
std::string toString(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Depth-first search for a body, the node itself before its children. A pre-brep met on the way is
// turned into a brep and then cleared, so the call changes the assembly; the brep has to be taken
// before the pre-brep is dropped. Branches after the first hit stay as they were. Null means that
// no node gave a body.
std::shared_ptr<const nkgeo::d3::Brep> firstBody(nkgeo::d3::Assembly& node)
{
    if (node.preBrep()) {
        node.setBrep(node.preBrep()->brep());
        node.setPreBrep(nullptr);
    }
    if (node.brep()) {
        return node.brep();
    }
    for (const auto& child : node.subAssemblies) {
        if (auto body = firstBody(*child)) {
            return body;
        }
    }
    return nullptr;
}

nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    // The corners run a, b, c, d and the last segment ends at a again, so the path is closed. With
    // x0 < x1 and y0 < y1 it turns counterclockwise.
    const Point2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    return nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
}

// A flat form with one bend line and one bend zone per bend.
std::shared_ptr<const cam::TwoDimRepresentation> flatForm(std::size_t bends, double width)
{
    auto rep = std::make_shared<cam::TwoDimRepresentation>();
    rep->innerOuterPolygons = { { rectangle(0, 0, width, 40), {} } };
    for (std::size_t i = 0; i < bends; ++i) {
        // Dividing by bends + 1 spreads the lines evenly and keeps them off both edges: one bend
        // on a width of 20 lies at x = 10 with a zone from 9 to 11, three bends lie at 5, 10 and
        // 15. Lines less than 2 apart would get overlapping zones.
        const double x = width * static_cast<double>(i + 1) / static_cast<double>(bends + 1);
        rep->bendLines.push_back({ nkgeo::d2::Segment(nkgeo::Point2d(x, 0), nkgeo::Point2d(x, 40)) });
        rep->bendZones.push_back({ { rectangle(x - 1, 0, x + 1, 40), {} } });
    }
    return rep;
}

// What both steps of an article share. bendingArticle copies these pointers into each step, so
// tests can compare objects by address. Members may be null: smallBending sets no part, and the
// consistency test clears the graph.
struct Bending {
    std::shared_ptr<const nkcad::Part> part;
    std::shared_ptr<const BendGraph> graph;
    std::shared_ptr<const DeductionBendGraph> deduction;
    std::shared_ptr<const cam::TwoDimRepresentation> rep;
};

// A cutting step feeding a bending step of one article; both finished and
// holding the same graphs and flat form.
DocumentGraph bendingArticle(const Bending& b, std::shared_ptr<const nkgeo::d3::Assembly> input)
{
    DocumentGraph graph;
    // Made once, outside the loop, since both nodes must point to the same object to count as one
    // article.
    const auto article = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "name", "bracket" } } });
    // The order fixes the vertex numbers: cutting is 0, bending is 1. The arc below and the
    // indices in the tests depend on it.
    for (const auto type : { cam::WorkStepType::sheetCutting, cam::WorkStepType::sheetBending }) {
        auto node = createGraphNode();
        node->workStep.type = type;
        node->workStep.part = b.part;
        node->workStep.inputAssembly = input;
        node->workStep.assembly = input;
        node->workStep.twoDimRep = b.rep;
        node->workStep.internalDetails.bendGraph = b.graph;
        node->workStep.internalDetails.deductionBendGraph = b.deduction;
        node->workStep.internalDetails.createWorkStepOptions = { false, true, type };
        node->articleAttributes = article;
        // Finished steps are held to having a flat form that fits the graph. Tests that take the
        // flat form away therefore also set the state back.
        node->processingState = GraphNodeProcessingState::Finished;
        node->stepStatuses = { 0, 0, 0, 0, 0 };
        graph.addVertex(std::move(node));
    }
    graph.addArc(0, 1);
    return graph;
}

TEST(BendingJob, UnfoldedFixtureModelRoundTripsThroughAProjectFile)
{
    const auto text = testing::readFixture("step/sm_hat_bracket_t2.step");
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/sm_hat_bracket_t2.step");
    }
    const auto imported = importStep(text);
    ASSERT_TRUE(imported.success && imported.assembly);
    // The search also converts pre-breps inside the imported assembly, and that same assembly
    // later goes into both steps, so the file holds it in its converted state.
    const auto body = firstBody(*imported.assembly);
    ASSERT_TRUE(body);
    auto parts = nkcad::detectSheetParts(*body, true);
    ASSERT_FALSE(parts.empty());
    Bending b;
    b.part = std::make_shared<const nkcad::Part>(std::move(parts.front()));
    const BendGraph unfolded = nkcad::bendgraph::unfold(b.part, true);
    // The flat form below takes its number of bends from here: four lines at fifths of the width,
    // the first at 175.8 / 5 = 35.16. With another count of lines or zones than edges, the
    // finished steps would not be consistent.
    ASSERT_EQ(unfolded.numEdges(), 4u);
    b.graph = std::make_shared<const BendGraph>(unfolded);
    b.deduction = std::make_shared<const DeductionBendGraph>(unfolded, false);
    b.rep = flatForm(unfolded.numEdges(), 175.8);
    const auto graph = bendingArticle(b, imported.assembly);
    ASSERT_TRUE(isConsistent(graph));

    const auto file = toString(serializeDocumentGraph(graph));
    ASSERT_FALSE(file.empty());
    const auto read = loadDocument(file);
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    const auto& back = *read.graph;
    ASSERT_EQ(back.numVertices(), 2u);
    const auto& cutting = back[0]->workStep;
    const auto& bending = back[1]->workStep;
    const auto& details = bending.internalDetails;
    ASSERT_TRUE(details.bendGraph && details.deductionBendGraph && bending.part);
    // These comparisons are by address: they show that an object was stored once and that each
    // holder was linked to it again. The isApprox and topology checks further down compare
    // content.
    EXPECT_EQ(cutting.internalDetails.bendGraph, details.bendGraph) << "shared graphs stay shared";
    EXPECT_EQ(cutting.internalDetails.deductionBendGraph, details.deductionBendGraph);
    EXPECT_EQ(cutting.part, bending.part);
    // The graph carries a part pointer of its own. If it were restored apart from the step's part,
    // content checks would still pass, but the job would hold two parts.
    EXPECT_EQ(details.bendGraph->graphData().part, bending.part) << "the graph's part is the step's part";
    EXPECT_TRUE(bending.part->brep()->topology() == b.part->brep()->topology());
    EXPECT_TRUE(nkcad::bendgraph::isApprox(*details.bendGraph, *b.graph));
    EXPECT_EQ(details.bendGraph->graphData().coordinateSystem, b.graph->graphData().coordinateSystem);
    ASSERT_TRUE(details.bendGraph->graphData().surfaceToBendVertex);
    EXPECT_EQ(*details.bendGraph->graphData().surfaceToBendVertex, *b.graph->graphData().surfaceToBendVertex);
    EXPECT_EQ(details.deductionBendGraph->improveShape(), false);
    // The loaded deduction graph derives its own graph, as the original does.
    EXPECT_TRUE(nkcad::bendgraph::isApprox(
        *details.deductionBendGraph->deductedBendGraph(), *b.deduction->deductedBendGraph()));
    EXPECT_TRUE(*bending.twoDimRep == *b.rep);

    // Read twice, the job is the same again.
    const auto twice = loadDocument(toString(serializeDocumentGraph(back)));
    ASSERT_EQ(twice.status, DocumentFileReadStatus::success);
    const auto& again = twice.graph->operator[](1)->workStep;
    // Compared with the original graph and not with the first copy, so a drift that builds up over
    // both rounds would show as well.
    EXPECT_TRUE(nkcad::bendgraph::isApprox(*again.internalDetails.bendGraph, *b.graph));
    EXPECT_EQ(again.internalDetails.bendGraph->graphData().part, again.part);
    EXPECT_TRUE(again.part->brep()->topology() == b.part->brep()->topology());
}

// The record of a shared object as the second object of an archive, without
// the byte-order byte.
template <class T> std::string secondObject(const std::shared_ptr<T>& object)
{
    // cereal numbers shared objects in the order they are written and puts the number into the
    // record. The dummy int takes number 1, so the object gets 2, the number it also has in the
    // job's archive, where the node comes first. The cut at 9 drops one byte for the byte order,
    // four for the int's number and four for its value.
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive ar(out);
        ar(std::make_shared<int>(0));
        ar(object);
    }
    return out.str().substr(1 + 4 + 4);
}

TEST(BendingJob, LegacyGraphSharedInAFileIsConvertedOncePerLoad)
{
    // Three steps sharing one bend graph, written as this program does, then
    // made into a file of the older kind: internal details of version 1
    // holding the graph in its legacy form.
    DocumentGraph graph;
    const auto shared = std::make_shared<const BendGraph>(bendtest::twoFlanges());
    const auto article = std::make_shared<ArticleAttributes>();
    for (int i = 0; i < 3; ++i) {
        auto node = createGraphNode();
        node->workStep.type = cam::WorkStepType::sheetBending;
        node->workStep.internalDetails.bendGraph = shared;
        node->articleAttributes = article;
        const auto v = graph.addVertex(std::move(node));
        // Links the steps into the chain 0, 1, 2. The first vertex has no predecessor, so v - 1
        // must not be formed for it.
        if (i > 0) {
            graph.addArc(v - 1, v);
        }
    }
    // Nine bytes of file magic stand before the gzip member, and inflateMember needs the member
    // alone.
    auto archive = inflateMember(toString(serializeDocumentGraph(graph)).substr(9));
    const auto current = secondObject(std::const_pointer_cast<BendGraph>(shared));
    // The graph's data stand in the archive once, in the first step; the other two steps store
    // just its number. One replacement therefore changes the graph for all three.
    const auto at = archive.find(current);
    ASSERT_NE(at, std::string::npos);
    // Checked first because the replacement overwrites these four bytes. The version is written
    // once, ahead of the first details record, and holds for all three steps.
    ASSERT_EQ(archive.substr(at - 4, 4), ArchiveBuilder().u32(2).str()) << "the details' class version";
    const auto legacy = bendtest::legacyTwoFlanges();
    // The legacy record is made as a second object too, so it carries the same number 2 and the
    // references in the later steps lead to it.
    archive.replace(at - 4, 4 + current.size(), ArchiveBuilder().u32(1).str() + secondObject(legacy));

    const auto file = projectFile(archive);
    const auto read = loadDocument(file);
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    const auto& g = *read.graph;
    const auto& converted = g[0]->workStep.internalDetails.bendGraph;
    ASSERT_TRUE(converted);
    EXPECT_EQ(g[1]->workStep.internalDetails.bendGraph, converted);
    EXPECT_EQ(g[2]->workStep.internalDetails.bendGraph, converted);
    EXPECT_TRUE(nkcad::bendgraph::isApprox(*converted, *shared));
    // The first result is still alive here, so a newly converted graph cannot have the same
    // address by chance.
    EXPECT_NE(loadDocument(file).graph->operator[](0)->workStep.internalDetails.bendGraph, converted)
        << "a second load converts for itself";
    // Written again, the file holds the current form.
    const auto rewritten = loadDocument(toString(serializeDocumentGraph(g)));
    ASSERT_EQ(rewritten.status, DocumentFileReadStatus::success);
    EXPECT_TRUE(
        nkcad::bendgraph::isApprox(*rewritten.graph->operator[](2)->workStep.internalDetails.bendGraph, *shared));
}

// A graph as this program writes it, with its migration level replaced.
std::string withMigrationLevel(const DocumentGraph& graph, std::int32_t level)
{
    // The level is the last i32 of the archive, so exchanging the final four bytes changes nothing
    // else. The archive is compressed again afterwards, which gives the gzip member a checksum
    // that fits the new bytes.
    auto archive = inflateMember(toString(serializeDocumentGraph(graph)).substr(9));
    archive.replace(archive.size() - 4, 4, ArchiveBuilder().i32(level).str());
    return projectFile(archive);
}

// An L of two flanges from a 2 mm plate.
BendGraph lGraph()
{
    // The part is made on the first call and reused, while the graph is built anew each time.
    // Graphs from two calls are thus equal in value but separate objects.
    static const auto part = bendtest::platePart(2);
    return bendtest::lGraph(50, 30, 40, std::numbers::pi / 2, 4.4, std::numbers::pi / 2 * 2.4, part);
}

Bending smallBending()
{
    Bending b;
    // One bend in the graph needs one line and one zone in the flat form, hence flatForm(1, 20).
    // The deduction graph starts from a graph of its own, and the part stays null.
    b.graph = std::make_shared<const BendGraph>(lGraph());
    b.deduction = std::make_shared<const DeductionBendGraph>(lGraph(), false);
    b.rep = flatForm(1, 20);
    return b;
}

TEST(Migrations, BendingArticlesOfOlderFiles)
{
    // Cutting and bending agree: nothing to repair at any level.
    const auto agreeing = bendingArticle(smallBending(), nullptr);
    // Equal addresses after loading show that no repair ran: a repair would have given the cutting
    // step a new flat form, as the cases below expect.
    for (const std::int32_t level : { 0, 1, 2 }) {
        const auto read = loadDocument(withMigrationLevel(agreeing, level));
        ASSERT_EQ(read.status, DocumentFileReadStatus::success) << level;
        const auto& g = *read.graph;
        EXPECT_EQ(g[0]->workStep.twoDimRep, g[1]->workStep.twoDimRep) << "left as read";
        EXPECT_EQ(g[0]->workStep.internalDetails.bendGraph, g[1]->workStep.internalDetails.bendGraph);
    }

    // The cutting step has a graph of its own, or no flat form (not
    // finished, so the file is consistent without repair): levels 0 and 1
    // give it the bending step's graphs and a flat form built from them,
    // turned like the bending step's; level 2 leaves it as read.
    const double turn = 0.5;
    for (const bool withFlatForm : { true, false }) {
        auto b = smallBending();
        // The flat form is held as const, so the turn goes into a copy. This happens before the
        // article is built, so both steps start with the turned form.
        auto turned = std::make_shared<cam::TwoDimRepresentation>(*b.rep);
        turned->transformation.rotationMatrix
            = nkgeo::Matrix<double, 2, 2> { std::cos(turn), -std::sin(turn), std::sin(turn), std::cos(turn) };
        b.rep = turned;
        auto differing = bendingArticle(b, nullptr);
        auto cutting = cloneGraphNode(*differing[0]);
        // Equal in value to the bending step's graph, but another object, so the file stores two
        // graphs. In the round that keeps the flat form, this is the one difference the repair can
        // react to.
        cutting->workStep.internalDetails.bendGraph = std::make_shared<const BendGraph>(lGraph());
        if (!withFlatForm) {
            cutting->workStep.twoDimRep.reset();
        }
        cutting->processingState = GraphNodeProcessingState::CreateSources;
        differing[0] = std::move(cutting);
        ASSERT_TRUE(isConsistent(differing));
        for (const std::int32_t level : { 0, 1 }) {
            const auto read = loadDocument(withMigrationLevel(differing, level));
            ASSERT_EQ(read.status, DocumentFileReadStatus::success) << level;
            const auto& g = *read.graph;
            const auto& repaired = g[0]->workStep;
            EXPECT_EQ(repaired.internalDetails.bendGraph, g[1]->workStep.internalDetails.bendGraph);
            EXPECT_EQ(repaired.internalDetails.deductionBendGraph, g[1]->workStep.internalDetails.deductionBendGraph);
            ASSERT_TRUE(repaired.twoDimRep);
            EXPECT_NE(repaired.twoDimRep, g[1]->workStep.twoDimRep);
            EXPECT_EQ(repaired.twoDimRep->bendLines.size(), 1u);
            const auto& m = repaired.twoDimRep->transformation.rotationMatrix.entries;
            // The entries are stored row by row: m[0] is cos(0.5), about 0.878, and m[2] is
            // sin(0.5), about 0.479, so atan2 gives back 0.5.
            EXPECT_NEAR(std::atan2(m[2], m[0]), turn, 1e-9) << "the bending step's turn";
            EXPECT_EQ(g[1]->workStep.twoDimRep->transformation, turned->transformation);
        }
        const auto kept = loadDocument(withMigrationLevel(differing, 2));
        ASSERT_EQ(kept.status, DocumentFileReadStatus::success);
        EXPECT_NE(kept.graph->operator[](0)->workStep.internalDetails.bendGraph,
            kept.graph->operator[](1)->workStep.internalDetails.bendGraph);
    }
}

TEST(Migrations, FailedDerivationGivesAStatus)
{
    // The bending step's deduction graph cannot be derived: an opened bend
    // with a deduction needs the sheet thickness of a part its graph lacks.
    BendGraph partless;
    partless.addVertex();
    partless.addVertex();
    auto bend = bendtest::quarterBend();
    auto& data = nkcad::bendgraph::standardData(bend);
    data.angle = std::numbers::pi / 2;
    data.extraLength = 1;
    partless.addEdge(0, 1, std::move(bend));
    auto b = smallBending();
    // Constructing the deduction graph does not derive anything yet. That is why this job can be
    // written at all, and read again as long as nobody asks for the derived graph.
    b.deduction = std::make_shared<const DeductionBendGraph>(partless, false);
    auto graph = bendingArticle(b, nullptr);
    auto cutting = cloneGraphNode(*graph[0]);
    // Both steps still share their graphs here; the missing flat form alone calls for the repair,
    // which then needs the derived graph.
    cutting->workStep.twoDimRep.reset();
    cutting->processingState = GraphNodeProcessingState::CreateSources;
    graph[0] = std::move(cutting);
    // At level 1 the repair runs into the failed derivation, and the caller gets a status instead
    // of an exception. At level 2 there is no repair, and the same records load.
    EXPECT_EQ(loadDocument(withMigrationLevel(graph, 1)).status, DocumentFileReadStatus::undefinedError);
    EXPECT_EQ(loadDocument(withMigrationLevel(graph, 2)).status, DocumentFileReadStatus::success);
}

TEST(Consistency, BendCountOfTheGraphAgainstTheFlatForm)
{
    struct Case {
        std::size_t bendLines;
        std::size_t bendZones;
        bool consistent;
    };
    // The graph has one edge, so 1 and 1 is the one pair that passes. The last two cases show that
    // lines and zones are each compared with the edges: neither count can make up for the other.
    for (const auto& c : { Case { 1, 1, true }, Case { 0, 0, false }, Case { 2, 2, false }, Case { 1, 0, false },
             Case { 0, 1, false } }) {
        auto b = smallBending();
        auto rep = std::make_shared<cam::TwoDimRepresentation>(*b.rep);
        rep->bendLines.resize(c.bendLines);
        rep->bendZones.resize(c.bendZones);
        b.rep = rep;
        EXPECT_EQ(isConsistent(bendingArticle(b, nullptr)), c.consistent) << c.bendLines << " " << c.bendZones;
    }
    // Without a bend graph the counts are not compared.
    auto b = smallBending();
    b.graph.reset();
    b.rep = flatForm(3, 20);
    EXPECT_TRUE(isConsistent(bendingArticle(b, nullptr)));
}

// Flanges and zones without regions, so that the damaged copies exercise the
// graph records rather than the region text.
BendGraph skeleton()
{
    BendGraph graph;
    graph.addVertex();
    graph.addVertex();
    auto bend = bendtest::quarterBend();
    // An empty area takes the place of the region that the helper's bend brings along.
    nkcad::bendgraph::standardData(bend).area = nkgeo::d2::Area();
    graph.addEdge(0, 1, std::move(bend));
    // The two maps mirror each other: surface 4 belongs to flange 0 and surface 7 to flange 1, and
    // back. They are optional, and are set here so that their records get damaged too.
    graph.graphData().surfaceToBendVertex = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>(
        std::map<nkgraph::Vertex, nkgraph::Vertex> { { 4, 0 }, { 7, 1 } });
    graph.graphData().bendToSurfaceVertices
        = std::make_shared<std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>>>(
            std::map<nkgraph::Vertex, nkstd::vector<nkgraph::Vertex>> { { 0, { 4 } }, { 1, { 7 } } });
    return graph;
}

TEST(DamagedFiles, FilesWithBendGraphsGiveAStatus)
{
    Bending b;
    b.graph = std::make_shared<const BendGraph>(skeleton());
    // Derived with shape improvement on, unlike the other jobs here.
    b.deduction = std::make_shared<const DeductionBendGraph>(skeleton(), true);
    b.rep = flatForm(1, 20);
    const auto archive = inflateMember(toString(serializeDocumentGraph(bendingArticle(b, nullptr))).substr(9));
    // The undamaged archive has to load first; otherwise the failures expected below would prove
    // nothing.
    ASSERT_EQ(loadDocument(projectFile(archive)).status, DocumentFileReadStatus::success);
    // Each cut archive is compressed again, so the gzip layer accepts it and the damage reaches
    // the code that reads the records.
    testing::forEachTruncation(archive, [](const testing::DamagedCopy& copy, std::size_t) {
        EXPECT_NE(loadDocument(projectFile(copy.bytes)).status, DocumentFileReadStatus::success) << copy.what;
    });
    // A flipped bit may just change a number and leave a readable file, so success is allowed.
    // What counts is that loading returns with a status in range instead of crashing or throwing.
    testing::forEachFlip(archive, { testing::rotatingBit, 0xFF }, [](const testing::DamagedCopy& copy, std::size_t) {
        const auto read = loadDocument(projectFile(copy.bytes));
        EXPECT_LE(static_cast<int>(read.status), 4) << copy.what;
    });
}

} // namespace
} // namespace kelo
