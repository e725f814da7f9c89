/*
 * Feeds archives to a stream buffer that turns them into gzip, and compares the finished bytes
 * with those of compressing the whole archive in one call. An archive goes through a std::ostream
 * over the sink, and finish() then hands back the file: the given prefix followed by one gzip
 * member. Generated archives probe sizes around the block size, abandoned writes and several sinks
 * in parallel, and a large document graph takes the same comparison through saving and loading.
 */
#include "documentgraph/gziparchivesink.h"

#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/base/documentgraph/projectfilebytes.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kelo {
namespace {

using detail::GzipArchiveSink;
constexpr std::size_t block = GzipArchiveSink::blockSize;

// Decompressed by zlib itself, so that the member is checked apart from the
// reader of project files.
std::string inflateIndependently(std::string_view member)
{
    z_stream stream {};
    // 15 is the largest window, and adding 16 makes inflate accept only the gzip format; a raw or
    // zlib stream would end the loop with an error.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    stream.avail_in = static_cast<uInt>(member.size());
    std::string out;
    std::vector<char> buffer(1 << 16);
    int rc = Z_OK;
    // A truncated member ends the loop too: inflate reports Z_BUF_ERROR once it can make no
    // progress, and the check for Z_STREAM_END then fails.
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - stream.avail_out);
    }
    EXPECT_EQ(rc, Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "nothing follows the member";
    inflateEnd(&stream);
    return out;
}

// Runs of repeated records between stretches of noise: deflate finds matches
// across block ends, and the noise makes its output outgrow a small guess.
std::string sampleArchive(std::size_t size, std::uint32_t seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same archive in each run.
    std::mt19937 random(seed);
    std::string archive;
    archive.reserve(size);
    while (archive.size() < size) {
        if (random() % 4 == 0) {
            for (int i = 0; i < 3000 && archive.size() < size; ++i) {
                archive += static_cast<char>(random());
            }
        } else {
            const std::string record = "node " + std::to_string(random() % 100) + " laser-1 1.4301 ";
            for (int i = 0; i < 200 && archive.size() < size; ++i) {
                archive += record[static_cast<std::size_t>(i) % record.size()];
            }
        }
    }
    return archive;
}

// Pieces of the sizes archives write (single bytes, words, strings) and
// pieces longer than a block.
void writeInPieces(std::ostream& out, std::string_view archive)
{
    // A piece of block + 5 bytes crosses at least one block end wherever it starts. Single bytes
    // go through put, which reaches the stream buffer by another way than write.
    static constexpr std::size_t pieces[] = { 1, 4, 8, 13, 1, 8, 300, block + 5, 2, 4096 };
    std::size_t at = 0;
    for (std::size_t i = 0; at < archive.size(); ++i) {
        const std::size_t n = std::min(pieces[i % std::size(pieces)], archive.size() - at);
        if (n == 1) {
            out.put(archive[at]);
        } else {
            out.write(archive.data() + at, static_cast<std::streamsize>(n));
        }
        at += n;
    }
}

