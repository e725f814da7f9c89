// Node contents of every older version, and the other older records, from
// hand-built archives; the migrations; damaged files.

#include "archivebuilder.h"

#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/testing/damagedbytes.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace kelo {
namespace {

using testing::ArchiveBuilder;
using testing::archiveStart;
using testing::defaultWorkStep;
using testing::inflateMember;
using testing::projectFile;

// The explicit size keeps zero bytes, which binary files contain, from ending the string early.
std::string toString(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Five flag sets, one in each representation and one of an unknown kind.
void fiveReplyStateFlagSets(ArchiveBuilder& b, bool first, std::uint32_t classVersion = 0)
{
    // The class version stands once, before the first set. Each set then begins with a byte for
    // its representation. Three of them mark positions 0 and 13: 0x2001 is bit 13 plus bit 0, the
    // text has its ones at the first and fourteenth character, and 0x80 0x04 read from the high
    // bit gives 0 and 8 + 5 = 13. The unknown kind 9 has nothing after its byte.
    if (first) {
        b.u32(classVersion);
    }
    b.u8(0).u32(0x2001);
    b.u8(1).u64(3);
    b.u8(2).text("10000000000001");
    b.u8(3).u8(0x80).u8(0x04);
    b.u8(9);
}

// The versions of the records nested in a node content.
struct NestedVersions {
    // The defaults are the newest versions that are read: one higher in any of the first three is
    // refused, as the table of cases below shows. A test changes just the member it is about.
    std::uint32_t article = 1;
    std::uint32_t initial = 2;
    std::uint32_t attachment = 1;
    // The class version of both legacy flag set kinds.
    std::uint32_t flags = 0;
    // The data of the one legacy attachment of contents 0 and 1.
    std::string attachmentData = std::string("\x00\x01\x02", 3);
};

// One node of content version `version` with every member it has set, in a
// graph of one vertex.
std::string contentOfVersion(std::uint32_t version, const NestedVersions& nested = {})
{
    auto b = archiveStart(1, 0);
    // The set high bit of the pointer number says that the object's data follow. The content
    // version starts 8 bytes after the archive start, behind two u32 fields; the test for version
    // 10 patches it at that offset, so nothing may be put in between.
    b.firstPointer(1).u32(0).u32(version);
    defaultWorkStep(b, true);
    // Five step statuses, then the processing state 5, which reads as Finished, then the process
    // type 3 and its id.
    b.i32(0).i32(1).i32(0).i32(1).i32(0);
    b.i32(5);
    b.u32(0).i32(3).text("pid");
    // The article is the second shared object after the node, hence number 2.
    b.firstPointer(2).u32(nested.article).text("{\"k\": \"v\"}");
    // Initial attributes with the options, whose version the work step
    // already wrote; version 0 had a text first.
    b.present().u32(nested.initial);
    if (nested.initial == 0) {
        b.text("dropped");
    }
    // The two option flags, the first of which is flipSide. They have no version in front because
    // a class version is stored once per archive.
    b.u8(1).u8(0);
    // The part that differs most between versions. Contents 0 to 4 have an attachment list, here
    // with one entry in 0 and 1 and empty after that. Contents 2 to 6 have five flag sets, and 3
    // to 5 one more set of eleven flags: 0xFF 0xE0 is 8 + 3 ones, and the text of version 5 has
    // eleven characters. From 7 on nothing stands here; the maps further down take over.
    switch (version) {
    case 0:
    case 1:
        b.u64(1).u32(nested.attachment).text("drawing.pdf").text(nested.attachmentData);
        b.u32(nested.flags).u8(2).text("10000000000001");
        break;
    case 2:
        b.u64(0);
        fiveReplyStateFlagSets(b, true, nested.flags);
        break;
    case 3:
    case 4:
        b.u64(0);
        fiveReplyStateFlagSets(b, true, nested.flags);
        b.u32(nested.flags).u8(3).u8(0xFF).u8(0xE0);
        break;
    case 5:
        fiveReplyStateFlagSets(b, true, nested.flags);
        b.u32(nested.flags).u8(2).text("11111111111");
        break;
    case 6:
        fiveReplyStateFlagSets(b, true, nested.flags);
        break;
    default:
        break;
    }
    // The import attributes with multiplicity 4. They come right after the legacy records, so
    // reading a 4 shows that the reader skipped exactly the right number of bytes.
    b.present().u32(0).i32(4);
    if (version >= 1) {
        b.i32(7).text("proc").text("{\"u\": 1}");
    }
    if (version >= 4) {
        // Older and current work-step-specific data: the empty alternative.
        b.i32(0);
    }
    if (version >= 7) {
        // Maps of six work-step positions; the bending map of one position.
        b.u32(6);
        // Each of the five steps has one optional per position, so 5 * 6 = 30 entries in all. Just
        // the sixth entry of the first step is filled, the one that reads back as its bending
        // indicators.
        for (int position = 0; position < 6; ++position) {
            if (position == 5) {
                b.present().u32(1).present();
            } else {
                b.absent();
            }
        }
        for (int step = 1; step < 5; ++step) {
            for (int position = 0; position < 6; ++position) {
                b.absent();
            }
        }
    }
    if (version >= 9) {
        b.text("{\"d\": 2}");
    }
    // The graph's own data come last: class version, user data and the migration level 2. The
    // level has to stay the final field, as withMigrationLevel replaces the last four bytes.
    return b.u32(3).text("{}").i32(2).str();
}

TEST(NodeContentVersions, EveryVersionReads)
{
    for (std::uint32_t version = 0; version <= 9; ++version) {
        const auto read = loadDocument(projectFile(contentOfVersion(version)));
        ASSERT_EQ(read.status, DocumentFileReadStatus::success) << "version " << version;
        const auto& node = *(*read.graph)[0];
        // The values are uneven on purpose of the layout: a reader that slips by one field in any
        // version would not get 0, 1, 0, 1, 0 followed by the right state and texts.
        EXPECT_EQ(node.stepStatuses, (std::array<std::int32_t, 5> { 0, 1, 0, 1, 0 })) << version;
        EXPECT_EQ(node.processingState, GraphNodeProcessingState::Finished) << version;
        EXPECT_EQ(node.attributes, (GraphNodeAttributes { static_cast<ProcessType>(3), "pid" })) << version;
        ASSERT_TRUE(node.articleAttributes) << version;
        EXPECT_EQ(node.articleAttributes->userData, (QVariantMap { { "k", "v" } })) << version;
        ASSERT_TRUE(node.initialAttributes) << version;
        EXPECT_TRUE(node.initialAttributes->createWorkStepOptions.flipSide) << version;
        ASSERT_TRUE(node.importAttributes) << version;
        EXPECT_EQ(node.importAttributes->multiplicity, 4) << version;
        // Process type, process id and user data are stored from version 1 on; version 0 must
        // leave the defaults.
        EXPECT_EQ(node.processType, version >= 1 ? static_cast<ProcessType>(7) : ProcessType::undefined) << version;
        EXPECT_EQ(node.processId, version >= 1 ? QString("proc") : QString()) << version;
        EXPECT_EQ(node.userData, (version >= 1 ? QVariantMap { { "u", 1 } } : QVariantMap())) << version;
        EXPECT_EQ(node.workStepSpecificData.index(), 0u) << version;
        EXPECT_EQ(node.deducedData, (version >= 9 ? QVariantMap { { "d", 2 } } : QVariantMap())) << version;
        const auto& bend = node.replyStateIndicators[0].member<cam::WorkStepType::sheetBending>();
        if (version >= 7) {
            // The stored version says how many positions there are.
            ASSERT_TRUE(bend.has_value()) << version;
            EXPECT_TRUE(bend->has(cam::bend::ReplyStateIndicator::undefinedError));
            EXPECT_FALSE(bend->has(cam::bend::ReplyStateIndicator::undetectedFeatures));
        } else {
            // The older flag sets are read to get past them, but their flags are not carried over
            // into the maps.
            for (const auto& map : node.replyStateIndicators) {
                EXPECT_TRUE(map.empty()) << version;
            }
        }
    }
}

TEST(NodeContentVersions, LegacyFlagSetsReadWhateverTheirClassVersion)
{
    // The number is read and otherwise ignored, even the largest u32. Contents from 7 on hold no
    // such sets, so the loop ends at 6.
    for (const std::uint32_t flags : { 1u, 7u, 0xFFFFFFFFu }) {
        for (std::uint32_t version = 0; version <= 6; ++version) {
            NestedVersions nested;
            nested.flags = flags;
            const auto read = loadDocument(projectFile(contentOfVersion(version, nested)));
            ASSERT_EQ(read.status, DocumentFileReadStatus::success) << "version " << version << ", flags " << flags;
            const auto& node = *(*read.graph)[0];
            ASSERT_TRUE(node.importAttributes) << version;
            EXPECT_EQ(node.importAttributes->multiplicity, 4) << version;
        }
    }
}

TEST(NodeContentVersions, VersionAboveNineIsRefused)
{
    auto archive = contentOfVersion(9);
    // The offset skips the pointer number and the u32 after it, four bytes each. The low byte of
    // the version comes first, so writing 10 there turns 9 into 10.
    archive[archiveStart(1, 0).str().size() + 8] = 10;
    // Has to exist before the load, or the warning would not be captured.
    const testing::LogCapture log;
    EXPECT_EQ(loadDocument(projectFile(archive)).status, DocumentFileReadStatus::unsupportedVersion);
    EXPECT_EQ(log.messages(spdlog::level::warn),
        std::vector<std::string> { "Project file refused: unsupported version 10 of kelo::GraphNodeContent (this "
                                   "program reads up to version 9)" });
}

TEST(NodeContentVersions, AttachmentsAndInitialAttributesOfEveryVersion)
{
    struct Case {
        const char* name;
        std::uint32_t content;
        NestedVersions nested;
        bool reads;
    };
    // Takes the versions of the initial attributes and of the attachment, in that order. The
    // attachment arguments have an effect in contents 0 and 1 alone, since contentOfVersion writes
    // no attachment elsewhere.
    const auto nested = [](std::uint32_t initial, std::uint32_t attachment, std::string data = "x") {
        NestedVersions n;
        n.initial = initial;
        n.attachment = attachment;
        n.attachmentData = std::move(data);
        return n;
    };
    NestedVersions newerArticle;
    newerArticle.article = 2;
    const Case cases[] = {
        // Raw bytes that are no text: a zero byte first, then bytes that are
        // no UTF-8; the record after the attachment must still be in step.
        { "attachment v0 with raw bytes", 0, nested(2, 0, std::string("\x00\xff\xfe pdf", 7)), true },
        { "attachment v0 without data", 1, nested(2, 0, ""), true },
        { "attachment v1", 1, nested(2, 1), true },
        { "initial attributes v0", 0, nested(0, 1), true },
        { "initial attributes v1", 9, nested(1, 1), true },
        { "initial attributes v1 in an old content", 1, nested(1, 0), true },
        { "attachment v2", 0, nested(2, 2), false },
        { "initial attributes v3", 9, nested(3, 1), false },
        { "article attributes v2", 9, newerArticle, false },
    };
    for (const Case& c : cases) {
        const auto read = loadDocument(projectFile(contentOfVersion(c.content, c.nested)));
        if (!c.reads) {
            // Records of a newer program: the file is not damaged.
            EXPECT_EQ(read.status, DocumentFileReadStatus::unsupportedVersion) << c.name;
            continue;
        }
        ASSERT_EQ(read.status, DocumentFileReadStatus::success) << c.name;
        const auto& node = *(*read.graph)[0];
        ASSERT_TRUE(node.initialAttributes) << c.name;
        // Both flags come out the same for each version that is read: the leading text of version
        // 0 is dropped and does not shift them.
        EXPECT_EQ(node.initialAttributes->createWorkStepOptions, (cam::CreateWorkStepOptions { true, false }))
            << c.name;
        ASSERT_TRUE(node.importAttributes) << c.name;
        // In contents 0 and 1 this value follows the attachment, so it would be wrong if raw data
        // had been read with the wrong length.
        EXPECT_EQ(node.importAttributes->multiplicity, 4) << c.name;
        EXPECT_EQ(node.articleAttributes->userData, (QVariantMap { { "k", "v" } })) << c.name;
    }
}

TEST(NodeContentVersions, OlderNestedRecords)
{
    // Article attributes v0 (a text and an attachment list), initial
    // attributes v0 (a text first) and work-step options v2 (an optional
    // number after the flags).
    auto b = archiveStart(1, 0);
    b.firstPointer(1).u32(0).u32(9);
    // Written out instead of calling defaultWorkStep, because that helper fixes the options at
    // version 3 and this record needs version 2.
    b.u32(3).i32(0).u32(0).u32(0).absent().u32(0).u32(0).i32(0).u32(2).u32(0).u32(0);
    // Version 2 of the options: two flags, then an optional number, present here with 0.5. The
    // number is read and dropped; the flags false and true remain.
    b.u32(2).u8(0).u8(1).present().f64(0.5);
    for (int i = 0; i < 5; ++i) {
        b.i32(2);
    }
    b.i32(0).u32(0).i32(0).text("");
    // The attachment version stands before the first entry and is not repeated for the second.
    // Neither the text nor the attachments end up in the user data, which stays empty.
    b.firstPointer(2).u32(0).text("old").u64(2).u32(1).text("a").text("1").text("b").text("2");
    // The options inside are version 2 as well, as stored with the work step, so an optional
    // number must follow the flags; here it is absent.
    b.present().u32(0).text("dropped").u8(1).u8(1).absent();
    b.absent();
    b.i32(0).text("").text("{}").i32(0);
    // Eleven positions for each of five steps make the 55 absent entries that follow.
    b.u32(11);
    for (int i = 0; i < 55; ++i) {
        b.absent();
    }
    b.text("{}").u32(3).text("{}").i32(2);

    const auto read = loadDocument(projectFile(b.str()));
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    const auto& node = *(*read.graph)[0];
    EXPECT_EQ(node.workStep.internalDetails.createWorkStepOptions, (cam::CreateWorkStepOptions { false, true }));
    ASSERT_TRUE(node.articleAttributes);
    EXPECT_TRUE(node.articleAttributes->userData.isEmpty());
    ASSERT_TRUE(node.initialAttributes);
    EXPECT_EQ(node.initialAttributes->createWorkStepOptions, (cam::CreateWorkStepOptions { true, true }));
}

TEST(NodeContentVersions, DamagedLegacyRecordsFail)
{
    auto withFlagText = [](const std::string& text) {
        // Content 6 holds a flag set in text form that can be exchanged. The search includes the
        // kind byte and the length, and the whole record is replaced, so the stored length always
        // fits the new text.
        auto archive = contentOfVersion(6);
        const auto good = ArchiveBuilder().u8(2).text("10000000000001").str();
        const auto at = archive.find(good);
        // An ASSERT cannot be used in a lambda that returns a value. Should the record not be
        // found, replace throws on the bad position and the test still fails.
        EXPECT_NE(at, std::string::npos);
        archive.replace(at, good.size(), ArchiveBuilder().u8(2).text(text).str());
        return projectFile(archive);
    };
    // Only the first 14 characters are used.
    EXPECT_EQ(loadDocument(withFlagText("10000000000001xyz")).status, DocumentFileReadStatus::success);
    // Also 14 characters long, but the last one is neither 0 nor 1 and lies within the part that
    // is used.
    EXPECT_EQ(loadDocument(withFlagText("1000000000000x")).status, DocumentFileReadStatus::undefinedError);
}

// A graph as this program writes it, with its migration level replaced.
std::string withMigrationLevel(const DocumentGraph& graph, std::int32_t level)
{
    // Nine bytes of magic are cut off, then the last four bytes of the archive, the level, are
    // exchanged. projectFile compresses the result again, so checksum and length fit.
    auto archive = inflateMember(toString(serializeDocumentGraph(graph)).substr(9));
    archive.replace(archive.size() - 4, 4, ArchiveBuilder().i32(level).str());
    return projectFile(archive);
}

TEST(Migrations, SheetNodesGetTheirOwnArticle)
{
    DocumentGraph graph;
    // One object for both nodes, the state that the migration from level 0 takes apart.
    const auto article = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "n", 1 } } });
    auto sheet = createGraphNode();
    sheet->workStep.type = cam::WorkStepType::sheet;
    sheet->articleAttributes = article;
    auto cutting = createGraphNode();
    cutting->workStep.type = cam::WorkStepType::sheetCutting;
    cutting->articleAttributes = article;
    graph.addVertex(sheet);
    graph.addVertex(cutting);
    graph.addArc(0, 1);

    for (const std::int32_t level : { 0, 1, 2, 3 }) {
        const auto read = loadDocument(withMigrationLevel(graph, level));
        ASSERT_TRUE(read.graph) << level;
        // The status is not tied to success: the test asks for a graph and for a read that did not
        // fail.
        EXPECT_NE(read.status, DocumentFileReadStatus::undefinedError) << level;
        const auto& g = *read.graph;
        // Migrating does not raise the stored number, so a repaired graph still says 0.
        EXPECT_EQ(g.graphData().migrationLevel(), level) << "the level stays as read";
        ASSERT_TRUE(g[0]->articleAttributes && g[1]->articleAttributes);
        if (level == 0) {
            EXPECT_NE(g[0]->articleAttributes, g[1]->articleAttributes);
            EXPECT_TRUE(g[0]->articleAttributes->userData.isEmpty());
            // A new article also means a new root: the two nodes no longer share their root id.
            EXPECT_NE(g[0]->rootId, g[1]->rootId);
        } else {
            EXPECT_EQ(g[0]->articleAttributes, g[1]->articleAttributes) << level;
        }
    }
}

