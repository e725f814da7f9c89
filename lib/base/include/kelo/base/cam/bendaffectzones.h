#pragma once
// Where the lower die of a bend touches the flat part: a band about the bend
// line, and the pieces of inner contours (holes, cut-outs) lying in such a
// band, which the bend would deform.

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>

#include <optional>
#include <vector>

namespace kelo::cam {

// Distances below this give no zone.
inline constexpr double minAffectDistance = 1e-6;

// The chord of a bend line from the first point of its first segment to the
// last point of its last segment has a length; an empty line or one that
// returns to its start has no direction to build a zone along.
bool hasChord(const nkgeo::d2::Path& bendLine);

// The rectangle of half-width `distance` about the chord, counter-clockwise
// (y up), starting at the chord's first point shifted to the left. Absent for
// a distance below minAffectDistance or a line without chord.
std::optional<nkgeo::d2::Polygon> lowerDieAffectZone(const nkgeo::d2::Path& bendLine, double distance);

// Bend by bend in descriptor order (one distance per bend line; missing
// distances count as 0), the pieces of the representation's inner contours
// inside that bend's zone (1e-4 tolerance), cut at the zone's boundary.
std::vector<nkgeo::d2::Segment> affectedContourSegments(
    const TwoDimRepresentation& rep, const std::vector<double>& distances);

} // namespace kelo::cam
