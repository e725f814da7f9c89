// A job with real models goes through a project file and comes back equal.

#include "archivebuilder.h"
#include "fixtures.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdata.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/base/documentgraph/projectfilebytes.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/d3/prebrep.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kelo {
namespace {

using nkgeo::d3::Assembly;

// Takes real STEP models through a project file and back, and checks that graph, trees, bodies and
// shared objects return equal. The models are imported and their bodies finished, then put into a
// graph of three nodes, serialized, loaded and compared node by node through a recursive tree
// walk. Bodies are also saved as text and compared word by word, so that a mismatch can be told
// apart as one of structure, of numbers or of spelling. The vertex numbers of the first graph are
// used to index the loaded one, so the comparison relies on the file keeping them.
std::string toString(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Makes the bodies the STEP reader left in preparation.
void finishBodies(Assembly& node)
{
    // The body is taken from the preparation before that is cleared; the other way round there
    // would be nothing left to take it from. Nodes without a preparation keep what they have, so a
    // second call on the same tree changes nothing.
    if (node.preBrep()) {
        node.setBrep(node.preBrep()->brep());
        node.setPreBrep(nullptr);
    }
    for (const auto& child : node.subAssemblies) {
        finishBodies(*child);
    }
}

// Returns null when the fixture can't be read or the import gives no tree, so callers must check.
// The expectations in here record a failure but don't stop the function.
std::shared_ptr<Assembly> importedModel(const std::string& file)
{
    const auto text = testing::readFixture(file);
    if (text.empty()) {
        return nullptr;
    }
    // The stream serves only the check for the project file's magic; the import gets the whole
    // text, however far the check has read.
    std::istringstream in(text);
    EXPECT_FALSE(hasDocumentFileMagic(in)) << file;
    auto result = importStep(text);
    EXPECT_TRUE(result.success) << file;
    EXPECT_EQ(result.status, 0) << file;
    if (result.assembly) {
        finishBodies(*result.assembly);
    }
    return result.assembly;
}

// Same tree, placements, names, body topology tables and meshes; bodies
// shared in the one tree are shared in the other.
void expectSameTree(const Assembly& a, const Assembly& b, const std::string& path)
{
    EXPECT_EQ(a.name, b.name) << path;
    EXPECT_EQ(a.coordinateSystem, b.coordinateSystem) << path;
    // The fatal checks come before what they guard: equal child counts before children are indexed
    // in pairs, and equal presence of a body before both are dereferenced. A fatal failure leaves
    // only this call, so the caller goes on with the siblings.
    ASSERT_EQ(a.subAssemblies.size(), b.subAssemblies.size()) << path;
    ASSERT_EQ(a.brep() == nullptr, b.brep() == nullptr) << path;
    if (a.brep()) {
        EXPECT_TRUE(a.brep()->topology() == b.brep()->topology()) << path;
        EXPECT_TRUE(a.brep()->sharedData()->polyBrep.get() == b.brep()->sharedData()->polyBrep.get()) << path;
    }
    for (std::size_t i = 0; i < a.subAssemblies.size(); ++i) {
        // The link back to the parent must lead to the node of the reloaded tree that holds the
        // child, not just to an equal one.
        EXPECT_EQ(b.subAssemblies[i]->parent.lock().get(), &b) << path;
        expectSameTree(*a.subAssemblies[i], *b.subAssemblies[i], path + "/" + std::to_string(i));
    }
}

// The stored texts of every body of a tree, depth first.
void collectBodyTexts(const Assembly& node, std::vector<std::string>& texts)
{
    if (node.brep()) {
        // The digits the project file asks for.
        std::ostringstream os;
        // A double needs 17 significant digits to read back to the same value; with the stream's
        // default of 6, different bodies could give the same text.
        os.precision(19);
        EXPECT_TRUE(node.brep()->sharedData()->save(os));
        texts.push_back(os.str());
    }
    for (const auto& child : node.subAssemblies) {
        collectBodyTexts(*child, texts);
    }
}

// Texts follow the order of the vertices, and within a tree the node comes before its children, so
// equal indices in the lists of two equal graphs mean the same body. A body used by several nodes
// is listed once for each use. Every node must have an input assembly, as it is dereferenced
// unchecked.
std::vector<std::string> bodyTexts(const DocumentGraph& graph)
{
    std::vector<std::string> texts;
    for (const auto v : graph.vertices()) {
        collectBodyTexts(*graph[v]->workStep.inputAssembly, texts);
    }
    return texts;
}

// Splits at whitespace of any length, so a comparison of words doesn't see differences in spacing
// or line breaks.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

std::optional<double> number(const std::string& word)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be a number: "3.5" gives 3.5, while "3.5x" stops before the x and
    // gives nullopt, as does a word that is out of a double's range.
    if (ec != std::errc {} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// The largest difference between two body texts that agree word for word but
// for numbers, relative to the number's size; nullopt when they differ in
// anything else.
std::optional<double> numericDifference(const std::string& a, const std::string& b)
{
    const auto x = words(a);
    const auto y = words(b);
    if (x.size() != y.size()) {
        return std::nullopt;
    }
    double largest = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] == y[i]) {
            continue;
        }
        const auto p = number(x[i]);
        const auto q = number(y[i]);
        if (!p || !q) {
            return std::nullopt;
        }
        // The divisor is at least 1, which avoids a division by zero and makes small numbers
        // compare by absolute difference. 0.001 against 0.002 gives 0.001 / 1 = 0.001, and 1000
        // against 1001 gives 1 / 1001, about 0.001 as well.
        largest = std::max(largest, std::abs(*p - *q) / std::max({ 1.0, std::abs(*p), std::abs(*q) }));
    }
    return largest;
}

