/*
 * Checks the outer bytes of a project file: the 9-byte signature and the gzip member that holds
 * the archive. The writer's output is inflated both by zlib directly and by the project's own
 * reader, so an error that writer and reader share would still show. The reader is then given
 * truncated, altered and oversized members and must return nothing for them.
 */
#include <kelo/base/documentgraph/projectfilebytes.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

namespace kelo {
namespace {

// Decompressed by zlib itself, so the writer is checked independently of the
// reader under test.
std::string inflateIndependently(const std::string& member)
{
    z_stream stream {};
    // 15 is the largest window, 32 KiB, and the added 16 makes zlib accept only the gzip format,
    // with its header and trailer.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    stream.avail_in = static_cast<uInt>(member.size());
    std::string out;
    char buffer[4096];
    int rc = Z_OK;
    // Each pass yields at most 4096 bytes. Input that ends too early makes inflate return an error
    // once it can't progress, so the loop ends there too and the check for Z_STREAM_END fails.
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    EXPECT_EQ(rc, Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "nothing follows the member";
    inflateEnd(&stream);
    return out;
}

// The values repeat after 251 bytes and take in zero, so code that stops at a null byte would
// fail. At 5000 bytes the archive also needs more than one pass through the 4096-byte buffer
// above.
std::string sampleArchive()
{
    std::string archive;
    for (int i = 0; i < 5000; ++i) {
        archive += static_cast<char>(i * 7 % 251);
    }
    return archive;
}

TEST(ProjectFileBytes, Signature)
{
    std::ostringstream out;
    writeProjectFileSignature(out);
    EXPECT_EQ(out.str(),
        std::string("\xBE\x0A\x1D\x1D\xAE"
                    "Kelo",
            9));
    std::ostringstream magic;
    writeDocumentFileMagic(magic);
    EXPECT_EQ(magic.str(), out.str());

    std::istringstream good(out.str() + "rest");
    EXPECT_TRUE(hasDocumentFileMagic(good));
    // A match leaves the stream behind the signature, ready for the member; the mismatch below,
    // which differs only in the ninth byte, puts it back at the start.
    EXPECT_EQ(good.tellg(), 9);

    std::istringstream other("\xBE\x0A\x1D\x1D\xAE"
                             "Kelp and more");
    EXPECT_FALSE(hasDocumentFileMagic(other));
    EXPECT_EQ(other.tellg(), 0);

    std::istringstream shortInput("\xBE\x0A");
    EXPECT_FALSE(hasDocumentFileMagic(shortInput));
}

TEST(ProjectFileBytes, GzipMemberHasAFixedHeaderAndInflatesElsewhere)
{
    const auto archive = sampleArchive();
    const auto member = detail::gzipArchive(archive);
    // The explicit length of 10 is needed because the header contains null bytes. Its time field
    // is zero, so the header doesn't depend on when the file is written.
    EXPECT_EQ(member.substr(0, 10), std::string("\x1F\x8B\x08\0\0\0\0\0\0\xFF", 10));
    EXPECT_EQ(inflateIndependently(member), archive);
    EXPECT_EQ(detail::gunzipArchive(member, defaultMaxProjectArchiveSize), archive);
    EXPECT_EQ(defaultMaxProjectArchiveSize, 2147483648u);
}

TEST(ProjectFileBytes, DamagedOrOversizedMembersGiveNothing)
{
    const auto archive = sampleArchive();
    const auto member = detail::gzipArchive(archive);
    // The cap is inclusive: 5000 bytes pass with a cap of 5000 and fail with 4999.
    EXPECT_FALSE(detail::gunzipArchive(member, archive.size() - 1)) << "over the cap";
    EXPECT_TRUE(detail::gunzipArchive(member, archive.size()));
    EXPECT_FALSE(detail::gunzipArchive("not gzip at all", 1000));
    EXPECT_FALSE(detail::gunzipArchive("", 1000));
    // The cuts fall inside the 10-byte header, just behind it, halfway through, and before the
    // last byte of the trailer.
    for (const std::size_t keep : { std::size_t { 5 }, std::size_t { 12 }, member.size() / 2, member.size() - 1 }) {
        EXPECT_FALSE(detail::gunzipArchive(member.substr(0, keep), 1 << 20)) << "truncated to " << keep;
    }
    auto flipped = member;
    // A gzip member ends with 4 bytes of CRC-32 and 4 bytes of length, so the sixth byte from the
    // end is in the first and the second from the end in the other.
    flipped[flipped.size() - 6] ^= 0x10; // in the CRC-32
    EXPECT_FALSE(detail::gunzipArchive(flipped, 1 << 20));
    flipped = member;
    flipped[flipped.size() - 2] ^= 0x10; // in the length
    EXPECT_FALSE(detail::gunzipArchive(flipped, 1 << 20));
    // A small member that inflates to far more than the cap stops early.
    const auto bomb = detail::gzipArchive(std::string(8 << 20, '\0'));
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(detail::gunzipArchive(bomb, 1 << 20));
}

} // namespace
} // namespace kelo
