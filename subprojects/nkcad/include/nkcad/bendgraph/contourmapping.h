#pragma once
// Contours drawn in a bend-zone frame carried over to the development of the
// bend for another radius (or to another width), point by point in x, and
// rebuilt from straight segments. Axis-parallel lines stay single lines;
// oblique lines and arcs become chains of chords at least the minimum
// segment length long. Results with fewer than three segments are empty.

#include <nkcad/bendgraph/bendlength.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/polygon.h>

#include <optional>

namespace nkcad {

std::optional<nkgeo::d2::Polygon> mapPolygon(
    const nkgeo::d2::Polygon& polygon, const BendMapping& outward, double minimumLength);
// The inward counterpart: a mapping from a wider to a tighter radius.
std::optional<nkgeo::d2::Polygon> mapPolygonInward(
    const nkgeo::d2::Polygon& polygon, const BendMapping& inward, double minimumLength);
// x scaled by toLength / fromLength; a span that scaleLength cannot scale keeps
// the contour's x (one warning for the contour).
std::optional<nkgeo::d2::Polygon> mapPolygon(
    const nkgeo::d2::Polygon& polygon, const LinearMapping& mapping, double minimumLength);

std::optional<nkgeo::d2::Polygon> mapPolygonLinear(
    const nkgeo::d2::Polygon& polygon, double fromLength, double toLength, double minimumLength);
// Outward for a growing radius, inward for a shrinking one, a copy otherwise.
std::optional<nkgeo::d2::Polygon> mapPolygonAcrossBend(
    const nkgeo::d2::Polygon& polygon, double fromRadius, double toRadius, double angle, double minimumLength);
// An outer polygon that collapses empties the result; a collapsing inner
// polygon stays in its place without segments.
nkgeo::d2::InnerOuterPolygon mapInnerOuterPolygonAcrossBend(
    const nkgeo::d2::InnerOuterPolygon& region, double fromRadius, double toRadius, double angle, double minimumLength);

} // namespace nkcad
