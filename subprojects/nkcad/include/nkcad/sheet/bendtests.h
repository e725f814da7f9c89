#pragma once
// Whether the bends of a sheet run in one direction, whether the sheet is a
// prism along it, and whether an edge of a surface graph is a bend at all.

#include <nkcad/sheet/bendaxis.h>
#include <nkcad/sheet/sheet.h>
#include <nkcad/sheet/sheetgraph.h>
#include <nkgeo/vector.h>

#include <optional>

namespace nkcad {

// commonBendAxisDirection; the zero vector where there is none.
nkgeo::Vector3d bendDirection(const Sheet& sheet);
// Every face is parallel to the common bend direction.
bool isPrismBody(const Sheet& sheet);
inline bool isPrismaticAlongBends(const Sheet& sheet)
{
    return isPrismBody(sheet);
}
// The edge is a bend that can be developed. Never throws.
bool isValidBend(const nkgraph::Edge& edge, const SurfaceGraph& graph);

} // namespace nkcad
