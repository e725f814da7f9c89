#include "documentgraph/gzipmember.h"

#include <kelo/base/documentgraph/projectfilebytes.h>
#include <nkcore/deadline.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace kelo {

void writeProjectFileSignature(std::ostream& out)
{
    out.write(documentFileMagic.data(), static_cast<std::streamsize>(documentFileMagic.size()));
}

bool hasDocumentFileMagic(std::istream& in)
{
    std::array<char, documentFileMagic.size()> bytes {};
    try {
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
            return false;
        }
        if (std::string_view(bytes.data(), bytes.size()) == documentFileMagic) {
            return true;
        }
    } catch (...) {
    }
    in.clear();
    in.seekg(0);
    return false;
}

namespace {

// zlib counts in 32 bits: longer inputs are handed over piece by piece.
constexpr std::size_t zlibStep = UINT_MAX;

// Inflate's largest expansion is a little over 1,032 to 1.
constexpr std::uint64_t largestExpansion = 1032;

// Reading checks the run's deadline after every this many bytes it makes.
constexpr std::size_t inflateStep = std::size_t { 1 } << 22;

} // namespace

int detail::beginGzipMember(z_stream& stream, gz_header& header)
{
    const int status = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) {
        return status;
    }
    // No name, no time, no extra field; the system byte says "unknown".
    header = gz_header {};
    header.os = 0xFF;
    deflateSetHeader(&stream, &header);
    return Z_OK;
}

std::size_t detail::gzipArchive(std::string_view archive, char* out, std::size_t capacity)
{
    z_stream stream {};
    gz_header header {};
    if (beginGzipMember(stream, header) != Z_OK) {
        return 0;
    }
    std::size_t in = 0;
    std::size_t written = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t inStep = std::min(archive.size() - in, zlibStep);
        const std::size_t outStep = std::min(capacity - written, zlibStep);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.data() + in));
        stream.avail_in = static_cast<uInt>(inStep);
        stream.next_out = reinterpret_cast<Bytef*>(out + written);
        stream.avail_out = static_cast<uInt>(outStep);
        const bool last = in + inStep == archive.size();
        status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        in += inStep - stream.avail_in;
        written += outStep - stream.avail_out;
        if (status == Z_BUF_ERROR && written < capacity) {
            status = Z_OK; // nothing to do with this piece: hand over the next
        }
    }
    deflateEnd(&stream);
    return status == Z_STREAM_END ? written : 0;
}

std::size_t detail::gzipBound(std::size_t archiveSize)
{
    // deflateBound with a gzip wrapper, for any length: 5 bytes per 16 KiB
    // block of stored data beyond the input, plus header and trailer.
    return archiveSize + archiveSize / 16384 * 5 + archiveSize / 4096 + 64;
}

std::string detail::gzipArchive(std::string_view archive)
{
    std::string result(gzipBound(archive.size()), '\0');
    result.resize(gzipArchive(archive, result.data(), result.size()));
    return result;
}

std::optional<std::string> detail::gunzipArchive(std::string_view member, std::uint64_t maxSize)
{
    // The length that ends the member sizes the result, as far as the member
    // can hold that much and the cap allows; a smaller or damaged length only
    // makes the result grow on the way.
    if (member.size() < 18) {
        return std::nullopt;
    }
    std::uint32_t storedSize = 0;
    for (int i = 0; i < 4; ++i) {
        storedSize |= std::uint32_t { static_cast<unsigned char>(member[member.size() - 4 + i]) } << (8 * i);
    }
    const std::uint64_t plausible
        = std::min<std::uint64_t>({ std::uint64_t { storedSize }, maxSize, largestExpansion * member.size() + 64 });
    std::string result(static_cast<std::size_t>(plausible) + 1, '\0'); // one more: to see the end

    z_stream stream {};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        return std::nullopt;
    }
    std::size_t in = 0;
    std::size_t written = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (written == result.size()) {
            if (result.size() > maxSize) {
                break; // over the cap
            }
            const std::uint64_t grown = std::min<std::uint64_t>(std::uint64_t { result.size() } * 2, maxSize + 1);
            result.resize(static_cast<std::size_t>(grown));
        }
        try {
            nkcore::checkDeadline();
        } catch (...) {
            inflateEnd(&stream);
            throw;
        }
        const std::size_t inStep = std::min(member.size() - in, zlibStep);
        const std::size_t outStep = std::min(result.size() - written, inflateStep);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data() + in));
        stream.avail_in = static_cast<uInt>(inStep);
        stream.next_out = reinterpret_cast<Bytef*>(result.data() + written);
        stream.avail_out = static_cast<uInt>(outStep);
        status = inflate(&stream, Z_NO_FLUSH);
        in += inStep - stream.avail_in;
        written += outStep - stream.avail_out;
        if (status == Z_BUF_ERROR && in < member.size() && written == result.size()) {
            status = Z_OK; // the output was full: grow it
        }
    }
    inflateEnd(&stream);
    // One intact member (zlib checks its CRC and its length) and nothing after it.
    if (status != Z_STREAM_END || in != member.size() || written > maxSize) {
        return std::nullopt;
    }
    result.resize(written);
    return result;
}

} // namespace kelo
