#pragma once
// The handle a GEO drawing travels in between the GEO operations, its header
// accessors and the deep comparison of two drawings.

#include <tngeo/geofile.h>

#include <memory>
#include <string>

namespace nkgeo::d2 {

// Immutable once made: an edit builds a new file and a new handle.
struct GeoLocal {
    std::shared_ptr<const TnGeo::TiGeoFile> geoFile;
};

std::string getIdentifier(const std::shared_ptr<GeoLocal>& geo);
std::string getMaterial(const std::shared_ptr<GeoLocal>& geo);
double getThickness(const std::shared_ptr<GeoLocal>& geo);
std::string getText10(const std::shared_ptr<GeoLocal>& geo);

// Field by field with reals equal within 1e-4 and points within 1e-4 (squared 1e-8); header date
// and identifier are ignored, and elements compare only colour, line type and attribute numbers.
bool isEqual(const std::shared_ptr<GeoLocal>& a, const std::shared_ptr<GeoLocal>& b);

} // namespace nkgeo::d2
