#pragma once
// A closed tour of many points for 2-opt and Or-opt moves: the points lie in
// segments of about the square root of their count, each with a bit that
// says whether it is walked backwards, so that a reversal turns whole
// segments by their bits and copies at most a segment's points. Successor,
// predecessor and reversal cost O(sqrt n) at most, where a tour in one array
// copies up to half of it per reversal.

#include <cstdint>
#include <vector>

namespace nkgeo::d2::detail {

class SegmentTour {
public:
    // `order` is a permutation of 0 .. n - 1, n > 0.
    explicit SegmentTour(const std::vector<std::uint32_t>& order);

    // The points in visiting order.
    std::vector<std::uint32_t> order() const;
    std::uint32_t next(std::uint32_t a) const;
    std::uint32_t prev(std::uint32_t a) const;

    // Legs (a, b) and (c, d), with b after a and d after c in one direction
    // of travel, become (a, c) and (b, d).
    void exchange(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);

private:
    struct Segment {
        // The segment's points: m_slots[begin] .. m_slots[end - 1].
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        // Its place in m_sequence.
        std::uint32_t rank = 0;
        // Walked from end - 1 down to begin.
        bool reversed = false;
    };

    std::uint32_t first(const Segment& segment) const;
    std::uint32_t last(const Segment& segment) const;
    // Reverses the path from `from` forward to `to`, or the rest of the
    // tour, whichever is quicker: the same cycle either way.
    void reversePath(std::uint32_t from, std::uint32_t to);
    // Whether the path from `from` forward to `to` lies in one segment, and
    // then its slots, the lower first.
    bool withinSegment(std::uint32_t from, std::uint32_t to, std::uint32_t& low, std::uint32_t& high) const;
    void reverseSlots(std::uint32_t low, std::uint32_t high);
    // Makes `a` the first point of its segment in the direction of travel.
    void splitBefore(std::uint32_t a);
    // Lays the tour out again in segments of even size.
    void rebuild();

    std::size_t m_segmentSize = 1;
    std::size_t m_mostSegments = 1;
    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint32_t> m_slotOf;
    std::vector<std::uint32_t> m_segmentOf;
    std::vector<Segment> m_segments;
    // Segment indices in the order of travel.
    std::vector<std::uint32_t> m_sequence;
};

} // namespace nkgeo::d2::detail
