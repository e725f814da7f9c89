/*
 * Keeps a cyclic tour of points in which neighbours are found in constant time and a path is
 * reversed without moving all of its points. The points lie in slots cut into segments; a segment
 * flagged as reversed is read from its high slot down, and m_sequence gives the order in which the
 * segments are walked. next and prev read this state, while exchange goes through reversePath,
 * which swaps slots inside one segment or splits segments and turns a run of them. After every
 * change m_slotOf, m_segmentOf and the ranks must agree with m_slots, the segment bounds and
 * m_sequence.
 */
#include "detail/segmenttour.h"

#include <algorithm>
#include <cmath>

namespace nkgeo::d2::detail {

// The points index m_slotOf and m_segmentOf directly, so order must hold each number from 0 to n -
// 1 once.
SegmentTour::SegmentTour(const std::vector<std::uint32_t>& order)
    : m_slots(order)
    , m_slotOf(order.size())
    , m_segmentOf(order.size())
{
    const std::size_t n = order.size();
    // For 100 points this gives a size of 10, so rebuild lays out 10 segments and up to 32 are
    // allowed before the next layout.
    m_segmentSize = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(static_cast<double>(n))));
    // Each reversal splits at most two segments: the tour is laid out again
    // after about as many reversals as a segment has points, which keeps
    // that work O(sqrt n) a reversal.
    m_mostSegments = 3 * ((n + m_segmentSize - 1) / m_segmentSize) + 2;
    rebuild();
}

std::uint32_t SegmentTour::first(const Segment& segment) const
{
    return m_slots[segment.reversed ? segment.end - 1 : segment.begin];
}

std::uint32_t SegmentTour::last(const Segment& segment) const
{
    return m_slots[segment.reversed ? segment.begin : segment.end - 1];
}

std::vector<std::uint32_t> SegmentTour::order() const
{
    std::vector<std::uint32_t> result;
    result.reserve(m_slots.size());
    for (const std::uint32_t s : m_sequence) {
        const Segment& segment = m_segments[s];
        if (segment.reversed) {
            for (std::uint32_t k = segment.end; k > segment.begin; --k) {
                result.push_back(m_slots[k - 1]);
            }
        } else {
            result.insert(result.end(), m_slots.begin() + segment.begin, m_slots.begin() + segment.end);
        }
    }
    return result;
}

std::uint32_t SegmentTour::next(std::uint32_t a) const
{
    const Segment& segment = m_segments[m_segmentOf[a]];
    const std::uint32_t slot = m_slotOf[a];
    // A reversed segment is walked towards lower slots, so its last point sits at begin, not at
    // end - 1.
    if (!segment.reversed ? slot + 1 < segment.end : slot > segment.begin) {
        return m_slots[segment.reversed ? slot - 1 : slot + 1];
    }
    const std::size_t rank = segment.rank + 1 == m_sequence.size() ? 0 : segment.rank + 1;
    return first(m_segments[m_sequence[rank]]);
}

std::uint32_t SegmentTour::prev(std::uint32_t a) const
{
    const Segment& segment = m_segments[m_segmentOf[a]];
    const std::uint32_t slot = m_slotOf[a];
    if (!segment.reversed ? slot > segment.begin : slot + 1 < segment.end) {
        return m_slots[segment.reversed ? slot + 1 : slot - 1];
    }
    const std::size_t rank = segment.rank == 0 ? m_sequence.size() - 1 : segment.rank - 1;
    return last(m_segments[m_sequence[rank]]);
}

// Replaces the links a-b and c-d by a-c and b-d; both pairs must run the same way round. In the
// tour 0 1 2 3 4 5, exchange(0, 1, 3, 4) reverses 1..3 and gives 0 3 2 1 4 5. If b comes before a,
// the path between the links is a..d instead.
void SegmentTour::exchange(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    if (next(a) == b) {
        reversePath(b, c);
    } else {
        reversePath(a, d);
    }
}

// True if the walk from `from` to `to` stays inside one segment; low and high are then its
// inclusive slot range. Both points can share a segment while the walk leaves it and comes back
// round the tour, which shows as low > high.
bool SegmentTour::withinSegment(std::uint32_t from, std::uint32_t to, std::uint32_t& low, std::uint32_t& high) const
{
    if (m_segmentOf[from] != m_segmentOf[to]) {
        return false;
    }
    const bool reversed = m_segments[m_segmentOf[from]].reversed;
    low = m_slotOf[reversed ? to : from];
    high = m_slotOf[reversed ? from : to];
    return low <= high;
}

void SegmentTour::reverseSlots(std::uint32_t low, std::uint32_t high)
{
    for (; low < high; ++low, --high) {
        std::swap(m_slots[low], m_slots[high]);
        m_slotOf[m_slots[low]] = low;
        m_slotOf[m_slots[high]] = high;
    }
}

