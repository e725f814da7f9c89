#pragma once
// The loops of an area's faces as seen from +z.

#include <nkgeo/kit/indexedbody.h>

#include <vector>

namespace nkgeo::d2::detail {

// Per face, its loops (outer first) turned so that they read as seen from +z:
// a face whose surface normal points down has its coedge order and directions reversed.
std::vector<std::vector<kit::Loop>> loopsAboutZ(const kit::IndexedBody& body);

} // namespace nkgeo::d2::detail
