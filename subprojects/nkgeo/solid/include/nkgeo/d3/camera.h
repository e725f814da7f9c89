#pragma once
// The view transform of a camera, and the initial oblique view of an assembly.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <memory>

namespace nkgeo::d3 {

struct Camera3 {
    Point3d eye;
    Point3d center;
    Vector3d up;
    friend bool operator==(const Camera3&, const Camera3&) = default;
};

// Global points to view coordinates: x right, y up, z towards the eye. An up
// vector (nearly) along the viewing direction is replaced by global z, or by
// global x when the view runs along z.
CoordinateSystem3d orthonormalFrame(const Camera3& camera);

struct ViewAxes {
    Point3d p;
    Vector3d a;
    Vector3d b;
    Vector3d c;
};

// The centre of the assembly's box and the axes of its largest face; the
// oblique default at the origin for an empty pointer, an empty or a thin box.
ViewAxes defaultViewAxes(const std::shared_ptr<const Assembly>& assembly);
Camera3 computeDefaultCamera(const std::shared_ptr<const Assembly>& assembly);

} // namespace nkgeo::d3