void SegmentTour::reversePath(std::uint32_t from, std::uint32_t to)
{
    const std::uint32_t after = next(to);
    if (after == from) {
        // The whole tour, walked the other way: the same cycle.
        return;
    }
    const std::uint32_t before = prev(from);
    // A path within one segment turns its slots; the shorter if both paths do.
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t restLow = 0;
    std::uint32_t restHigh = 0;
    const bool path = withinSegment(from, to, low, high);
    // Reversing the rest instead of the path gives the same cycle walked the other way, so next
    // and prev may trade places for points outside the turned part.
    const bool rest = withinSegment(after, before, restLow, restHigh);
    if (path || rest) {
        if (!path || (rest && restHigh - restLow < high - low)) {
            low = restLow;
            high = restHigh;
        }
        reverseSlots(low, high);
        return;
    }
    // Otherwise the path becomes whole segments, and the fewer segments of
    // the path or the rest turn as a block.
    splitBefore(from);
    // After both splits `from` starts a segment and `to` ends one. The count and the ranks have to
    // be read after this, since a split shifts them.
    splitBefore(after);
    const std::size_t count = m_sequence.size();
    const std::size_t fromRank = m_segments[m_segmentOf[from]].rank;
    const std::size_t toRank = m_segments[m_segmentOf[to]].rank;
    // The run may wrap past the end of m_sequence: with 10 segments, fromRank 8 and toRank 1 give
    // (1 + 10 - 8) % 10 + 1 = 4, the ranks 8, 9, 0 and 1.
    const std::size_t pathCount = (toRank + count - fromRank) % count + 1;
    std::size_t i = pathCount <= count - pathCount ? fromRank : (toRank + 1) % count;
    const std::size_t turned = std::min(pathCount, count - pathCount);
    std::size_t j = (i + turned - 1) % count;
    for (std::size_t s = 0; s < turned / 2; ++s) {
        std::swap(m_sequence[i], m_sequence[j]);
        i = i + 1 == count ? 0 : i + 1;
        j = j == 0 ? count - 1 : j - 1;
    }
    // i is now the middle; the turned run starts turned / 2 before it.
    std::size_t r = (i + count - turned / 2) % count;
    // The middle segment of an odd run was not swapped but must be flipped too, so this pass
    // covers the whole run.
    for (std::size_t s = 0; s < turned; ++s) {
        Segment& segment = m_segments[m_sequence[r]];
        segment.reversed = !segment.reversed;
        segment.rank = static_cast<std::uint32_t>(r);
        r = r + 1 == count ? 0 : r + 1;
    }
    if (m_sequence.size() > m_mostSegments) {
        rebuild();
    }
}

// Makes a the first point of its segment. Neither part is empty, as a point that is already first
// returns early.
void SegmentTour::splitBefore(std::uint32_t a)
{
    const std::uint32_t id = m_segmentOf[a];
    const Segment old = m_segments[id];
    if (first(old) == a) {
        return;
    }
    // Slots below `cut` and from `cut` on: the lower come first unless reversed.
    const std::uint32_t cut = old.reversed ? m_slotOf[a] + 1 : m_slotOf[a];
    // The smaller part becomes the new segment, whose points change their segment.
    const bool lowPart = cut - old.begin <= old.end - cut;
    Segment part;
    part.reversed = old.reversed;
    part.begin = lowPart ? old.begin : cut;
    part.end = lowPart ? cut : old.end;
    // This reference is used up before push_back below, which may move the segments in memory.
    Segment& kept = m_segments[id];
    (lowPart ? kept.begin : kept.end) = cut;
    const auto partId = static_cast<std::uint32_t>(m_segments.size());
    for (std::uint32_t k = part.begin; k < part.end; ++k) {
        m_segmentOf[m_slots[k]] = partId;
    }
    // The low part is walked first unless the segment is reversed. Reversed slots 10 to 19 with a
    // in slot 14 give a cut of 15; the new low part 10 to 14 is walked second and goes in at rank
    // + 1.
    const std::size_t at = lowPart != old.reversed ? old.rank : old.rank + 1;
    m_segments.push_back(part);
    m_sequence.insert(m_sequence.begin() + static_cast<std::ptrdiff_t>(at), partId);
    for (std::size_t r = at; r < m_sequence.size(); ++r) {
        m_segments[m_sequence[r]].rank = static_cast<std::uint32_t>(r);
    }
}

void SegmentTour::rebuild()
{
    // During construction m_sequence is still empty and m_slots already holds the tour order.
    if (!m_sequence.empty()) {
        m_slots = order();
    }
    const std::size_t n = m_slots.size();
    const std::size_t count = (n + m_segmentSize - 1) / m_segmentSize;
    m_segments.assign(count, Segment {});
    m_sequence.resize(count);
    for (std::size_t s = 0; s < count; ++s) {
        Segment& segment = m_segments[s];
        // Spreads the remainder evenly: 10 points in 4 segments get the bounds 0, 2, 5, 7 and 10.
        segment.begin = static_cast<std::uint32_t>(s * n / count);
        segment.end = static_cast<std::uint32_t>((s + 1) * n / count);
        segment.rank = static_cast<std::uint32_t>(s);
        m_sequence[s] = static_cast<std::uint32_t>(s);
        for (std::uint32_t k = segment.begin; k < segment.end; ++k) {
            m_slotOf[m_slots[k]] = k;
            m_segmentOf[m_slots[k]] = static_cast<std::uint32_t>(s);
        }
    }
}

} // namespace nkgeo::d2::detail
