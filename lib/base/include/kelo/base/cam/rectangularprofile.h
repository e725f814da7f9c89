#pragma once
// The rectangular profile of a tube bent from a sheet, read from the outline
// of the tube seen along its axis.

#include <kelo/base/cam/workstepdata.h>
#include <nkgeo/d2/segment.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/vector.h>

#include <memory>
#include <optional>

namespace nkgeo::d3 {
class Assembly;
}
namespace nkcad {
struct Sheet;
}

namespace kelo::cam {

// The segment's direction is parallel neither to u nor to v.
bool isOblique(const nkgeo::Vector2d& u, const nkgeo::Vector2d& v, const nkgeo::d2::Segment& segment);

// Eye at the origin looking along `axis` (normalised), with an up vector
// that is never parallel to it.
nkgeo::d3::Camera3 cameraAlongAxis(const nkgeo::Vector3d& axis);

// The box of the outline's straight sides, measured along its dominant side
// direction; none when the outline has no more than three such sides or the
// box has no extent. `assembly` holds the sheet's body.
std::optional<RectangularShape> recognizeRectangularProfile(
    const std::shared_ptr<const nkgeo::d3::Assembly>& assembly, const nkcad::Sheet& sheet);

// 2 (dimY + dimZ) + the sum over the bends of (|angle| - 2) |radius|: the
// outer perimeter, each bend's two straight corner legs replaced by its arc.
double rectangularPerimeter(const RectangularShape& shape, const nkcad::Sheet& sheet);

} // namespace kelo::cam
