#pragma once
// The region that holds a face's whole surface (kit::SurfaceBound), for
// distance bounds before a closest point search.

#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/surfacebound.h>

namespace nkgeo::d3 {

kit::SurfaceBound surfaceBound(const Brep& brep, FaceDescriptor f);

} // namespace nkgeo::d3
