#include "archivebuilder.h"

#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/testing/logcapture.h>
#include <nkcore/deadline.h>
#include <nkgeo/d3/assemblystored.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace kelo {
namespace {

using testing::ArchiveBuilder;
using testing::archiveStart;
using testing::defaultWorkStep;
using testing::inflateMember;
using testing::projectFile;

std::string toString(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string archiveOf(const QByteArray& file)
{
    const auto bytes = toString(file);
    EXPECT_EQ(bytes.substr(0, 9), std::string(documentFileMagic));
    EXPECT_EQ(bytes.substr(9, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10));
    return inflateMember(bytes.substr(9));
}

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// The graph data as this program writes it, with an empty user data map.
ArchiveBuilder& currentGraphData(ArchiveBuilder& b)
{
    return b.u32(3).emptyMap().i32(2);
}

// Everything of a node content of version 9 after its work step, with
// default values; `first` says whether the nested records occur for the first
// time in the archive.
ArchiveBuilder& defaultContentTail(
    ArchiveBuilder& b, bool first, std::uint32_t articleId, const std::string& articleRecord = {})
{
    for (int i = 0; i < 5; ++i) {
        b.i32(2);
    }
    b.i32(0);
    if (first) {
        b.u32(0);
    }
    b.i32(0).text("");
    b.u32(articleId).bytes(articleRecord);
    b.absent().absent().i32(0).text("").emptyMap().i32(0);
    for (int step = 0; step < 5; ++step) {
        if (first && step == 0) {
            b.u32(11);
        }
        for (int position = 0; position < 11; ++position) {
            b.absent();
        }
    }
    return b.emptyMap();
}

TEST(ProjectFile, EmptyGraphArchiveIsPinned)
{
    const auto file = serializeDocumentGraph(DocumentGraph());
    const std::string golden("\x01"
                             "\x01\x00\x00\x00"
                             "\x00\x00\x00\x00"
                             "\x00\x00\x00\x00"
                             "\x00\x00\x00\x00"
                             "\x00\x00\x00\x00\x00\x00\x00\x00"
                             "\x00\x00\x00\x00"
                             "\x00\x00\x00\x00"
                             "\x00\x00\x00\x00"
                             "\x03\x00\x00\x00"
                             "\x04\x00\x00\x00\x00\x00\x00\x00"
                             "{\n}\n"
                             "\x02\x00\x00\x00",
        57);
    EXPECT_EQ(hex(archiveOf(file)), hex(golden));

    const auto read = loadDocument(toString(file));
    EXPECT_TRUE(read.isDocumentFile);
    EXPECT_EQ(read.status, DocumentFileReadStatus::success);
    ASSERT_TRUE(read.graph);
    EXPECT_EQ(read.graph->numVertices(), 0u);
    EXPECT_EQ(read.graph->graphData().migrationLevel(), 2);
    ASSERT_TRUE(read.thumbnail);
    EXPECT_EQ(*read.thumbnail, Thumbnail());
}

TEST(ProjectFile, NodesSharingArticleAttributesArePinned)
{
    DocumentGraph graph;
    const auto article = std::make_shared<ArticleAttributes>();
    auto a = createGraphNode();
    a->articleAttributes = article;
    auto b = createGraphNode();
    b->articleAttributes = article;
    graph.addVertex(a);
    graph.addVertex(b);
    graph.addArc(0, 1, ArcData { { cam::IndividualSource {} } });

    auto all = archiveStart(2, 1);
    all.firstPointer(1).u32(0).u32(9);
    defaultWorkStep(all, true);
    // The article's first occurrence: its id with bit 31, its version, its map.
    defaultContentTail(all, true, 0x80000002u, ArchiveBuilder().u32(1).emptyMap().str());
    all.firstPointer(3);
    defaultWorkStep(all, false);
    defaultContentTail(all, false, 2);
    // The arc: indices, ArcData v0 with one individual source (v0) whose
    // assembly is null.
    all.u32(0).u32(1).u32(0).u64(1).u32(0).u32(0);
    currentGraphData(all);

    EXPECT_EQ(hex(archiveOf(serializeDocumentGraph(graph))), hex(all.str()));
}

// A node with its attribute records and value maps set, a default node, an
// arc whose two sources share one assembly, and graph data with user data,
// field by field. Maps of values are their indented JSON text.
TEST(ProjectFile, NodeAttributesArcSourcesAndUserDataArePinned)
{
    DocumentGraph graph;
    auto node = createGraphNode();
    node->stepStatuses = { 0, 1, 2, 0, 1 };
    node->processingState = GraphNodeProcessingState::Finished;
    node->attributes = { static_cast<ProcessType>(3), QStringLiteral("pid") };
    node->initialAttributes = InitialGraphNodeAttributes { { true, false, cam::WorkStepType::undefined } };
    node->importAttributes = ImportGraphNodeAttributes { 7 };
    node->processType = static_cast<ProcessType>(7);
    node->processId = QStringLiteral("proc");
    node->userData = { { "a", 1 } };
    node->deducedData = { { "mass", 2.5 } };
    graph.addVertex(node);
    graph.addVertex(createGraphNode());
    auto assembly = nkgeo::d3::Assembly::create();
    assembly->name = "a";
    const std::shared_ptr<const nkgeo::d3::Assembly> shared = assembly;
    graph.addArc(0, 1, ArcData { { cam::IndividualSource { shared }, cam::IndividualSource { shared } } });
    graph.graphData().userData() = { { "job", "A" } };

    auto b = archiveStart(2, 1);
    b.firstPointer(1).u32(0).u32(9);
    defaultWorkStep(b, true);
    b.i32(0).i32(1).i32(2).i32(0).i32(1);
    b.i32(static_cast<std::int32_t>(GraphNodeProcessingState::Finished));
    b.u32(0).i32(3).text("pid").u32(0); // node attributes, no article
    b.present().u32(2).u8(1).u8(0); // initial attributes: options of a version written already
    b.present().u32(0).i32(7); // import attributes
    b.i32(7).text("proc").text("{\n    \"a\": 1\n}\n").i32(0);
    b.u32(11);
    for (int i = 0; i < 5 * 11; ++i) {
        b.absent();
    }
    b.text("{\n    \"mass\": 2.5\n}\n");
    b.firstPointer(2);
    defaultWorkStep(b, false);
    defaultContentTail(b, false, 0);
    // The arc: its data's and the source's class versions, the assembly in
    // full on its first occurrence (pointer 3), then by its id.
    std::ostringstream alone;
    {
        cereal::PortableBinaryOutputArchive archive(alone);
        archive(shared);
    }
    b.u32(0).u32(1).u32(0).u64(2).u32(0).firstPointer(3).bytes(alone.str().substr(5)).u32(3);
    b.u32(3).text("{\n    \"job\": \"A\"\n}\n").i32(2);
    EXPECT_EQ(hex(archiveOf(serializeDocumentGraph(graph))), hex(b.str()));

    // Read back whole; whether such a graph passes the consistency rules is
    // not this test's matter.
    const auto read = loadDocument(projectFile(b.str()));
    EXPECT_NE(read.status, DocumentFileReadStatus::undefinedError);
    ASSERT_TRUE(read.graph);
    ASSERT_EQ(read.graph->numVertices(), 2u);
    const auto& back = *(*read.graph)[0];
    EXPECT_EQ(back.userData, node->userData);
    EXPECT_EQ(back.deducedData, node->deducedData);
    ASSERT_TRUE(back.importAttributes);
    EXPECT_EQ(back.importAttributes->multiplicity, 7);
    const auto& sources = (*read.graph)[*read.graph->arc(0, 1)].individualSources;
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].assembly, sources[1].assembly);
}

