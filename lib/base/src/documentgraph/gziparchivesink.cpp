/*
 * Compresses the bytes written to a stream buffer into a gzip member behind an uncompressed
 * prefix. The writer fills one block; when more bytes arrive, handOver() queues the full block in
 * Compressor, whose worker thread feeds it to Deflater, the owner of the zlib stream and the
 * output. Used blocks return through a spare list. The mutex guards the queue, the spare list and
 * the stop flag, but not the Deflater: the worker has that to itself from its start until it is
 * joined. finish() completes the member and must come last.
 */
#include "documentgraph/gziparchivesink.h"

#include "documentgraph/gzipmember.h"

#include <kelo/base/documentgraph/projectfilebytes.h>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace kelo::detail {

namespace {

constexpr std::size_t largestResult = static_cast<std::size_t>(std::numeric_limits<int>::max());

// The member written behind the prefix into an output that grows as needed.
class Deflater {
public:
    explicit Deflater(std::string_view prefix)
        : m_prefix(prefix.size())
        , m_written(prefix.size())
    {
        m_out = QByteArray(static_cast<int>(prefix.size()), Qt::Uninitialized);
        if (!prefix.empty()) {
            std::memcpy(m_out.data(), prefix.data(), prefix.size());
        }
        m_ok = beginGzipMember(m_stream, m_header) == Z_OK;
        m_started = m_ok;
    }
    ~Deflater()
    {
        if (m_started) {
            deflateEnd(&m_stream);
        }
    }
    // The internal state of zlib points back to m_stream, so the object must stay at one address.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Room for `bytes` more, where that is more than there is.
    void reserve(std::size_t bytes)
    {
        const std::size_t wanted = std::min(m_written + bytes, largestResult);
        if (wanted > static_cast<std::size_t>(m_out.size())) {
            m_out.resize(static_cast<int>(wanted));
        }
    }

    // Takes all of `input`; after the last piece the member is complete.
    void feed(std::string_view input, bool last)
    {
        std::size_t in = 0;
        while (m_ok) {
            if (m_written == static_cast<std::size_t>(m_out.size()) && !grow()) {
                m_ok = false;
                break;
            }
            const std::size_t inStep = std::min<std::size_t>(input.size() - in, UINT_MAX);
            const std::size_t outStep = std::min<std::size_t>(m_out.size() - m_written, UINT_MAX);
            m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + in));
            m_stream.avail_in = static_cast<uInt>(inStep);
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data() + m_written);
            m_stream.avail_out = static_cast<uInt>(outStep);
            // Z_FINISH goes with the step that reaches the end of the last piece, since zlib takes
            // no new input after it. An empty last piece still gets it, as 0 + 0 equals its size.
            const bool end = last && in + inStep == input.size();
            const int status = deflate(&m_stream, end ? Z_FINISH : Z_NO_FLUSH);
            in += inStep - m_stream.avail_in;
            m_written += outStep - m_stream.avail_out;
            if (status == Z_STREAM_END) {
                m_finished = true;
                break;
            }
            // Z_BUF_ERROR alone is no failure: if the round before took all input and exactly
            // filled the output, this call may have nothing left to do.
            if (status != Z_OK && status != Z_BUF_ERROR) {
                m_ok = false;
                break;
            }
            // Without the end, deflate keeps what it cannot write yet: the
            // piece is done once all of it is taken.
            if (!last && in == input.size() && m_stream.avail_out != 0) {
                break;
            }
            // Only the last piece gets here with all input taken and room left; other pieces have
            // left the loop above. With no room left, the next round grows the output.
            if (status == Z_BUF_ERROR && m_stream.avail_out != 0 && in == input.size()) {
                m_ok = false; // no progress possible
                break;
            }
        }
    }

    std::size_t prefixSize() const { return m_prefix; }
    void fail() { m_ok = false; }

    QByteArray result()
    {
        if (!m_ok || !m_finished) {
            return {};
        }
        m_out.resize(static_cast<int>(m_written));
        return std::move(m_out);
    }

private:
    bool grow()
    {
        const std::size_t size = static_cast<std::size_t>(m_out.size());
        if (size >= largestResult) {
            return false;
        }
        // At least doubles and adds no less than 65,536 bytes, up to the cap: 10,000 becomes
        // 75,536 and 100,000 becomes 200,000.
        const std::size_t grown = std::min(std::max(size * 2, size + (std::size_t { 64 } << 10)), largestResult);
        m_out.resize(static_cast<int>(grown));
        return true;
    }

    z_stream m_stream {};
    gz_header m_header {};
    QByteArray m_out;
    std::size_t m_prefix;
    std::size_t m_written;
    bool m_ok = false;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace

