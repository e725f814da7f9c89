#pragma once
// A region with holes: one outer contour and any number of inner contours.
// Normalised orientation: outer counter-clockwise, holes clockwise.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/polygon.h>

#include <optional>
#include <vector>

namespace nkgeo::d2 {

class InnerOuterPolygon {
public:
    Polygon outerPolygon;
    std::vector<Polygon> innerPolygons;

    void normalizeOrientation();
    // Outer area less the areas of the holes.
    double area() const;
    Point2d centroid() const;
    bool isNormalized() const;
    bool isNormallyOriented() const { return isNormalized(); }

    friend bool operator==(const InnerOuterPolygon&, const InnerOuterPolygon&) = default;
};

InnerOuterPolygon normalized(InnerOuterPolygon value);
// The polygon with orientation -1, 0 or 1 (asking for 0 reverses every polygon whose orientation is not 0).
Polygon oriented(Polygon polygon, int orientation);
InnerOuterPolygon oriented(const InnerOuterPolygon& value, int orientation);
std::optional<Polygon> scaled(double sx, double sy, const Polygon& polygon);
std::optional<InnerOuterPolygon> scaled(double f, const InnerOuterPolygon& value);
InnerOuterPolygon translate(const Vector2d& v, const InnerOuterPolygon& value);
InnerOuterPolygon rotate(double theta, const InnerOuterPolygon& value);
InnerOuterPolygon transform(InnerOuterPolygon value, const CoordinateSystem2d& cs);
bool overlaps(const InnerOuterPolygon& a, const InnerOuterPolygon& b, double tol);
bool isInside(const Polygon& p, const InnerOuterPolygon& region, double tol);
bool isAlmostEqual(const InnerOuterPolygon& a, const InnerOuterPolygon& b, double tol);

} // namespace nkgeo::d2
