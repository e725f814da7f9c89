#pragma once
// A flat sheet part as a one-node assembly: its outline swept down by the
// thickness, the top face in z = 0.

#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3/assembly.h>

#include <memory>
#include <string>

namespace nkgeo::d3 {

std::shared_ptr<Assembly> createSheetAssembly(
    const d2::InnerOuterPolygon& polygon, double thickness, const std::string& name);

} // namespace nkgeo::d3
