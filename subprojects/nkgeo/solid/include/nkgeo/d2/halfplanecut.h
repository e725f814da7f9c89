#pragma once
// The part of an area on given sides of lines, cut from the area's own loops
// where their edges are lines and circular arcs, without the kit's Booleans.

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/halfplanemeasure.h>
#include <nkgeo/d2/planarfaces.h>

#include <optional>
#include <vector>

namespace nkgeo::d2 {

// The part of the area on the left of every line (the whole area for no
// line): each loop's edges are split where they cross a line, the pieces on
// the left kept, and the cut closed along the line. An area without region
// gives one without region; a cut that leaves nothing gives a region without
// face. None, for the caller to fall back to the Booleans, where an edge is
// neither a line nor a circular arc of z = 0, or where the cut would not give
// a plain region: a piece shorter than the tolerance, an arc grazing a line
// within it, loops meeting on a line. Throws NKexception for a line whose
// points coincide.
std::optional<Area> cutLeftOfLines(const Area& area, const std::vector<DirectedLine>& lines);
// The same on faces read before.
std::optional<Area> cutLeftOfLines(const PlanarFaces& faces, const std::vector<DirectedLine>& lines);

// The sides of a region that is one convex polygon of lines without holes, in
// its counter-clockwise order, so that the region is the part of the plane on
// the left of all of them; none for any other region (arcs, holes, several
// faces, a turn to the right). Lines that follow each other without turning
// give a side each.
std::optional<std::vector<DirectedLine>> convexSides(const Area& area);

} // namespace nkgeo::d2
