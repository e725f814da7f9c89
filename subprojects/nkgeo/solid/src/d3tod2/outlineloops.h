#pragma once
// The closed loops of a drawing of straight lines, taken as undirected: lines
// are cut where they cross or touch, ends closer than 0.001 are snapped
// together, and every face of the resulting plane graph is walked with the
// rightmost turn. Outer boundaries come out counter-clockwise, the faces
// inside them clockwise. Lines hanging off a face (walked out and back) are
// left out of its loop; a drawing of such lines only gives no loop.

#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d3/camera.h>

#include <memory>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
} // namespace nkgeo::d3

namespace nkgeo::d3tod2::detail {

std::vector<d2::Polygon> closedLoops(const d2::Path& lines);

// The steps of the outline around the loops (in outline.cpp): the projected
// mesh edges as lines in both directions (each once, none shorter than 1e-4
// or with a non-finite end), and the counter-clockwise loop of the largest
// area (null for none).
d2::Path outlineLines(const std::shared_ptr<const d3::Assembly>& assembly, const d3::Camera3& camera);
const d2::Polygon* largestCounterClockwiseLoop(const std::vector<d2::Polygon>& loops);

} // namespace nkgeo::d3tod2::detail
