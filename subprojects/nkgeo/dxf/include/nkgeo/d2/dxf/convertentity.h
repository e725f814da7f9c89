#pragma once
// The plane geometry of one DXF entity.

#include <nkgeo/d2/dxf/group.h>
#include <nkgeo/d2/dxf/limits.h>
#include <nkgeo/d2/segment.h>

#include <optional>
#include <vector>

namespace nkgeo::d2::dxf {

// Absent when the entity cannot be read (a needed group is missing or of another kind);
// empty when it draws nothing (other types, degenerate geometry). `angleBase` is in degrees.
std::optional<std::vector<Segment>> convertEntity(
    const GroupVector& entity, double angleBase, bool counterClockwise, const Limits& limits = {});

std::optional<std::vector<Segment>> convertPolyline(const GroupVector& entity, bool lightweight);

// +1 or -1 for the extrusion directions (0, 0, ±1); any other direction is logged and gives 1.
double xFactor(const GroupVector& groups);

} // namespace nkgeo::d2::dxf
