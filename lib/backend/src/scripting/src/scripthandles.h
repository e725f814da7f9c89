#pragma once
// The native objects that scripts hold by reference, as script methods take
// them: shared and read-only.

#include <memory>

namespace nkgeo::d2 {
class Scene;
} // namespace nkgeo::d2

namespace nkgeo::d3 {
class Assembly;
class Brep;
} // namespace nkgeo::d3

namespace kelo::cam {
class TwoDimRepresentation;
} // namespace kelo::cam

namespace kelo::backend {

using AssemblyHandle = std::shared_ptr<const nkgeo::d3::Assembly>;
using BrepHandle = std::shared_ptr<const nkgeo::d3::Brep>;
using SceneHandle = std::shared_ptr<const nkgeo::d2::Scene>;
using TwoDimRepHandle = std::shared_ptr<const kelo::cam::TwoDimRepresentation>;

} // namespace kelo::backend
