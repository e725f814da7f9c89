/*
 * Folds, sorts and thins lists of rotation angles in radians, and turns integer polygons by
 * quarter turns. The list builders sort before they thin, because thinning compares each angle
 * only with the last one kept. Both polygon overloads share one integer matrix, rounded from the
 * floating-point rotation that rotationAboutOrigin builds.
 */
#include <nkgeo/nest/intrings.h>

#include <nknest/rotations.h>

#include <algorithm>
#include <cmath>

namespace nknest {

namespace {

// Needs ascending input. Each angle is measured against the last kept one, not its neighbour: with
// tolerance t, 0, 0.6t, 1.2t becomes 0, 1.2t.
void dropNearDuplicates(std::vector<double>& angles)
{
    // Without this return, the resize below would turn an empty list into one holding a single 0.
    if (angles.empty()) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 1; i < angles.size(); ++i) {
        if (std::abs(angles[i] - angles[kept]) >= angleTolerance) {
            angles[++kept] = angles[i];
        }
    }
    angles.resize(kept + 1);
}

double folded(double angle)
{
    // fmod keeps the sign of its first argument: -pi/2 stays -pi/2 and becomes 3pi/2 below.
    double a = std::fmod(angle, twoPi);
    if (a < 0.0) {
        a += twoPi;
    }
    // fmod of a tiny negative value can round up to 2pi itself.
    if (a >= twoPi) {
        a = 0.0;
    }
    return a;
}

} // namespace

std::vector<double> normalizedAngles(const std::vector<double>& angles)
{
    std::vector<double> result;
    result.reserve(angles.size());
    for (double angle : angles) {
        result.push_back(folded(angle));
    }
    std::sort(result.begin(), result.end());
    dropNearDuplicates(result);
    return result;
}

std::vector<double> allowedRotations(const nkgeo::d2::InnerOuterPolygon& part)
{
    if (part.outerPolygon.isCircle()) {
        return { 0. };
    }
    return { 0., M_PI / 2, M_PI, 3 * M_PI / 2 };
}

std::vector<double> quarterTurnRelatives(double angle)
{
    std::vector<double> result;
    // Only a starting guess: up to two angles are pushed per k, and k = 0 pushes the angle itself
    // twice, so the thinning below is needed.
    result.reserve(4);
    for (int k = 0; k < 4; ++k) {
        const double d = k * halfPi;
        if (angle - d >= 0.0 && angle - d < twoPi) {
            result.push_back(angle - d);
        }
        if (d + angle >= 0.0 && d + angle < twoPi) {
            result.push_back(d + angle);
        }
    }
    std::sort(result.begin(), result.end());
    dropNearDuplicates(result);
    return result;
}

nkgeo::CoordinateSystem2d rotationAboutOrigin(double angle)
{
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    nkgeo::CoordinateSystem2d cs;
    // Column-major: x axis (c, s), y axis (-s, c).
    cs.rotationMatrix = nkgeo::Matrix<double, 2, 2>(c, s, -s, c);
    return cs;
}

// With both angles in [0, 2pi), one added turn is enough: wanted 0, found 3pi/2 gives pi/2.
double quarterTurnDifference(double wanted, double found)
{
    double d = wanted - found;
    if (d < 0.0) {
        d += twoPi;
    }
    return d;
}

namespace {

// The difference must be close to a multiple of pi/2. There, rounding removes residue such as
// cos(pi/2) = 6e-17; at pi/4 all four entries would round to 1 or -1, which is no rotation.
nkgeo::d2::IntTransformation quarterTurn(double difference)
{
    const auto r = rotationAboutOrigin(difference);
    auto nearest = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    nkgeo::d2::IntTransformation t;
    t.m00 = nearest(r.rotationMatrix(0, 0));
    t.m10 = nearest(r.rotationMatrix(1, 0));
    t.m01 = nearest(r.rotationMatrix(0, 1));
    t.m11 = nearest(r.rotationMatrix(1, 1));
    return t;
}

} // namespace

nkgeo::d2::BoostPolygon<int> rotatedByQuarterTurns(const nkgeo::d2::BoostPolygon<int>& polygon, double difference)
{
    // A polygon without any points is returned as it is, without a transform.
    const bool empty = polygon.outer.empty()
        && std::all_of(polygon.holes.begin(), polygon.holes.end(), [](const auto& h) { return h.empty(); });
    return empty ? polygon : nkgeo::d2::transform(polygon, quarterTurn(difference));
}

nkgeo::d2::RectilinearPolygonWithHoles rotatedByQuarterTurns(
    const nkgeo::d2::RectilinearPolygonWithHoles& polygon, double difference)
{
    const bool empty = polygon.outer.coordinates.empty()
        && std::all_of(polygon.holes.begin(), polygon.holes.end(), [](const auto& h) { return h.coordinates.empty(); });
    return empty ? polygon : nkgeo::d2::transform(polygon, quarterTurn(difference));
}

} // namespace nknest