std::string toString(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

TEST(GzipArchiveSink, GivesTheBytesOfOneDeflateCallAtEverySizeAroundABlock)
{
    struct Case {
        std::size_t size;
        std::size_t expected; // the sink's guess of the size
    };
    // The guess is tried too small, about right and far too large, as it must not change the
    // result. The sizes lie a byte either side of a block end, and 3 * block + 777 leaves a partly
    // filled fourth block.
    const Case cases[] = {
        { 0, 0 },
        { 1, 64 },
        { block - 1, block },
        { block, 100 },
        { block + 1, 100 },
        { 3 * block + 777, 100 },
        { 5 * block + 1, 20 * block },
    };
    std::uint32_t seed = 1;
    for (const auto& c : cases) {
        const auto archive = sampleArchive(c.size, seed++);
        GzipArchiveSink sink(documentFileMagic, c.expected);
        std::ostream out(&sink);
        writeInPieces(out, archive);
        ASSERT_TRUE(out);
        // Counts the bytes before compression, and is asked before finish().
        EXPECT_EQ(sink.size(), archive.size());
        const auto file = toString(sink.finish());
        EXPECT_EQ(file, std::string(documentFileMagic) + detail::gzipArchive(archive)) << "size " << c.size;
        const std::string_view member = std::string_view(file).substr(documentFileMagic.size());
        EXPECT_EQ(inflateIndependently(member), archive) << "size " << c.size;
        EXPECT_EQ(detail::gunzipArchive(member, defaultMaxProjectArchiveSize), archive) << "size " << c.size;
    }
}

TEST(GzipArchiveSink, AnArchiveThatThrowsHalfWayLeavesNoWorkerBehind)
{
    const auto archive = sampleArchive(4 * block, 7);
    // Stops before the first block is full, just after it, and in the fourth block with three full
    // ones behind it.
    for (const std::size_t stopAt : { block / 2, block + 1, 3 * block + 10 }) {
        // The throw unwinds the stream and the sink with finish() not called, so ending the work
        // in progress falls to the sink's destructor.
        EXPECT_THROW(
            {
                GzipArchiveSink sink(documentFileMagic, 100);
                std::ostream out(&sink);
                out.write(archive.data(), static_cast<std::streamsize>(stopAt));
                throw std::runtime_error("record refused");
            },
            std::runtime_error);
    }
    // Still sound afterwards, on this thread and on others at once.
    std::vector<std::string> files(4);
    std::vector<std::thread> writers;
    for (std::size_t t = 0; t < files.size(); ++t) {
        writers.emplace_back([&, t] {
            // With an empty prefix the result is the bare gzip member, which can be compared with
            // gzipArchive directly.
            GzipArchiveSink sink({}, 100);
            std::ostream out(&sink);
            writeInPieces(out, archive);
            files[t] = toString(sink.finish());
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    const auto expected = detail::gzipArchive(archive);
    for (const auto& file : files) {
        EXPECT_EQ(file, expected);
    }
}

TEST(GzipArchiveSink, AProjectOfManyBlocksIsOneMemberOfItsArchiveAndReadsBack)
{
    DocumentGraph graph;
    const QString note = QStringLiteral("deburr both sides, then check the flat form against drawing ");
    for (int i = 0; i < 3000; ++i) {
        auto node = createGraphNode();
        node->processId = QStringLiteral("laser-%1").arg(i % 7);
        node->articleAttributes = std::make_shared<ArticleAttributes>(
            ArticleAttributes { { { "name", QStringLiteral("Part %1").arg(i) } } });
        node->initialAttributes = InitialGraphNodeAttributes { { true, false, cam::WorkStepType::undefined } };
        node->userData = { { "note", note + QString::number(i) }, { "priority", i % 5 } };
        graph.addVertex(std::move(node));
    }
    const auto file = toString(serializeDocumentGraph(graph));
    ASSERT_EQ(file.substr(0, documentFileMagic.size()), documentFileMagic);
    const std::string_view member = std::string_view(file).substr(documentFileMagic.size());
    const auto archive = detail::gunzipArchive(member, defaultMaxProjectArchiveSize);
    ASSERT_TRUE(archive);
    EXPECT_GT(archive->size(), 2 * block) << "the project must span several blocks";
    // Compressing the unpacked archive again in one call must give the same bytes, so the way the
    // project was cut into blocks leaves no trace in the file.
    EXPECT_EQ(std::string(member), detail::gzipArchive(*archive));
    const auto read = loadDocument(file);
    ASSERT_EQ(read.status, DocumentFileReadStatus::success);
    ASSERT_EQ(read.graph->numVertices(), graph.numVertices());
    // The last of the 3000 nodes; its note ends in its own number, so a shifted vertex order would
    // show here.
    EXPECT_EQ((*read.graph)[2999]->userData, graph[2999]->userData);
}

} // namespace
} // namespace kelo