TEST(Migrations, SheetAndTargetWithoutArticleAttributesGetTheirOwnArticle)
{
    // A sheet and its one target both without article attributes hold the
    // same (null) object: the sheet gets an empty one of its own, so the two
    // are no longer one article.
    DocumentGraph graph;
    auto sheet = createGraphNode();
    sheet->workStep.type = cam::WorkStepType::sheet;
    auto cutting = createGraphNode();
    cutting->workStep.type = cam::WorkStepType::sheetCutting;
    graph.addVertex(sheet);
    graph.addVertex(cutting);
    graph.addArc(0, 1);

    const auto read = deserializeDocumentGraph(withMigrationLevel(graph, 0));
    EXPECT_EQ(read.status, DocumentFileReadStatus::success);
    ASSERT_TRUE(read.graph);
    const auto& g = *read.graph;
    ASSERT_TRUE(g[0]->articleAttributes);
    EXPECT_TRUE(g[0]->articleAttributes->userData.isEmpty());
    EXPECT_NE(g[0]->articleAttributes, g[1]->articleAttributes);
}

TEST(Migrations, CyclicGraphIsRejectedBeforeMigrating)
{
    // Two sheet nodes feeding each other: a level-0 file whose articles
    // cannot be walked.
    auto b = archiveStart(2, 2);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Shared objects are numbered in the order they appear: node 1, its article 2, then node
        // 3. The class versions are written with the first node and left out for the second, which
        // is what the checks on i are for.
        b.firstPointer(i == 0 ? 1 : 3);
        if (i == 0) {
            b.u32(0).u32(9);
        }
        defaultWorkStep(b, i == 0);
        for (int s = 0; s < 5; ++s) {
            b.i32(2);
        }
        b.i32(0);
        if (i == 0) {
            b.u32(0);
        }
        b.i32(0).text("");
        if (i == 0) {
            b.firstPointer(2).u32(1).text("{}");
        } else {
            // A number without the high bit refers back to an object already stored, so both nodes
            // share article 2.
            b.u32(2);
        }
        b.absent().present();
        if (i == 0) {
            b.u32(0);
        }
        b.i32(1).i32(0).text("").text("{}").i32(0);
        if (i == 0) {
            b.u32(11);
        }
        for (int m = 0; m < 55; ++m) {
            b.absent();
        }
        b.text("{}");
    }
    // Two arcs, 0 to 1 and 1 to 0, each with an empty list. The class version, the third number,
    // stands in the first arc only.
    b.u32(0).u32(1).u32(0).u64(0).u32(1).u32(0).u64(0);
    // Graph data of version 2 end after the user data. No level is stored, unlike in the version 3
    // records above, and the file counts as level 0.
    b.u32(2).text("{}");
    const auto read = loadDocument(projectFile(b.str()));
    // The cycle has to be found before the migration walks from sheets to their targets; the
    // status names the graph as the problem, not a failed read.
    EXPECT_EQ(read.status, DocumentFileReadStatus::inconsistentGraph);
}

