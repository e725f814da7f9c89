#pragma once
// The measure of the part of an area on given sides of lines, found from the
// area's own loops without building the part.

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/planarfaces.h>
#include <nkgeo/point.h>

#include <utility>
#include <vector>

namespace nkgeo::d2 {

// A line from `from` to `to` (which must differ); its left side is the side of
// the direction turned +90 degrees.
struct DirectedLine {
    Point2d from;
    Point2d to;
};

// The measure of the part of the area on the left of every line (of the whole
// area for no line), as `Area::area` counts it: outer loops positive, holes
// negative. Lines and circular arcs of z = 0 are measured exactly (the chords'
// shoelace plus each arc's circular segment), other edges followed within 1e-5
// of their curves. Throws NKexception for a line whose points coincide.
double measureLeftOfLines(const Area& area, const std::vector<DirectedLine>& lines);
// The same on faces read before.
double measureLeftOfLines(const PlanarFaces& faces, const std::vector<DirectedLine>& lines);

} // namespace nkgeo::d2
