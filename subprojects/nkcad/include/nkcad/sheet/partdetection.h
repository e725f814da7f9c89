#pragma once
// Part detection: a body as a sheet part or a circular tube, and the order of
// the candidates by how much of the body's surface each explains.

#include <nkcad/sheet/part.h>
#include <nkgeo/d3/brep.h>

#include <utility>
#include <vector>

namespace nkcad {

// Zero or one part; a sheet whose feature analysis fails gives a part without
// elements. The body must be owned by a shared pointer (std::bad_weak_ptr).
std::vector<Part> detectSheetParts(const nkgeo::d3::Brep& brep, bool refine);
// Zero or one part holding the tube.
std::vector<Part> detectTubeParts(const nkgeo::d3::Brep& brep);
// Stable by descending share of the body's area that the counted faces cover.
// A part without elements, and every part of a body of no measurable area,
// scores 0; a valueless first element throws std::bad_variant_access.
std::vector<Part> rankParts(std::vector<Part>&& parts);
// The names the detection's steps go by: tube candidates, and their ranking.
inline std::vector<Part> detectTubeCandidates(const nkgeo::d3::Brep& brep)
{
    return detectTubeParts(brep);
}
inline std::vector<Part> rankCandidates(std::vector<Part>&& parts)
{
    return rankParts(std::move(parts));
}
// Sheet parts, then tube parts, ranked.
std::vector<Part> detectParts(const nkgeo::d3::Brep& brep, bool refine);

} // namespace nkcad
