#pragma once
// DXF file content to a layered 2D drawing for a new graph node.

#include <nkgeo/d2/dxf/limits.h>
#include <nkgeo/d2/layered.h>

#include <cstdint>
#include <string>

namespace kelo {

// Program settings (native settings store) bounding one drawing; a value that is no positive
// number leaves the default of nkgeo::d2::dxf::Limits.
inline constexpr const char* dxfMaxSegmentsSettingKey = "DxfImport/max_segments";
inline constexpr const char* dxfMaxPathsSettingKey = "DxfImport/max_paths";

struct DxfImportResult {
    // The content parsed as DXF and its ENTITIES section holds at least one group.
    bool valid = false;
    // 0: `layered` holds the drawing; 1: no drawing.
    std::int32_t status = 1;
    nkgeo::d2::Layered layered;
    // Why a valid drawing was refused (too large, numbers that are not finite); empty otherwise.
    std::string error;
};

// Polls the run's deadline: may throw nkcore::DeadlineExceeded.
DxfImportResult importDxf(const std::string& content);
DxfImportResult importDxf(const std::string& content, const nkgeo::d2::dxf::Limits& limits);

// The limits with the settings above.
nkgeo::d2::dxf::Limits configuredDxfLimits();

} // namespace kelo
