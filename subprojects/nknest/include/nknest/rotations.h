#pragma once
// Rotation angles of parts: the normal form of a list of allowed angles and
// the rotation about the origin that one angle stands for.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/nest/inttypes.h>

#include <vector>

namespace nknest {

inline constexpr double twoPi = 6.283185307179586;
inline constexpr double halfPi = 1.5707963267948966;
// Two angles closer than this count as one.
inline constexpr double angleTolerance = 0.01;

// Every angle brought into [0, 2pi) modulo 2pi (so -90 degrees stays the same
// orientation, 270 degrees), sorted, near-duplicates dropped against the last
// kept value. Callers reject non-finite angles first.
std::vector<double> normalizedAngles(const std::vector<double>& angles);
// The angles in [0, 2pi) that differ from `angle` by whole quarter turns, ascending.
std::vector<double> quarterTurnRelatives(double angle);
// The rotations tried for a part without fixed angles, in radians: only 0 for
// a full circle, which every turn maps onto itself, else the four quarter turns.
std::vector<double> allowedRotations(const nkgeo::d2::InnerOuterPolygon& part);
// Counter-clockwise rotation about the origin.
nkgeo::CoordinateSystem2d rotationAboutOrigin(double angle);
// wanted - found, brought into [0, 2pi) for normalised inputs.
double quarterTurnDifference(double wanted, double found);
// Exact on the grid: the difference is a whole number of quarter turns within
// the angle tolerance, so the rounded rotation is one of the four exact ones.
nkgeo::d2::BoostPolygon<int> rotatedByQuarterTurns(const nkgeo::d2::BoostPolygon<int>& polygon, double difference);
nkgeo::d2::RectilinearPolygonWithHoles rotatedByQuarterTurns(
    const nkgeo::d2::RectilinearPolygonWithHoles& polygon, double difference);

} // namespace nknest
