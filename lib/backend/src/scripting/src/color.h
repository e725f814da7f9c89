#pragma once
// Stroke colours of scene drawing as scripts name them: the scene's own colours.

#include <nkgeo/d2/scenerecords.h>

namespace kelo::backend {

using Color = nkgeo::d2::scene::Color;

} // namespace kelo::backend
