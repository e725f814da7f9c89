#include <nknest/rotations.h>

#include <algorithm>
#include <cmath>

namespace nknest {

namespace {

void dropNearDuplicates(std::vector<double>& angles)
{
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

std::vector<double> quarterTurnRelatives(double angle)
{
    std::vector<double> result;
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

double quarterTurnDifference(double wanted, double found)
{
    double d = wanted - found;
    if (d < 0.0) {
        d += twoPi;
    }
    return d;
}

} // namespace nknest