TEST(ProjectFile, NodeContentsRoundTrip)
{
    DocumentGraph graph;
    auto node = createGraphNode();
    node->workStep.type = cam::WorkStepType::sheetBending;
    node->workStep.internalDetails.createWorkStepOptions = { true, false, cam::WorkStepType::sheetBending };
    node->stepStatuses = { 0, 1, 2, 0, 1 };
    node->processingState = GraphNodeProcessingState::FillFromSources;
    node->attributes = { ProcessType::sheet, QStringLiteral("Blech ä") };
    node->articleAttributes = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "name", "Bügel" } } });
    node->initialAttributes = InitialGraphNodeAttributes { { true, false, cam::WorkStepType::sheetBending } };
    node->importAttributes = ImportGraphNodeAttributes { 7 };
    node->processType = ProcessType::tube;
    node->processId = QStringLiteral("p-1");
    node->userData = { { "a", 1 }, { "b", QVariantList { 1, "x" } } };
    node->deducedData = { { "mass", 2.5 } };
    node->workStepSpecificData = WorkStepSpecificContent<cam::WorkStepType::sheet> { SheetFilter { { "s1", "s2" } } };
    auto& bend = node->replyStateIndicators[1].member<cam::WorkStepType::sheetBending>();
    bend.emplace();
    bend->set(cam::bend::ReplyStateIndicator::undetectedFeatures, { { 3, 9 } });
    bend->set(cam::bend::ReplyStateIndicator::contourInBend);
    auto& laser = node->replyStateIndicators[4].member<cam::WorkStepType::sheetCutting>();
    laser.emplace();
    laser->set(cam::laser::ReplyStateIndicator::unused0);
    graph.addVertex(node);
    graph.graphData().userData() = { { "job", "Auftrag 1" } };

    const auto read = loadDocument(toString(serializeDocumentGraph(graph)));
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    const auto& back = *(*read.graph)[0];
    EXPECT_NE(back.nodeId, node->nodeId);
    EXPECT_NE(back.rootId, node->rootId);
    EXPECT_EQ(back.workStep.type, cam::WorkStepType::sheetBending);
    // The type the options were given for is not stored.
    EXPECT_EQ(back.workStep.internalDetails.createWorkStepOptions,
        (cam::CreateWorkStepOptions { true, false, cam::WorkStepType::undefined }));
    EXPECT_EQ(back.stepStatuses, node->stepStatuses);
    EXPECT_EQ(back.processingState, node->processingState);
    EXPECT_EQ(back.attributes, node->attributes);
    ASSERT_TRUE(back.articleAttributes);
    EXPECT_EQ(back.articleAttributes->userData, node->articleAttributes->userData);
    ASSERT_TRUE(back.initialAttributes);
    EXPECT_TRUE(back.initialAttributes->createWorkStepOptions.flipSide);
    EXPECT_FALSE(back.initialAttributes->createWorkStepOptions.bendCorrection);
    ASSERT_TRUE(back.importAttributes);
    EXPECT_EQ(back.importAttributes->multiplicity, 7);
    EXPECT_EQ(back.processType, ProcessType::tube);
    EXPECT_EQ(back.processId, node->processId);
    EXPECT_EQ(back.userData, node->userData);
    EXPECT_EQ(back.deducedData, node->deducedData);
    EXPECT_EQ(back.workStepSpecificData, node->workStepSpecificData);
    EXPECT_EQ(back.replyStateIndicators, node->replyStateIndicators);
    EXPECT_EQ(read.graph->graphData().userData(), graph.graphData().userData());
}

