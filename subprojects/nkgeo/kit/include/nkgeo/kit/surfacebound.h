#pragma once
// A region that holds the whole surface of a face, its parts beyond the face
// and its parameter box included: the distance to the region bounds every
// distance to the surface from below, so far faces can be passed over before
// an exact search.

#include <nkgeo/box.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <cstdint>

namespace nkgeo::kit {

struct SurfaceBound {
    enum class Kind : std::uint8_t {
        // Nothing known of the surface: it may come arbitrarily close to any point.
        unknown,
        // The points at the distance `tube` from the circle of `radius` about
        // the unit axis through `center`: a torus, or a sphere for radius 0.
        tube,
        // The box holds the surface (the hull of a B-spline's poles).
        box,
    };
    Kind kind = Kind::unknown;
    Point3d center;
    Vector3d axis { 0.0, 0.0, 1.0 };
    double radius = 0.0;
    double tube = 0.0;
    Box3d box;
};

// The bound of the face's surface in the body's placement; unknown for kinds
// of surface it does not cover (surfaces of revolution, extrusions, offsets)
// and for a face the body does not have.
SurfaceBound surfaceBound(const IndexedBody& body, std::uint32_t face);

// Not above the distance from p to any point of the bounded surface; 0 for an
// unknown bound and for a point inside a box.
double distanceLowerBound(const SurfaceBound& bound, const Point3d& p);

} // namespace nkgeo::kit
