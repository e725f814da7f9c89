#pragma once
// Bend deductions and the re-shaping of bend zones across the bend. Angles in
// radians; r is the inner radius plus the sheet thickness.

#include <nkgeo/d2/area.h>

namespace nkcad {

// 2 r T + sharp - angle r, T = tan(angle / 2) below a right angle, 1 from it on.
double roundDeduction(double angle, double radius, double sharpDeduction);
// The inverse of roundDeduction.
double sharpDeduction(double angle, double radius, double roundDeduction);
// value / fromLength * toLength.
double scaleLength(double value, double fromLength, double toLength);
// The zone scaled in x about x = 0 by toWidth / fromWidth (y unchanged). A
// fromWidth of 0 cannot be scaled: the zone comes back unchanged and a warning
// is logged.
nkgeo::d2::Area scaleBendZone(nkgeo::d2::Area zone, double fromWidth, double toWidth);

} // namespace nkcad