// Nodes after the first and reply-state maps after a node's first are
// written without asking the archive for their class versions; records whose
// type first occurs in such a node or map must still carry their version
// there, where reading expects it.
TEST(ProjectFile, RecordsFirstMetInLaterNodesAndMapsRoundTrip)
{
    DocumentGraph graph;
    auto first = createGraphNode();
    first->articleAttributes = std::make_shared<ArticleAttributes>();
    graph.addVertex(first);
    auto second = createGraphNode();
    second->articleAttributes = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "name", "B" } } });
    second->importAttributes = ImportGraphNodeAttributes { 3 };
    auto& bend = second->replyStateIndicators[2].member<cam::WorkStepType::sheetBending>();
    bend.emplace();
    bend->set(cam::bend::ReplyStateIndicator::undetectedFeatures, { { 1, 2 } });
    graph.addVertex(second);
    auto third = createGraphNode();
    third->articleAttributes = std::make_shared<ArticleAttributes>();
    third->initialAttributes = InitialGraphNodeAttributes { { true, true, cam::WorkStepType::undefined } };
    third->userData = { { "c", 3 } };
    auto& laser = third->replyStateIndicators[3].member<cam::WorkStepType::sheetCutting>();
    laser.emplace();
    laser->set(cam::laser::ReplyStateIndicator::unused0);
    auto& later = third->replyStateIndicators[4].member<cam::WorkStepType::sheetBending>();
    later.emplace();
    later->set(cam::bend::ReplyStateIndicator::contourInBend);
    graph.addVertex(third);

    const auto read = loadDocument(toString(serializeDocumentGraph(graph)));
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    ASSERT_EQ(read.graph->numVertices(), 3u);
    for (std::uint32_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const auto& written = *graph[v];
        const auto& back = *(*read.graph)[v];
        EXPECT_EQ(back.importAttributes.has_value(), written.importAttributes.has_value());
        EXPECT_EQ(back.initialAttributes.has_value(), written.initialAttributes.has_value());
        EXPECT_EQ(back.userData, written.userData);
        ASSERT_TRUE(back.articleAttributes);
        EXPECT_EQ(back.articleAttributes->userData, written.articleAttributes->userData);
        EXPECT_EQ(back.replyStateIndicators, written.replyStateIndicators);
    }
    EXPECT_EQ((*read.graph)[1]->importAttributes->multiplicity, 3);
    EXPECT_TRUE((*read.graph)[2]->initialAttributes->createWorkStepOptions.bendCorrection);
}

