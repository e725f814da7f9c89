#pragma once
// The styles of the dimensions of a bend drawing and the text of their labels.

#include <nkgeo/d2/scenerecords.h>

#include <string>

namespace nkcad {

struct MeasurementStyles {
    nkgeo::d2::scene::Style base;
    nkgeo::d2::scene::Style dimensionLine;
    nkgeo::d2::scene::Style arrowHead;
    nkgeo::d2::scene::Style extensionLine;
    nkgeo::d2::scene::Style label;

    explicit MeasurementStyles(double fontSize);
};

// Two decimals with a point, whatever the locale: 7.456 gives "7.46".
std::string measurementNumber(double value);

} // namespace nkcad
