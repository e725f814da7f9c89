#pragma once
// The hole contour pieces a lower die may deform when a bend is made: those
// within a given distance of the bend line, and the holes of every bend zone.

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/d2/segment.h>

#include <vector>

namespace kelo::cam {

// `distances` holds one entry per bend index; a bend without an entry, with a
// distance below 1e-6 or without a bend line adds no hole pieces. The holes of
// the bend zones follow for every bend.
std::vector<nkgeo::d2::Segment> lowerDieAffectedSegments(
    const TwoDimRepresentation& rep, const std::vector<double>& distances);

} // namespace kelo::cam
