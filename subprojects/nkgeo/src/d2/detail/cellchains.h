#pragma once
// Points chained per cell of a square grid, in one flat open-addressing table:
// the point searches of the splitting, the snapping and the vertex lookup of
// the segment graph look up millions of cells, and a node-based map with a list
// per cell spent most of their time allocating and missing the cache. A cell is
// a pair of doubles (floored coordinates, or a point's own coordinates for an
// exact lookup), so huge coordinates need no integer conversion.

#include <nkcore/nkexception.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d2::detail {

// The cells of width `cell` (floored coordinate / cell) that the interval
// [v - reach, v + reach] touches: `count` of them (one to three) from `first`.
// Neither the subtraction nor the division breaks the order of coordinates,
// so a point within the interval lies in one of these cells.
struct CellRange {
    double first = 0;
    int count = 1;
};

inline CellRange cellRange(double v, double cell, double reach)
{
    CellRange r;
    r.first = std::floor((v - reach) / cell);
    const double span = std::floor((v + reach) / cell) - r.first;
    // Infinite or not-a-number coordinates: that one cell.
    r.count = span >= 1 ? (span >= 2 ? 3 : 2) : 1;
    return r;
}

// `keyOf(point)` gives the cell of a point already added, (floor(x / cell),
// floor(y / cell)) as computed for `add`: the table holds only each cell's
// newest point and compares cells through it, which a search reads anyway.
template <class KeyOf> class CellChains {
public:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    CellChains(std::size_t points, KeyOf keyOf)
        : m_keyOf(std::move(keyOf))
    {
        if (points >= none) {
            throw NKexception("Too many points for one grid: " + std::to_string(points));
        }
        m_slots.assign(std::bit_ceil(std::max<std::size_t>(16, points)), none);
        m_mask = m_slots.size() - 1;
        m_next.reserve(points);
    }

    // The most recently added point of the cell, `none` when the cell is empty.
    std::uint32_t head(double cx, double cy) const
    {
        cx += 0.0; // -0 and +0 are one cell
        cy += 0.0;
        return m_slots[slotFor(cx, cy)];
    }

    // The point added before `point` to the same cell, `none` at the chain's end.
    std::uint32_t next(std::uint32_t point) const { return m_next[point]; }

    // Adds the point with the next number (0, 1, 2, ... in call order) to its cell (cx, cy).
    void add(double cx, double cy)
    {
        cx += 0.0;
        cy += 0.0;
        if (2 * (m_cells + 1) > m_slots.size()) {
            grow();
        }
        std::uint32_t& slot = m_slots[slotFor(cx, cy)];
        if (slot == none) {
            ++m_cells;
        }
        m_next.push_back(slot);
        slot = static_cast<std::uint32_t>(m_next.size() - 1);
    }

private:
    std::size_t hash(double cx, double cy) const
    {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, &cx, sizeof a);
        std::memcpy(&b, &cy, sizeof b);
        std::uint64_t h = a * 0x9E3779B97F4A7C15ULL ^ b;
        h ^= h >> 31;
        h *= 0xD6E8FEB86659FD93ULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & m_mask;
    }

    // The slot of the cell, or the empty slot where it would go.
    std::size_t slotFor(double cx, double cy) const
    {
        for (std::size_t i = hash(cx, cy);; i = (i + 1) & m_mask) {
            if (m_slots[i] == none) {
                return i;
            }
            const auto [x, y] = m_keyOf(m_slots[i]);
            if (x + 0.0 == cx && y + 0.0 == cy) {
                return i;
            }
        }
    }

    void grow()
    {
        std::vector<std::uint32_t> old(2 * m_slots.size(), none);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const std::uint32_t head : old) {
            if (head != none) {
                const auto [x, y] = m_keyOf(head);
                std::size_t i = hash(x + 0.0, y + 0.0);
                while (m_slots[i] != none) {
                    i = (i + 1) & m_mask;
                }
                m_slots[i] = head;
            }
        }
    }

    KeyOf m_keyOf;
    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_cells = 0;
    std::vector<std::uint32_t> m_next;
};

} // namespace nkgeo::d2::detail
