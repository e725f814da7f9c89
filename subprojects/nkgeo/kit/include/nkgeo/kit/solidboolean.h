#pragma once
// Boolean operations that keep solids solid: the result's shells and solids
// stay as the kit builds them (the plane-region operation of bodyops.h keeps
// only the faces).

#include <nkgeo/kit/body.h>
#include <nkgeo/kit/bodyops.h>

namespace nkgeo::kit {

// a becomes a op b with its shells and solids; b is consumed. Faces of one
// surface that the operation split are merged again. False (a unchanged) when
// the kit fails.
bool solidBooleanOperation(Body& a, Body&& b, BooleanType type);
// The same without merging faces afterwards: faces of one surface that come
// from a and from b, or that the operation split, stay apart, each with its own
// parametrisation, as other modelling systems write them.
bool solidBooleanKeepingFaces(Body& a, Body&& b, BooleanType type);

} // namespace nkgeo::kit
