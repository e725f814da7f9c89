#pragma once
// The contours of an area's faces: circular edges become arcs, every other
// edge a thinned polyline.

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/innerouterpolygon.h>

#include <optional>
#include <vector>

namespace nkgeo::kit {
class IndexedBody;
struct Loop;
} // namespace nkgeo::kit

namespace nkgeo::d2 {

// One entry per face with a usable outer loop, in face order; loops keep the
// kit's orientation (outer counter-clockwise, holes clockwise).
std::vector<InnerOuterPolygon> innerOuterPolygons(
    const Area& area, double minPointDistance, double chordTolerance, double mergeTolerance);
// The polygon of one loop; none when it yields no segment or only one or two lines.
std::optional<Polygon> loopPolygon(const kit::IndexedBody& body, const kit::Loop& loop, double minPointDistance,
    double chordTolerance, double mergeTolerance);

} // namespace nkgeo::d2