struct GzipArchiveSink::Compressor {
    struct Piece {
        std::unique_ptr<char[]> block;
        std::size_t size = 0;
        bool last = false;
    };

    Compressor(std::string_view prefix, std::size_t expectedSize)
        : deflater(prefix)
        , expected(expectedSize)
    {
    }

    ~Compressor() { stop(); }

    // Blocks go to the worker in the order written; the worker gives each
    // back once deflate holds what it needs of it. `block` is taken only
    // when nothing threw.
    void push(std::unique_ptr<char[]>& block, std::size_t size, bool last)
    {
        // A joinable worker means that a block was handed over before. The output is reserved
        // before the thread starts, because the Deflater has no lock.
        if (!worker.joinable()) {
            deflater.reserve(gzipBound(expected));
            worker = std::thread([this] { run(); });
        }
        {
            const std::lock_guard lock(mutex);
            // The entry is queued empty and then filled by a move that cannot throw, so a failed
            // allocation leaves the block with the caller.
            pieces.push_back({ nullptr, size, last });
            pieces.back().block = std::move(block);
        }
        ready.notify_one();
    }

    std::unique_ptr<char[]> takeBlock()
    {
        {
            const std::lock_guard lock(mutex);
            if (!spare.empty()) {
                auto block = std::move(spare.back());
                spare.pop_back();
                return block;
            }
        }
        return std::unique_ptr<char[]>(new char[blockSize]);
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ready.wait(lock, [this] { return !pieces.empty() || stopping; });
            // Checked before the queue, so a stop drops the pieces still waiting.
            if (stopping) {
                return;
            }
            Piece piece = std::move(pieces.front());
            pieces.pop_front();
            lock.unlock();
            try {
                deflater.feed({ piece.block.get(), piece.size }, piece.last);
            } catch (...) {
                // Later pieces are still taken from the queue, but feed() skips them and result()
                // stays empty.
                deflater.fail(); // no room for the output
            }
            lock.lock();
            try {
                spare.push_back(std::move(piece.block));
            } catch (...) {
                // Only a block less to reuse.
            }
            if (piece.last) {
                return;
            }
        }
    }

    // The worker ends after the last piece or at once when stopped; either
    // way it touches nothing of the sink once joined.
    void join()
    {
        if (worker.joinable()) {
            worker.join();
        }
    }

    void stop()
    {
        {
            // Set under the mutex, or the worker could miss the notification between testing its
            // condition and going to sleep.
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        ready.notify_one();
        join();
    }

    Deflater deflater;
    std::size_t expected;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Piece> pieces;
    std::vector<std::unique_ptr<char[]>> spare;
    bool stopping = false;
};

GzipArchiveSink::GzipArchiveSink(std::string_view prefix, std::size_t expectedSize)
    : m_compressor(std::make_unique<Compressor>(prefix, expectedSize))
    , m_block(new char[blockSize])
{
}

GzipArchiveSink::~GzipArchiveSink() = default;

void GzipArchiveSink::handOver()
{
    // Fetched first: if the allocation throws, m_block and m_used are still as they were.
    auto next = m_compressor->takeBlock();
    m_compressor->push(m_block, m_used, false);
    m_block = std::move(next);
    m_handedOver += m_used;
    m_used = 0;
}

QByteArray GzipArchiveSink::finish()
{
    auto& compressor = *m_compressor;
    const std::size_t total = size();
    // Decided by the bound for the whole archive, not by the size written so far. The prefix size
    // never changes, so it can be read while the worker runs.
    if (compressor.deflater.prefixSize() + gzipBound(total) > largestResult) {
        compressor.stop();
        return {};
    }
    // No worker means that the whole archive is in m_block: 65,536 bytes still fit, while 65,537
    // hand over the first block and leave one byte for the last piece.
    if (!compressor.worker.joinable()) {
        compressor.deflater.reserve(gzipBound(total));
        compressor.deflater.feed({ m_block.get(), m_used }, true);
    } else {
        compressor.push(m_block, m_used, true);
        m_handedOver += m_used;
        m_used = 0;
        compressor.join();
    }
    return compressor.deflater.result();
}

} // namespace kelo::detail
