/*
 * Sets the drawing styles for dimensions and formats their numbers.
 */
#include <nkcad/bendmeasurement/measurementstyles.h>

#include <iomanip>
#include <locale>
#include <sstream>

namespace nkcad {

MeasurementStyles::MeasurementStyles(double fontSize)
{
    dimensionLine.fillColor = nkgeo::Vector4d(0.0, 0.0, 0.0, 0.0);
    dimensionLine.fontSize = 1.0;
    label.strokeWidth = 0.1;
    label.fillColor = nkgeo::Vector4d(0.0, 0.0, 0.0, 1.0);
    label.fontSize = fontSize;
    label.fontFamily = "Arial";
}

std::string measurementNumber(double value)
{
    std::ostringstream out;
    // The classic locale keeps a decimal point and no digit grouping whatever the global locale
    // is, so 1234.5 gives 1234.50.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(2) << value;
    return out.str();
}

} // namespace nkcad