TEST(ProjectFile, SharedNodeIsOneRecordAndOneObject)
{
    DocumentGraph graph;
    const auto node = createGraphNode();
    graph.addVertex(node);
    graph.addVertex(node);
    const auto archive = archiveOf(serializeDocumentGraph(graph));
    // The second vertex is the bare id of the first, right before the graph data.
    ArchiveBuilder graphData;
    const auto tail = ArchiveBuilder().u32(1).str() + currentGraphData(graphData).str();
    ASSERT_GE(archive.size(), tail.size());
    EXPECT_EQ(hex(archive.substr(archive.size() - tail.size())), hex(tail));

    const auto read = loadDocument(toString(serializeDocumentGraph(graph)));
    ASSERT_TRUE(read.graph);
    EXPECT_EQ((*read.graph)[0], (*read.graph)[1]);
    // Rule A rejects a node held by two vertices.
    EXPECT_EQ(read.status, DocumentFileReadStatus::inconsistentGraph);
}

TEST(ProjectFile, ReadStatuses)
{
    const auto empty = archiveStart(0, 0);
    auto withGraphData = [](ArchiveBuilder b) { return currentGraphData(b).str(); };
    auto headerVersion = [&](std::uint32_t version) {
        ArchiveBuilder b;
        b.u8(1).u32(version).bytes(empty.str().substr(5));
        return projectFile(currentGraphData(b).str());
    };
    auto arcTo = [&](std::uint32_t target) {
        auto b = archiveStart(1, 1);
        b.firstPointer(1).u32(0).u32(9);
        defaultWorkStep(b, true);
        defaultContentTail(b, true, 0);
        b.u32(0).u32(target).u32(0).u64(0);
        return projectFile(currentGraphData(b).str());
    };
    // The presence byte of the initial attributes neither 0 nor 1.
    auto badFlag = [&] {
        auto b = archiveStart(1, 0);
        b.firstPointer(1).u32(0).u32(9);
        defaultWorkStep(b, true);
        defaultContentTail(b, true, 0);
        auto archive = currentGraphData(b).str();
        // Behind the pointer id and versions (12), the work step (47), the
        // statuses and state (24), the node attributes (16), the article id (4).
        const auto at = archiveStart(1, 0).str().size() + 12 + 47 + 24 + 16 + 4;
        EXPECT_EQ(archive[at], '\x01');
        archive[at] = 3;
        return projectFile(archive);
    };
    // The node's article attributes named by the id of the node itself.
    auto articleIsTheNode = [&] {
        auto b = archiveStart(1, 0);
        b.firstPointer(1).u32(0).u32(9);
        defaultWorkStep(b, true);
        defaultContentTail(b, true, 1);
        return projectFile(currentGraphData(b).str());
    };
    // Two default nodes, the second one null (pointer id 0) when asked, with
    // the arc 0 -> 1 stored `arcs` times, at a migration level: the
    // migrations of levels 0 and 1 walk the graph before it is checked.
    auto twoNodes = [&](bool secondIsNull, int arcs, std::int32_t level) {
        auto b = archiveStart(2, static_cast<std::uint32_t>(arcs));
        b.firstPointer(1).u32(0).u32(9);
        defaultWorkStep(b, true);
        defaultContentTail(b, true, 0);
        if (secondIsNull) {
            b.u32(0);
        } else {
            b.firstPointer(2);
            defaultWorkStep(b, false);
            defaultContentTail(b, false, 0);
        }
        for (int i = 0; i < arcs; ++i) {
            b.u32(0).u32(1);
            if (i == 0) {
                b.u32(0);
            }
            b.u64(0);
        }
        return projectFile(b.u32(3).emptyMap().i32(level).str());
    };
    struct Case {
        std::string name;
        std::string bytes;
        bool isDocumentFile;
        DocumentFileReadStatus status;
    };
    std::vector<Case> cases {
        { "empty", "", false, DocumentFileReadStatus::undefinedError },
        { "short signature", std::string(documentFileMagic.substr(0, 8)), false,
            DocumentFileReadStatus::undefinedError },
        { "other signature",
            "\xBE\x0A\x1D\x1D\xAE"
            "Kelp"
                + projectFile(withGraphData(empty)).substr(9),
            false, DocumentFileReadStatus::undefinedError },
        { "no gzip member", std::string(documentFileMagic) + "not gzip at all", true,
            DocumentFileReadStatus::undefinedError },
        { "valid", projectFile(withGraphData(empty)), true, DocumentFileReadStatus::success },
        { "header version 0", headerVersion(0), true, DocumentFileReadStatus::versionMismatch },
        { "header version 2", headerVersion(2), true, DocumentFileReadStatus::unsupportedVersion },
        { "arc to itself", arcTo(0), true, DocumentFileReadStatus::inconsistentGraph },
        { "arc index V", arcTo(1), true, DocumentFileReadStatus::undefinedError },
        { "flag byte 3", badFlag(), true, DocumentFileReadStatus::undefinedError },
        { "pointer id of another type", articleIsTheNode(), true, DocumentFileReadStatus::undefinedError },
        { "truncated archive", projectFile(withGraphData(empty).substr(0, 40)), true,
            DocumentFileReadStatus::undefinedError },
        { "vertex count beyond the data", projectFile(withGraphData(archiveStart(100000000, 0))), true,
            DocumentFileReadStatus::undefinedError },
    };
    for (const std::int32_t level : { 0, 1, 2 }) {
        const auto at = " at level " + std::to_string(level);
        cases.push_back(
            { "two nodes, one arc" + at, twoNodes(false, 1, level), true, DocumentFileReadStatus::success });
        cases.push_back({ "null node" + at, twoNodes(true, 1, level), true, DocumentFileReadStatus::undefinedError });
        cases.push_back(
            { "arc stored twice" + at, twoNodes(false, 2, level), true, DocumentFileReadStatus::undefinedError });
    }
    for (const auto& c : cases) {
        const auto read = loadDocument(c.bytes);
        EXPECT_EQ(read.isDocumentFile, c.isDocumentFile) << c.name;
        EXPECT_EQ(read.status, c.status) << c.name;
    }
}

