#pragma once
// Which of two segments leaving a junction a boundary walk takes: the one
// reached first turning counter-clockwise from the way back, so the walk keeps
// to the rightmost turn and a turn back along where it came from comes last.

#include <nkgeo/d2/segment.h>

namespace nkgeo::d2 {

class TurnComparator {
public:
    // `reference` leaves the junction back along the way the walk came
    // (the incoming segment reversed); directions closer than `tol` (on unit
    // vectors) count as the same.
    TurnComparator(Segment reference, double tol);
    // Both segments leave the junction; true when `candidate` comes strictly before `current`.
    bool operator()(const Segment& current, const Segment& candidate) const;

private:
    Segment m_reference;
    double m_tol;
};

} // namespace nkgeo::d2
