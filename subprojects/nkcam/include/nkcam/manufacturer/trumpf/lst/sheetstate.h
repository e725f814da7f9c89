#pragma once
// The test whether a candidate interval of boundary samples comes too close to
// an interval kept before.

#include <nkgeo/d1/interval.h>

#include <cstdint>

namespace nkcam::manufacturer::trumpf::laser {

// True when an interval overlaps the candidate X, or when the gap between
// them, measured around the cycle of n samples on whichever side is shorter,
// is below the longer of the interval's length and m.
class IntervalConflict {
public:
    IntervalConflict(std::uint32_t minimumLength, std::uint32_t sampleCount, nkgeo::d1::IndexInterval overlapInterval,
        nkgeo::d1::IndexInterval gapInterval);

    bool operator()(nkgeo::d1::IndexInterval interval) const;

private:
    std::uint32_t m_minimumLength;
    std::uint32_t m_sampleCount;
    nkgeo::d1::IndexInterval m_overlap;
    nkgeo::d1::IndexInterval m_gap;
};

} // namespace nkcam::manufacturer::trumpf::laser
