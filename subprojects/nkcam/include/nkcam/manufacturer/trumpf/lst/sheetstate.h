#pragma once
// The machine state that the laser sheet program generator keeps while it adds
// program items, so that switches into the state the machine is already in are
// dropped; and the test whether a candidate interval of boundary samples comes
// too close to an interval kept before.

#include <nkgeo/d1/interval.h>
#include <nkgeo/d2/segment.h>
#include <nkgeo/point.h>

#include <cstdint>

namespace nkcam::manufacturer::trumpf::laser {

// Each rule updates the state and tells whether its item is to be added.
struct SheetMachineState {
    nkgeo::Point2d currentPosition { 0.0, 0.0 };
    bool gasOn = true;
    double positionLevel = -1.0;
    std::int32_t laserCorrection = 0;

    bool movement(const nkgeo::d2::Segment& segment);
    bool laserCorrectionItem(std::int32_t value);
    // A level equal to the current one, or not a number, is dropped.
    bool positionLevelItem(double value);
    bool partEnd();
    bool gasOff();
    bool gasOnItem();
};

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
