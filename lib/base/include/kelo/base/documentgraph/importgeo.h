#pragma once
// GEO file content to a layered 2D drawing for a new graph node, with the header's sheet data.

#include <nkgeo/d2/layered.h>

#include <cstdint>
#include <string>

namespace kelo {

struct GeoImportResult {
    // The content was read as a GEO file.
    bool valid = false;
    // 0: `layered` holds the drawing; 1: no drawing.
    std::int32_t status = 1;
    nkgeo::d2::Layered layered;
    // From the header; 0 and empty unless `status` is 0.
    double thickness = 0.0;
    std::string name;
    std::string material;
};

GeoImportResult importGeo(const std::string& content);

} // namespace kelo