// A graph with most kinds of records, for damaging.
DocumentGraph sampleGraph()
{
    DocumentGraph graph;
    for (int i = 0; i < 3; ++i) {
        const auto article = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "a", i } } });
        auto node = createGraphNode();
        node->workStep.type = i == 0 ? cam::WorkStepType::sheetBending : cam::WorkStepType::joining;
        // The last node has no article, so the archive also contains a null pointer record.
        node->articleAttributes = i < 2 ? article : nullptr;
        node->initialAttributes = InitialGraphNodeAttributes { { true, true } };
        node->importAttributes = ImportGraphNodeAttributes { 2 };
        node->userData = { { "x", i } };
        node->processId = "p";
        // The first node gets the bending alternative of the step-specific data and the others the
        // sheet one, so that two kinds of the variant are written.
        if (i == 0) {
            DieChoiceMapEntry entry;
            entry.bendDescriptor = 3;
            node->workStepSpecificData
                = WorkStepSpecificContent<cam::WorkStepType::sheetBending> { DieChoiceMap { entry } };
        } else {
            node->workStepSpecificData = WorkStepSpecificContent<cam::WorkStepType::sheet> { SheetFilter { { "s" } } };
        }
        // Each node fills a different step, 0 to 2, so that present and absent entries are mixed.
        auto& laser = node->replyStateIndicators[i].member<cam::WorkStepType::sheetCutting>();
        laser.emplace();
        laser->set(cam::laser::ReplyStateIndicator::undetectedFeatures, { { 1, 2, 3 } });
        graph.addVertex(node);
    }
    // One arc with a source and one without cover both a filled and an empty list.
    graph.addArc(0, 2, ArcData { { cam::IndividualSource {} } });
    graph.addArc(1, 2);
    graph.graphData().userData() = { { "k", 1.5 } };
    return graph;
}

