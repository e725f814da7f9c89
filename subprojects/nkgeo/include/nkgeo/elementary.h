#pragma once
// Small operations on 3D segments, triangles and lines, a tolerant 2D segment
// crossing test, and coordinate-system construction and inversion.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/point.h>

namespace nkgeo {

// A bounded segment, or the infinite line through its two points.
struct LineSegment3d {
    Point3d from;
    Point3d to;
};

struct Triangle3d {
    Point3d p0;
    Point3d p1;
    Point3d p2;
};

// The point of the segment nearest to p.
Point3d closestPoint(const Point3d& p, const LineSegment3d& segment);
// The point of the triangle nearest to p (the projection into its plane, or the
// nearest point of the first edge it lies strictly outside of).
Point3d closestPoint(const Point3d& p, const Triangle3d& triangle);
// The point of the infinite line l2 nearest to the infinite line l1; l1.from
// when the lines are nearly parallel (|d1 x d2|^2 < 1e-5).
Point3d closestPointOnLine(const LineSegment3d& l1, const LineSegment3d& l2);
// Whether two straight segments cross or touch, with a tolerance of 1e-6 on both parameters.
bool segmentsIntersect(const Point2d& p0, const Point2d& p1, const Point2d& q0, const Point2d& q1);

// The frame with the given origin and axes (not normalised); a y axis of
// exactly (0, 0) is replaced by the x axis turned left by 90 degrees.
CoordinateSystem2d coordinateSystem(const Point2d& origin, const Vector2d& xAxis, const Vector2d& yAxis);
// The inverse of a rigid frame (orthonormal axes assumed, not tested).
CoordinateSystem3d inverted(const CoordinateSystem3d& frame);

} // namespace nkgeo