// A record of a class version above this program's, wherever it stands in
// the file, was written by a newer program: the file is refused as of an
// unsupported version, not as damaged, and the warning names the record,
// the version found and the newest this program reads.
TEST(ProjectFile, RecordsOfANewerVersionAreUnsupported)
{
    // One default node with an arc to a second one; every record is at its
    // current version, each at the first place it occurs.
    auto b = archiveStart(2, 1);
    b.firstPointer(1).u32(0).u32(9);
    defaultWorkStep(b, true);
    defaultContentTail(b, true, 0);
    b.firstPointer(2);
    defaultWorkStep(b, false);
    defaultContentTail(b, false, 0);
    b.u32(0).u32(1).u32(0).u64(0);
    const std::string current = currentGraphData(b).str();
    ASSERT_EQ(loadDocument(projectFile(current)).status, DocumentFileReadStatus::success);

    const std::size_t node = archiveStart(1, 0).str().size();
    struct Case {
        const char* type;
        // Where the record's class version stands, and the version there.
        std::size_t at;
        std::uint32_t known;
    };
    const Case cases[] = {
        { "kelo::FileHeader", 1, 1 },
        { "kelo::storedgraph::StoredGraph", 25, 0 },
        { "kelo::GraphNode", node + 4, 0 },
        { "kelo::GraphNodeContent", node + 8, 9 },
        { "kelo::cam::WorkStep", node + 12, 3 },
        { "kelo::cam::storedstep::StoredInternalDetails", node + 41, 2 },
        { "kelo::cam::CreateWorkStepOptions", node + 53, 3 },
        { "kelo::storednode::StoredAttributes", node + 83, 0 },
        { "kelo::storednode::StoredReplyStateMap", node + 133, 11 },
        // The arc's data behind the two nodes, its source and target.
        { "kelo::storedgraph::StoredArcData", current.size() - 20 - 8 - 4, 0 },
        { "kelo::storedgraph::StoredGraphData", current.size() - 20, 3 },
    };
    for (const auto& c : cases) {
        for (const std::uint32_t stored : { c.known + 1, std::numeric_limits<std::uint32_t>::max() }) {
            std::string archive = current;
            ASSERT_EQ(archive.substr(c.at, 4), ArchiveBuilder().u32(c.known).str()) << c.type;
            archive.replace(c.at, 4, ArchiveBuilder().u32(stored).str());
            const testing::LogCapture log;
            const auto read = loadDocument(projectFile(archive));
            EXPECT_TRUE(read.isDocumentFile) << c.type;
            EXPECT_EQ(read.status, DocumentFileReadStatus::unsupportedVersion) << c.type << " " << stored;
            const std::string refusal = "Project file refused: unsupported version " + std::to_string(stored) + " of "
                + c.type + " (this program reads up to version " + std::to_string(c.known) + ")";
            const auto warnings = log.messages(spdlog::level::warn);
            EXPECT_EQ(warnings, std::vector<std::string> { refusal }) << c.type;
        }
    }
}

