#pragma once
// The closed loops of a drawing of straight lines, taken as undirected: lines
// are cut where they cross or touch, ends closer than 0.001 are snapped
// together, and every face of the resulting plane graph is walked with the
// rightmost turn. Outer boundaries come out counter-clockwise, the faces
// inside them clockwise.

#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>

#include <vector>

namespace nkgeo::d3tod2::detail {

std::vector<d2::Polygon> closedLoops(const d2::Path& lines);

} // namespace nkgeo::d3tod2::detail
