#pragma once
// A part at one rotation as an integer polygon of the job's grid: polygonized
// around its material, grown by half the nesting distance, and with long
// slanted edges refined so that the grid ring never cuts into the part.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/nest/inttypes.h>

#include <nknest/records.h>

#include <cstdint>

namespace nknest {

// Grid units each part grows by: half the distance, rounded up.
std::int32_t halfDistanceInGridUnits(const api::GlobalSettings& settings, double scale);

// The empty polygon when the turned part's box is wider or higher than the
// boundary's box, or when nothing of it is left on the grid.
nkgeo::d2::BoostPolygon<int> integerPartPolygon(const nkgeo::d2::InnerOuterPolygon& part,
    const nkgeo::CoordinateSystem2d& rotation, const api::GlobalSettings& settings);

// Splits every slanted edge longer than half the box diagonal into pieces of
// a tenth of the diagonal or less, and rounds the new vertices to the grid on
// the side away from the material (outwards for an outer ring, into the hole
// for a hole ring). The input comes back when nothing is to split, or when the
// rounding would turn the ring over.
nkgeo::d2::IntRing subdivideAndSnapRing(const nkgeo::d2::IntRing& ring, bool holeSide);

} // namespace nknest
