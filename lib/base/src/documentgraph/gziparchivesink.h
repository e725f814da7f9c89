#pragma once
// A stream buffer that compresses the archive of a project file while the
// archive is still being written.

#include "documentgraph/archivebuffers.h"

#include <QByteArray>

#include <cstddef>
#include <ios>
#include <memory>
#include <streambuf>
#include <string_view>

namespace kelo::detail {

// Takes the archive's bytes in blocks of a fixed size. Each full block goes
// to deflate on a thread of its own while the next one fills, so that the
// archive costs the longer of writing and compressing instead of their sum.
// An archive of at most one block is compressed on the calling thread when
// it is finished: a thread would cost more than it saves. The bytes are the
// same as gzipArchive's of the whole archive.
class GzipArchiveSink : public std::streambuf {
public:
    static constexpr std::size_t blockSize = std::size_t { 64 } << 10;

    // `prefix` goes in front of the member; `expectedSize` is a guess of the
    // archive's size that sizes the output.
    GzipArchiveSink(std::string_view prefix, std::size_t expectedSize);
    // Without finish(), stops the compressor without waiting for the rest.
    ~GzipArchiveSink() override;
    GzipArchiveSink(const GzipArchiveSink&) = delete;
    GzipArchiveSink& operator=(const GzipArchiveSink&) = delete;

    // The prefix and the complete member; empty when deflate failed or when
    // the result could not be held in a QByteArray. Call once, after the
    // last write.
    QByteArray finish();

    std::size_t size() const { return m_handedOver + m_used; }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        if (count <= 0) {
            return 0;
        }
        auto n = static_cast<std::size_t>(count);
        if (n <= blockSize - m_used) {
            copyBytes(m_block.get() + m_used, data, n);
            m_used += n;
            return count;
        }
        while (n > 0) {
            if (m_used == blockSize) {
                handOver();
            }
            const std::size_t step = std::min(n, blockSize - m_used);
            std::memcpy(m_block.get() + m_used, data, step);
            m_used += step;
            data += step;
            n -= step;
        }
        return count;
    }

    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        xsputn(&byte, 1);
        return c;
    }

private:
    // Gives the full block to the compressor and takes an empty one.
    void handOver();

    struct Compressor;
    std::unique_ptr<Compressor> m_compressor;
    std::unique_ptr<char[]> m_block;
    std::size_t m_used = 0;
    std::size_t m_handedOver = 0;
};

} // namespace kelo::detail
