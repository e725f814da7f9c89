#pragma once
// DXF file content to a layered 2D drawing for a new graph node.

#include <nkgeo/d2/layered.h>

#include <cstdint>
#include <string>

namespace kelo {

struct DxfImportResult {
    // The content parsed as DXF and its ENTITIES section holds at least one group.
    bool valid = false;
    // 0: `layered` holds the drawing; 1: no drawing.
    std::int32_t status = 1;
    nkgeo::d2::Layered layered;
};

DxfImportResult importDxf(const std::string& content);

} // namespace kelo
