#pragma once
// A vector whose copies share its elements in fixed-size chunks: a copy costs
// one pointer per chunk, and the first write to a chunk after a copy copies
// that chunk alone. Made for versions of a large table of which each version
// changes a few entries. A copy may be taken on any thread while no thread
// writes the original; writes need the object to themselves, as with any
// vector.

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace nkstd {

template <class T, std::size_t ChunkSize = 64> class SharedChunkVector {
    using Chunk = std::array<T, ChunkSize>;

public:
    SharedChunkVector() = default;
    SharedChunkVector(const SharedChunkVector& other)
        : m_chunks(other.lend())
        , m_owned(m_chunks.size(), false)
        , m_size(other.m_size)
    {
    }
    SharedChunkVector(SharedChunkVector&& other) noexcept
        : m_chunks(std::move(other.m_chunks))
        , m_owned(std::move(other.m_owned))
        , m_retired(std::move(other.m_retired))
        , m_size(std::exchange(other.m_size, 0))
    {
        m_lent.store(other.m_lent.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.clear();
    }
    SharedChunkVector& operator=(const SharedChunkVector& other)
    {
        if (this != &other) {
            SharedChunkVector copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    SharedChunkVector& operator=(SharedChunkVector&& other) noexcept
    {
        if (this != &other) {
            m_chunks = std::move(other.m_chunks);
            m_owned = std::move(other.m_owned);
            m_retired = std::move(other.m_retired);
            m_size = std::exchange(other.m_size, 0);
            m_lent.store(other.m_lent.load(std::memory_order_relaxed), std::memory_order_relaxed);
            other.clear();
        }
        return *this;
    }
    ~SharedChunkVector() = default;

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }

    const T& operator[](std::size_t i) const
    {
        assert(i < m_size);
        return (*m_chunks[i / ChunkSize])[i % ChunkSize];
    }

    // Copies the element's chunk first when another vector may share it.
    T& operator[](std::size_t i)
    {
        assert(i < m_size);
        return (*writableChunk(i / ChunkSize))[i % ChunkSize];
    }

    void push_back(T value)
    {
        const std::size_t c = m_size / ChunkSize;
        if (c == m_chunks.size()) {
            m_chunks.push_back(std::make_shared<Chunk>());
            m_owned.push_back(true);
        }
        (*writableChunk(c))[m_size % ChunkSize] = std::move(value);
        ++m_size;
    }

    // Removes the elements at the given positions (each listed once, in any
    // order); the rest keep their order. Rebuilds the whole vector.
    void erase(std::vector<std::size_t> positions)
    {
        std::sort(positions.begin(), positions.end());
        SharedChunkVector kept;
        auto next = positions.begin();
        for (std::size_t i = 0; i < m_size; ++i) {
            if (next != positions.end() && *next == i) {
                ++next;
                continue;
            }
            kept.push_back(std::as_const(*this)[i]);
        }
        // Elements of this vector may still be referred to until it goes.
        auto retired = std::move(m_retired);
        for (auto& chunk : m_chunks) {
            retired.push_back(std::move(chunk));
        }
        *this = std::move(kept);
        m_retired = std::move(retired);
    }

    void clear() noexcept
    {
        m_chunks.clear();
        m_owned.clear();
        m_retired.clear();
        m_size = 0;
        m_lent.store(false, std::memory_order_relaxed);
    }

private:
    std::vector<std::shared_ptr<Chunk>> lend() const
    {
        m_lent.store(true, std::memory_order_relaxed);
        return m_chunks;
    }

    std::shared_ptr<Chunk>& writableChunk(std::size_t c)
    {
        if (m_lent.load(std::memory_order_relaxed)) {
            // A copy shares every chunk now; what was retired before it can
            // no longer be referred to through this vector's last writes.
            m_lent.store(false, std::memory_order_relaxed);
            std::fill(m_owned.begin(), m_owned.end(), false);
            m_retired.clear();
        }
        auto& chunk = m_chunks[c];
        if (!m_owned[c]) {
            // The old chunk stays alive while this vector lives, so a
            // reference taken before the write does not dangle.
            auto copy = std::make_shared<Chunk>(*chunk);
            m_retired.push_back(std::exchange(chunk, std::move(copy)));
            m_owned[c] = true;
        }
        return chunk;
    }

    std::vector<std::shared_ptr<Chunk>> m_chunks;
    // Chunks this vector made and has not lent since.
    std::vector<bool> m_owned;
    std::vector<std::shared_ptr<Chunk>> m_retired;
    std::size_t m_size = 0;
    // A copy was taken since the last write: every chunk is shared.
    mutable std::atomic<bool> m_lent { false };
};

} // namespace nkstd