TEST(ProjectFile, ForeignByteOrderIsSwapped)
{
    ArchiveBuilder b;
    b.u8(0).bytes(std::string("\x00\x00\x00\x01", 4)).u32(0).u32(0).u32(0).u64(0).u32(0).u32(0).u32(0);
    b.bytes(std::string("\x00\x00\x00\x03", 4)).bytes(std::string("\x00\x00\x00\x00\x00\x00\x00\x02", 8));
    b.bytes("{}").bytes(std::string("\x00\x00\x00\x07", 4));
    const auto read = loadDocument(projectFile(b.str()));
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    EXPECT_EQ(read.graph->graphData().migrationLevel(), 7);
}

TEST(ProjectFile, OlderGraphDataVersions)
{
    // Graph data of versions 0 and 1 end with the project's attachments: the
    // attachment's class version before the first one, then its name and
    // data. Version 0 attachments held raw bytes, zero bytes included.
    const std::string pdf("%PDF\0\x01rest", 10);
    struct Case {
        const char* name;
        std::string graphData;
        QVariantMap userData;
        std::int32_t level;
        DocumentFileReadStatus status = DocumentFileReadStatus::success;
        // A text the refusal names, when the record is refused.
        std::string refusal = {};
    };
    const Case cases[] = {
        { "v0", ArchiveBuilder().u32(0).text("title").u32(0).u64(1).u32(0).text("drawing.pdf").text(pdf).str(), {}, 0 },
        { "v0 without attachments", ArchiveBuilder().u32(0).text("title").u32(0).u64(0).str(), {}, 0 },
        { "v1",
            ArchiveBuilder()
                .u32(1)
                .text("title")
                .u64(2)
                .u32(1)
                .text("a.txt")
                .text("first")
                .text("b.txt")
                .text("second")
                .str(),
            {}, 0 },
        { "v1, attachment of a newer version",
            ArchiveBuilder().u32(1).text("title").u64(1).u32(2).text("a.txt").text("first").str(), {}, 0,
            DocumentFileReadStatus::unsupportedVersion,
            "unsupported version 2 of kelo::storednode::LegacyAttachment (this program reads up to version 1)" },
        { "v2", ArchiveBuilder().u32(2).text("{\"a\": 1}").str(), { { "a", 1 } }, 0 },
        { "v2 not an object", ArchiveBuilder().u32(2).text("[1]").str(), {}, 0 },
        { "v3", ArchiveBuilder().u32(3).text("{}").i32(1).str(), {}, 1 },
        // A newer program may store more after the level: reading it as
        // version 3 would put the rest of the file out of step.
        { "v4 is refused", ArchiveBuilder().u32(4).text("{}").i32(5).str(), {}, 0,
            DocumentFileReadStatus::unsupportedVersion,
            "unsupported version 4 of kelo::storedgraph::StoredGraphData (this program reads up to version 3)" },
    };
    for (const auto& c : cases) {
        const testing::LogCapture log;
        const auto read = loadDocument(projectFile(archiveStart(0, 0).bytes(c.graphData).str()));
        EXPECT_EQ(read.status, c.status) << c.name;
        if (c.status != DocumentFileReadStatus::success) {
            const auto messages = log.messages(spdlog::level::warn);
            EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
                return m.find(c.refusal) != std::string::npos;
            })) << c.name;
            continue;
        }
        ASSERT_TRUE(read.graph) << c.name;
        EXPECT_EQ(read.graph->graphData().userData(), c.userData) << c.name;
        EXPECT_EQ(read.graph->graphData().migrationLevel(), c.level) << c.name;
    }
}

