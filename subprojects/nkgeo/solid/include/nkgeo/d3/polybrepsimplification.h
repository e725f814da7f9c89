#pragma once
// A coarser copy of a triangle mesh by collapsing the edges whose removal
// changes the surface least, measured by error quadrics. Borders between
// faces stay borders, vertices where three faces or two edge chains meet stay,
// every edge chain stays a chain and every triangle keeps its face.

#include <nkgeo/d3/polybrep.h>

namespace nkgeo::d3 {

// The input is not changed. The surviving vertex of a collapse keeps its position.
PolyBrep simplifyPolyBrep(const PolyBrep& mesh);

} // namespace nkgeo::d3