TEST(RealJob, StepModelsRoundTripThroughAProjectFile)
{
    const auto assembly = importedModel("step/asm_as1_nested.step");
    const auto part = importedModel("generated/L90.step");
    if (!assembly || !part) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent(!assembly ? "step/asm_as1_nested.step" : "generated/L90.step");
    }
    ASSERT_FALSE(assembly->subAssemblies.empty());
    const std::shared_ptr<const Assembly> occurrence = assembly->subAssemblies.front();

    // A bent part and a sub-assembly of the model, both feeding the joining
    // of the whole model; the joining's input holds the occurrence, the
    // sub-assembly's node a copy of it sharing its bodies.
    DocumentGraph graph;
    // Input and result are the same object on purpose: the check after loading that both are still
    // one pointer depends on it.
    const auto node = [&](cam::WorkStepType type, std::shared_ptr<const Assembly> input, ProcessType process) {
        auto n = createGraphNode();
        n->workStep.type = type;
        n->workStep.inputAssembly = input;
        n->workStep.assembly = input;
        n->processingState = GraphNodeProcessingState::Finished;
        n->stepStatuses = { 0, 0, 0, 0, 0 };
        n->processType = process;
        n->attributes.processType = process;
        n->articleAttributes = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "name", "part" } } });
        return graph.addVertex(std::move(n));
    };
    const auto bent = node(cam::WorkStepType::sheetBending, part, ProcessType::sheetCutting);
    // The copy gets no parent, so it is a root of its own and a different object from the
    // occurrence inside the whole model. The last identity check on the arc needs that difference.
    const auto sub
        = node(cam::WorkStepType::userDefined, nkgeo::d3::clone(*occurrence, nullptr), ProcessType::manufacturing);
    const auto joining = node(cam::WorkStepType::joining, assembly, ProcessType::joining);
    {
        // The bent part's flat form and its bend deductions.
        using nkgeo::Point2d;
        using nkgeo::d2::Segment;
        auto rep = std::make_shared<cam::TwoDimRepresentation>();
        nkgeo::d2::InnerOuterPolygon outline;
        // The outline is a closed rectangle of 76.2 by 40: each segment starts where the one
        // before ended, and the last returns to the origin. The bend line at x = 47.1 crosses its
        // full height.
        outline.outerPolygon = nkgeo::d2::Polygon(
            nkgeo::d2::Path { Segment(Point2d(0, 0), Point2d(76.2, 0)), Segment(Point2d(76.2, 0), Point2d(76.2, 40)),
                Segment(Point2d(76.2, 40), Point2d(0, 40)), Segment(Point2d(0, 40), Point2d(0, 0)) });
        rep->innerOuterPolygons = { outline };
        rep->bendLines = { nkgeo::d2::Path { Segment(Point2d(47.1, 0), Point2d(47.1, 40)) } };
        rep->transformation.origin = nkgeo::Vector2d(1, 2);
        // The node is copied, filled and put back under the same vertex, so the vertex number
        // stays valid for the arcs added below.
        auto bentNode = cloneGraphNode(*graph[bent]);
        bentNode->workStep.twoDimRep = rep;
        // The content is the alternative for sheetBending and so has to match the type this node
        // was given above.
        bentNode->workStep.content
            = cam::WorkStepDataContent<cam::WorkStepType::sheetBending> { { cam::BendDeduction { 3.9, 2.4 } } };
        graph[bent] = std::move(bentNode);
    }
    graph.addArc(bent, joining);
    // Only this arc carries data. It names the occurrence within the joining's tree, so the file
    // has to keep a reference from an arc into a node's assembly.
    graph.addArc(sub, joining, ArcData { { cam::IndividualSource { occurrence } } });
    graph.graphData().userData() = { { "customer", "Müller GmbH" } };

    const auto file = serializeDocumentGraph(graph);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(importStep(toString(file)).success) << "a project file is no STEP model";
    const auto read = loadDocument(toString(file));
    // Has to hold before the graph is dereferenced on the next line.
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    const auto& back = *read.graph;

    ASSERT_EQ(back.numVertices(), graph.numVertices());
    ASSERT_EQ(back.numEdges(), graph.numEdges());
    // With equal edge counts checked first, finding each arc of the original in the loaded graph
    // also rules out additional ones.
    for (const auto& arc : graph.edges()) {
        ASSERT_TRUE(back.arc(arc.source(), arc.target()));
    }
    EXPECT_EQ(back.graphData().userData(), graph.graphData().userData());
    for (const auto v : graph.vertices()) {
        const auto& was = *graph[v];
        const auto& is = *back[v];
        EXPECT_EQ(is.workStep.type, was.workStep.type);
        EXPECT_EQ(is.processingState, was.processingState);
        EXPECT_EQ(is.stepStatuses, was.stepStatuses);
        EXPECT_EQ(is.processType, was.processType);
        EXPECT_EQ(is.attributes, was.attributes);
        EXPECT_EQ(is.articleAttributes->userData, was.articleAttributes->userData);
        EXPECT_EQ(is.workStep.inputAssembly, is.workStep.assembly) << "one object stays one object";
        EXPECT_TRUE(is.workStep.content == was.workStep.content);
        ASSERT_EQ(is.workStep.twoDimRep == nullptr, was.workStep.twoDimRep == nullptr);
        if (was.workStep.twoDimRep) {
            EXPECT_TRUE(*is.workStep.twoDimRep == *was.workStep.twoDimRep);
        }
        expectSameTree(*was.workStep.inputAssembly, *is.workStep.inputAssembly, "vertex " + std::to_string(v));
    }
    // The arc's occurrence is the object inside the joining's tree.
    const auto& entry = back[*back.arc(sub, joining)].individualSources.at(0).assembly;
    EXPECT_EQ(entry, back[joining]->workStep.inputAssembly->subAssemblies.front());
    EXPECT_NE(entry, back[sub]->workStep.inputAssembly);

    // The first save of the freshly imported models against their reload: a
    // body read back writes the text it was read from, which holds every
    // number of the imported body to the last bit.
    const auto first = bodyTexts(graph);
    const auto reloaded = bodyTexts(back);
    ASSERT_EQ(first.size(), reloaded.size());
    ASSERT_FALSE(first.empty());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The three checks go from coarse to fine: other words than numbers, then a numeric
        // deviation, then the exact text. The last is still needed, because "1" and "1.0" differ
        // by 0 as numbers but not as text.
        const auto difference = numericDifference(first[i], reloaded[i]);
        ASSERT_TRUE(difference) << "body " << i << " differs in more than its numbers";
        EXPECT_EQ(*difference, 0.0) << "body " << i;
        EXPECT_TRUE(first[i] == reloaded[i]) << "body " << i;
    }

    // Writing and reading change nothing, from the first file on.
    const auto once = toString(serializeDocumentGraph(back));
    // The first 9 bytes are the signature, and the gzip member starts behind it. Comparing the
    // inflated archives looks at the content itself instead of its compressed form.
    EXPECT_TRUE(testing::inflateMember(once.substr(9)) == testing::inflateMember(toString(file).substr(9)));
    const auto twice = loadDocument(once);
    ASSERT_EQ(twice.status, DocumentFileReadStatus::success);
    EXPECT_TRUE(testing::inflateMember(toString(serializeDocumentGraph(*twice.graph)).substr(9))
        == testing::inflateMember(once.substr(9)));
}

TEST(RealJob, ImportStepRefusesOtherBytes)
{
    // Four kinds of input: empty, a STEP header that breaks off, bytes that are no text, and the
    // bare magic of a project file. Each must be reported by status 1 and a null assembly, not by
    // an exception.
    for (const std::string& bytes : { std::string(), std::string("ISO-10303-21;\nHEADER;\n"), std::string(1000, '\xFF'),
             std::string(documentFileMagic) }) {
        const auto result = importStep(bytes);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(result.assembly);
    }
}

} // namespace
} // namespace kelo
