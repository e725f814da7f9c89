/*
 * Finds a face's surface bound by passing the body's indexed topology to the kit.
 */
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/surfacebound.h>

namespace nkgeo::d3 {

kit::SurfaceBound surfaceBound(const Brep& brep, FaceDescriptor f)
{
    return kit::surfaceBound(brep.topology().indexed(), f.value());
}

} // namespace nkgeo::d3