// A project of graph data version 0 whose node is also old: the attachment's
// class version stands before its first occurrence in the archive, wherever
// that is, and not again.
TEST(ProjectFile, AttachmentVersionIsWrittenOncePerArchive)
{
    auto b = archiveStart(1, 0);
    b.firstPointer(1).u32(0).u32(4);
    defaultWorkStep(b, true);
    for (int i = 0; i < 5; ++i) {
        b.i32(2);
    }
    // State, node attributes, no article, no initial attributes.
    b.i32(0).u32(0).i32(0).text("").u32(0).absent();
    // One attachment of version 1, then five reply-state sets (kind 0) and one
    // constraint set (kind 3), each set type with its version first; no
    // import attributes, process type, id, data, the legacy work-step-specific
    // data without content.
    b.u64(1).u32(1).text("n.txt").text("node");
    b.u32(0);
    for (int i = 0; i < 5; ++i) {
        b.u8(0).u32(0);
    }
    b.u32(0).u8(3).u8(0).u8(0);
    b.absent().i32(0).text("").emptyMap().i32(0);
    // The graph data: its attachments carry no version entry.
    b.u32(0).text("title").u32(0).u64(1).text("g.txt").text("graph");
    const auto read = loadDocument(projectFile(b.str()));
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    EXPECT_EQ(read.graph->numVertices(), 1u);
    EXPECT_EQ(read.graph->graphData().migrationLevel(), 0);
}

TEST(ProjectFile, DecompressedSizeIsCapped)
{
    DocumentGraph graph;
    graph.graphData().userData() = { { "padding", QString(100000, QLatin1Char('x')) } };
    const auto file = toString(serializeDocumentGraph(graph));
    EXPECT_EQ(loadDocument(file, 200000).status, DocumentFileReadStatus::success);
    EXPECT_EQ(loadDocument(file, 50000).status, DocumentFileReadStatus::undefinedError);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    EXPECT_EQ(maxProjectArchiveSize(), defaultMaxProjectArchiveSize);
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
            QCoreApplication::applicationName());
        settings.setValue(QStringLiteral("ProjectFile/max_archive_size"), 50000);
    }
    EXPECT_EQ(maxProjectArchiveSize(), 50000u);
    EXPECT_EQ(loadDocument(file).status, DocumentFileReadStatus::undefinedError);
}

// The run's time limit ends the reading; it is no verdict on the file.
TEST(ProjectFile, ReadingStopsAtTheRunsDeadline)
{
    DocumentGraph graph;
    graph.graphData().userData() = { { "padding", QString(100000, QLatin1Char('x')) } };
    const auto file = toString(serializeDocumentGraph(graph));
    auto stop = std::make_shared<nkcore::RunStop>();
    const nkcore::ScopedRunStop run(stop);
    EXPECT_EQ(loadDocument(file, 200000).status, DocumentFileReadStatus::success);
    stop->requestStop("time limit of 1 s exceeded");
    EXPECT_THROW(loadDocument(file, 200000), nkcore::DeadlineExceeded);
}

} // namespace
} // namespace kelo
