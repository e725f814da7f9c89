#pragma once
// Stroke styles of scene drawing as scripts name them: the scene's own styles.

#include <nkgeo/d2/scenerecords.h>

namespace kelo::backend {

using StrokeStyle = nkgeo::d2::scene::StrokeStyle;

} // namespace kelo::backend
