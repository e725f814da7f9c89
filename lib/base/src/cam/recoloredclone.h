#pragma once
// Display copies of an assembly whose body shows its faces in colours: the
// original and its shared body stay untouched.

#include <functional>
#include <memory>

namespace nkgeo::d3 {
class Assembly;
class Brep;
} // namespace nkgeo::d3

namespace kelo::cam {

// A clone of the assembly whose first body (in the order of its sub-assemblies)
// is replaced by a copy that `paint` has coloured. Without a body the clone is
// returned as it is.
std::shared_ptr<nkgeo::d3::Assembly> recoloredClone(
    const nkgeo::d3::Assembly& assembly, const std::function<void(nkgeo::d3::Brep&)>& paint);

} // namespace kelo::cam
