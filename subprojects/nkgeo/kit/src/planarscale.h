#pragma once
// The scaling of plane faces by different factors along x and y that keeps
// them plane faces with canonical edges wherever the image is one.

#include <TopoDS_Shape.hxx>

namespace nkgeo::kit::detail {

// The image of `shape` under (x, y, z) -> (sx x, sy y, z): every face on a plane
// of normal z again on such a plane, lines as lines, circles and ellipses with
// axes along x and y as ellipses (circles where |sx| == |sy|), other curves as
// B-splines with scaled poles. Each face looks to the side it looked to, and
// about that side its outer loops run counter-clockwise and its holes
// clockwise, also where a negative factor mirrors.
// Edges shared by faces stay shared. A null shape when the shape holds anything
// but compounds of such faces, or an edge cannot be rebuilt. Throws what the kit
// throws: callers guard it.
TopoDS_Shape scaledPlanar(const TopoDS_Shape& shape, double sx, double sy);

} // namespace nkgeo::kit::detail
