#pragma once
// The drawing of a flat representation: its nestings stacked upwards, each
// sheet with its placed parts and how many sheets are cut with it, or, for a
// part, its cutting contours.

#include <kelo/base/cam/twodimrepresentation.h>
#include <nkgeo/d2/scene.h>

namespace kelo::cam {

nkgeo::d2::Scene createNestingScene(const TwoDimRepresentation& rep, double strokeWidth);

} // namespace kelo::cam