TEST(DamagedFiles, TruncatedAndBitFlippedArchivesGiveAStatus)
{
    const auto archive = inflateMember(toString(serializeDocumentGraph(sampleGraph())).substr(9));
    // Shows that the intact archive loads, so the failures below come from the damage.
    ASSERT_EQ(loadDocument(projectFile(archive)).status, DocumentFileReadStatus::success);
    testing::forEachTruncation(archive, [](const testing::DamagedCopy& copy, std::size_t) {
        EXPECT_NE(loadDocument(projectFile(copy.bytes)).status, DocumentFileReadStatus::success) << copy.what;
    });
    // The copies are packed into a valid gzip member again. A flip may hit a plain value and still
    // load, so just the range of the status is checked.
    testing::forEachFlip(archive, { testing::rotatingBit, 0x80 }, [](const testing::DamagedCopy& copy, std::size_t) {
        const auto read = loadDocument(projectFile(copy.bytes));
        EXPECT_LE(static_cast<int>(read.status), 4) << copy.what;
    });
    // The outer layer too: damaged gzip members are refused.
    const auto file = toString(serializeDocumentGraph(sampleGraph()));
    testing::forEachFlip(file, { 0x10 }, [](const testing::DamagedCopy& copy, std::size_t at) {
        // With the nine bytes of magic in front, header bytes 4 to 9 of the gzip member lie at 13
        // to 18.
        if (at >= 13 && at < 19) {
            // Modification time, extra flags and operating system: readers
            // ignore them.
            return;
        }
        // Here the file is damaged after compression, so nothing fits the flipped byte any more
        // and each remaining position must be refused.
        EXPECT_NE(loadDocument(copy.bytes).status, DocumentFileReadStatus::success) << copy.what;
    });
    testing::forEachTruncation(file, [](const testing::DamagedCopy& copy, std::size_t) {
        EXPECT_NE(loadDocument(copy.bytes).status, DocumentFileReadStatus::success) << copy.what;
    });
}

} // namespace
} // namespace kelo
