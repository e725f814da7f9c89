#pragma once
// The building blocks of bend drawings: arrowheads, angle and linear
// dimensions in local coordinates, their mapping into a view, and the
// outlines that label placement compares. Pure 2D values; no scene.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/scenerecords.h>

#include <array>
#include <string>
#include <vector>

namespace nkcad {

struct AngleDimension {
    nkgeo::d2::Polygon endArrow;
    // Counter-clockwise.
    nkgeo::d2::Segment arc;
    nkgeo::d2::Polygon startArrow;
    nkgeo::d2::Text label;
};

struct LinearDimension {
    // One line segment.
    nkgeo::d2::Path line;
    nkgeo::d2::Polygon endArrow;
    nkgeo::d2::Polygon startArrow;
    nkgeo::d2::Text label;
};

enum class AngleLabelPlacement { arcMiddle, inside, outside };

// Tip (2, 1), base at x = 0, 2 wide.
nkgeo::d2::Polygon createArrowHead();
// Tip (0, 1), base at x = 2.
nkgeo::d2::Polygon createReversedArrowHead();
nkgeo::Vector2d tangentAt(const nkgeo::d2::Segment& arc, const nkgeo::Point2d& p);
// For an arc about the origin starting on the positive x axis: radially out from its middle.
nkgeo::d2::Text labelAtArcMiddle(const nkgeo::d2::Segment& arc, std::string text, double fontSize);
nkgeo::d2::Text labelInside(const nkgeo::Point2d& from, const nkgeo::Point2d& to, std::string text);
nkgeo::d2::Text labelOutside(const nkgeo::Point2d& from, const nkgeo::Point2d& to, std::string text, double fontSize);
// About the origin, the first leg along +x; the arc has radius 0.8 x size.
AngleDimension createAngleDimension(
    double angleDegrees, double size, const std::string& text, double fontSize, AngleLabelPlacement placement);
nkgeo::d2::Text transformText(const nkgeo::d2::Text& text, const nkgeo::CoordinateSystem2d& frame);
void translateText(nkgeo::d2::Text& text, const nkgeo::Vector2d& v);
// A frame whose x axis points to negative x turns the label first, so that it reads upright.
AngleDimension transformAngleDimension(AngleDimension d, const nkgeo::CoordinateSystem2d& frame, double fontSize);
// The measured segment runs from the frame's origin along its x axis for `length`.
LinearDimension createLinearDimension(
    double length, std::string text, double fontSize, const nkgeo::CoordinateSystem2d& frame, std::int32_t centred);
std::array<nkgeo::Point2d, 4> linearDimensionRectangle(const LinearDimension& d, double fontSize, double scale);
std::vector<nkgeo::Point2d> textBoxCorners(const nkgeo::d2::Text& text, double fontSize, double scale);
std::vector<nkgeo::Point2d> distinctEndPoints(const std::vector<nkgeo::d2::Segment>& segments);
// Empty when fewer than three distinct hull points remain.
nkgeo::d2::Path convexOutline(const nkgeo::d2::Text& text, double fontSize, double scale);
nkgeo::d2::Path convexOutline(const nkgeo::d2::Polygon& polygon);
nkgeo::d2::Path convexOutline(std::vector<nkgeo::Point2d> points);

} // namespace nkcad
