#pragma once
// Curves carried through a smooth map of space (a deformation volume): the
// kit approximates the image by a B-spline curve within a tolerance.

#include <nkgeo/kit/curve.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

namespace nkgeo::kit {

// A map of space evaluated along a curve: the image of a curve point and of
// the curve's derivatives there (the chain rule is the map's to apply).
class SpaceMap {
public:
    virtual ~SpaceMap() = default;
    // The image of c and of its first `order` (at most 3) derivatives d[0..];
    // false where the map cannot be evaluated. At the ends of a curve `inside` is
    // a point of the curve just inside its range, so that a map with a cut (where
    // its values jump) can give an end point the value on the curve's side.
    virtual bool evaluate(const Point3d& c, const Vector3d* d, int order, Point3d& image, Vector3d* imageDerivatives,
        const Point3d* inside) const = 0;
};

// The image of the curve under the map as a B-spline curve within `tolerance`;
// null when the approximation fails or misses the tolerance, or the map fails
// or gives non-finite values anywhere the kit samples it.
Curve mappedCurve(const Curve& curve, const SpaceMap& map, double tolerance);

// The curve moved into the coordinates of a frame (origin, orthonormal
// right-handed axes x, y, z): p -> ((p - origin) . x, (p - origin) . y, (p - origin) . z).
Curve curveInFrame(const Curve& curve, const Point3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z);

} // namespace nkgeo::kit
