#pragma once
// Areas from closed planar curve loops, and areas rebuilt from their edges.

#include <nkgeo/d2/area.h>
#include <nkgeo/kit/curve.h>

#include <vector>

namespace nkgeo::d2 {

// The faces bounded by the curves' closed loops, in z = 0 (outer loops
// counter-clockwise, holes clockwise). The tolerance is clamped into [1e-4,
// 1e-3] (NaN gives 1e-4). Never throws on a geometric failure: it then logs a
// warning and returns a region whose body has no face.
Area createAreaFromCurves(std::vector<kit::Curve> curves, double tolerance);
// A new area from B-spline copies of the curves of all edge uses.
Area rebuildFromEdgeCurves(const Area& area);
// One area per face, in face order. Throws NKexception "Broken area
// encountered." for a body that has extent but no face.
std::vector<Area> splitIntoFaceAreas(const Area& area);

// The names the sheet-metal and unfolding code use for the two.
inline Area rebuildArea(const Area& area)
{
    return rebuildFromEdgeCurves(area);
}
inline std::vector<Area> splitComponents(const Area& area)
{
    return splitIntoFaceAreas(area);
}

} // namespace nkgeo::d2
