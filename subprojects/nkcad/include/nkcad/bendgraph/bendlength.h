#pragma once
// Bend deductions and the re-shaping of bend zones across the bend. Angles in
// radians; r is the inner radius plus the sheet thickness.

#include <nkgeo/d2/area.h>

#include <utility>

namespace nkcad {

// Parameters of a mapping between the developments of one bend for two radii.
struct BendMapping {
    double fromRadius = 0.0;
    double toRadius = 0.0;
    double angle = 0.0;
};

// Parameters of the linear correspondence between two spans.
struct LinearMapping {
    double fromLength = 0.0;
    double toLength = 0.0;
};

// 2 r T + sharp - angle r, T = tan(angle / 2) below a right angle, 1 from it on.
double roundDeduction(double angle, double radius, double sharpDeduction);
// The inverse of roundDeduction.
double sharpDeduction(double angle, double radius, double roundDeduction);
// value / fromLength * toLength. A fromLength of 0 (or a factor that is not
// finite) cannot be scaled: the value comes back unscaled and a warning is logged.
double scaleLength(double value, double fromLength, double toLength);
// The zone scaled in x about x = 0 by toWidth / fromWidth (y unchanged). A
// fromWidth of 0 cannot be scaled: the zone comes back unchanged and a warning
// is logged.
nkgeo::d2::Area scaleBendZone(nkgeo::d2::Area zone, double fromWidth, double toWidth);

// Positions along a bend profile: measured from the start of the arc, negative
// on the first flange, beyond angle * radius on the second. Angles between 0
// and pi; from pi on the profiles are related as for a right-angled corner.
//
// A position on the arc of the wider profile (fromRadius) carried radially
// onto the profile of toRadius <= fromRadius sharing the same flange lines;
// the input is clamped to [0, angle * fromRadius].
double mapBendPosition(double position, double fromRadius, double toRadius, double angle);
// The inverse of mapBendPosition: a position on the tighter profile
// (fromRadius <= toRadius) to an arc length on the wider one, from 0 to
// angle * toRadius.
double mapBendPositionOutward(double position, double fromRadius, double toRadius, double angle);
// The zone developed for fromRadius re-shaped in x for toRadius so that its
// two ends land where the position mappings put them. A zone that cannot be
// scaled (zero angle) comes back unchanged with a warning.
nkgeo::d2::Area stretchBendZone(nkgeo::d2::Area zone, double fromRadius, double toRadius, double angle);
// The same re-shaping, under the name the bend zone drawing uses for it.
inline nkgeo::d2::Area bendZoneStretch(nkgeo::d2::Area zone, double fromRadius, double toRadius, double angle)
{
    return stretchBendZone(std::move(zone), fromRadius, toRadius, angle);
}

} // namespace nkcad
