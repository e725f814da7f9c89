#pragma once
// Curves carried through a smooth map of space (a deformation volume): the
// kit approximates the image by a B-spline curve within a tolerance.

#include <nkgeo/kit/curve.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

namespace nkgeo::kit {

// A map of space with its partial derivatives by the space coordinates.
class SpaceMap {
public:
    struct Jet {
        Point3d value;
        Vector3d d1[3];
        Vector3d d2[3][3];
        Vector3d d3[3][3][3];
    };
    virtual ~SpaceMap() = default;
    // Fills the value and the derivatives up to `order` (at most 3); false where
    // the map cannot be evaluated. At the ends of a curve `inside` is a point of
    // the curve just inside its range, so that a map with a cut (where its values
    // jump) can give an end point the value on the curve's side of the cut.
    virtual bool evaluate(const Point3d& p, int order, Jet& jet, const Point3d* inside) const = 0;
};

// The image of the curve under the map as a B-spline curve within `tolerance`;
// null when the approximation fails or misses the tolerance, or the map fails
// or gives non-finite values anywhere the kit samples it.
Curve mappedCurve(const Curve& curve, const SpaceMap& map, double tolerance);

// The curve moved into the coordinates of a frame (origin, orthonormal
// right-handed axes x, y, z): p -> ((p - origin) . x, (p - origin) . y, (p - origin) . z).
Curve curveInFrame(const Curve& curve, const Point3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z);

} // namespace nkgeo::kit
