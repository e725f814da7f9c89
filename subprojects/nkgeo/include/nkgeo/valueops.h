#pragma once
// Small operations on the value types: a point hash, frames applied to points
// and to each other, rotations, the 4x4 inverse, the text form of a 2D frame,
// the axis-ordered frame of a box, the smallest enclosing circle and the
// chains of a convex hull.

#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/matrix.h>

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

namespace nkgeo {

// Both zeros hash alike.
std::uint64_t hash(const Point2d& p);
// origin + x X + y Y + z Z.
Point3d operator*(const CoordinateSystem3d& frame, const Point3d& p);
// (a * b)(p) = a(b(p)).
CoordinateSystem2d operator*(const CoordinateSystem2d& a, const CoordinateSystem2d& b);
// The rotation that turns the unit vector u onto the unit vector v (a half turn
// about a perpendicular axis for opposite vectors).
Matrix<double, 3, 3> rotationBetween(const Vector3d& u, const Vector3d& v);
// Adjugate over determinant; a singular matrix gives non-finite entries.
Matrix<double, 4, 4> inverse(const Matrix<double, 4, 4>& m);
// "(x, y)((xx, xy), (yx, yy))".
std::ostream& operator<<(std::ostream& os, const CoordinateSystem2d& frame);

namespace d3 {
// The frame that maps the box onto [0, e0] x [0, e1] x [0, e2] with its extents in decreasing order.
CoordinateSystem3d extentOrderedFrame(const Box3d& box);
CoordinateSystem<int, 3> extentOrderedFrame(const Box<int, 3>& box);
} // namespace d3

// The same frames, under the name the packing of boxes uses.
inline CoordinateSystem3d canonicalBoxCoordinateSystem(const Box3d& box)
{
    return d3::extentOrderedFrame(box);
}
inline CoordinateSystem<int, 3> canonicalBoxCoordinateSystem(const Box<int, 3>& box)
{
    return d3::extentOrderedFrame(box);
}

namespace d2 {
// (centre x, centre y, radius) of the smallest circle holding all points and
// passing through the boundary points; (0, 0, -1) for no points.
Point3d smallestEnclosingCircle(std::span<const Point2d> points, std::vector<Point2d> boundary);
// The upper and lower chains of a convex hull over points sorted by x, ending at the pivot.
std::vector<Point2d> hullChainForward(std::span<const Point2d> sortedPoints, const Point2d& pivot);
std::vector<Point2d> hullChainBackward(std::span<const Point2d> sortedPoints, const Point2d& pivot);
} // namespace d2

} // namespace nkgeo
