#pragma once
// The union of regions without area Booleans: all their boundary segments are
// closed into loops, and the loops sorted into outer contours and holes by
// orientation, containment and size.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/segmentsplit.h>

#include <vector>

namespace nkgeo::d2 {

// The regions (outer contours counter-clockwise, holes clockwise) of the union.
// Throws NKexception when the regions hold more than `maxSegments` segments.
std::vector<InnerOuterPolygon> uniteRegions(
    const std::vector<InnerOuterPolygon>& regions, std::size_t maxSegments = defaultSegmentLimit);
// Of nested counter-clockwise loops the outermost, of nested clockwise ones the
// innermost; each hole goes to the first outer contour it touches, holes
// touching none are dropped.
std::vector<InnerOuterPolygon> innerOuterPolygonsFromLoops(const std::vector<Polygon>& loops);
// The interior point of a lies inside b and a is the smaller of the two.
bool isInsideAndSmaller(const Polygon& a, const Polygon& b);

} // namespace nkgeo::d2
