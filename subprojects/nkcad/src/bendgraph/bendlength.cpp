/*
 * Converts lengths, positions and zone areas of a bend between radii and between deduction
 * conventions. Two arcs of different radius that touch the same two flanges start at different
 * points, so the position maps carry a point from one arc, or the straight piece beside it, to the
 * other. The inward map goes to the smaller radius and the outward map undoes it. Whole areas get
 * only a linear stretch that agrees with these maps at the two ends of the zone.
 */
#include <nkcad/bendgraph/bendlength.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nkcad {

namespace {
// tan(angle / 2) reaches 1 at pi/2, so for positive angles the factor passes into the constant
// without a jump.
double setbackFactor(double angle)
{
    return std::abs(angle) < std::numbers::pi / 2 ? std::tan(angle / 2) : 1.0;
}
// Arguments of asin that left [-1, 1] by rounding (or by radii outside the
// order the callers guarantee) are brought back to the edge of the domain.
double clampedAsin(double value)
{
    return std::asin(std::clamp(value, -1.0, 1.0));
}

nkgeo::d2::Area translated(nkgeo::d2::Area zone, double dx)
{
    nkgeo::CoordinateSystem2d shift;
    shift.origin[0] = dx;
    zone.transform(shift);
    return zone;
}
} // namespace

// For angle pi/2, radius 2 and a sharp deduction of 0 this gives 4 - 3.14 = 0.86; sharpDeduction
// is the same equation solved the other way.
double roundDeduction(double angle, double radius, double sharpDeduction)
{
    return 2 * radius * setbackFactor(angle) + sharpDeduction - angle * radius;
}

double sharpDeduction(double angle, double radius, double roundDeduction)
{
    return angle * radius + roundDeduction - 2 * radius * setbackFactor(angle);
}

double scaleLength(double value, double fromLength, double toLength)
{
    if (fromLength == 0.0 || !std::isfinite(toLength / fromLength)) {
        spdlog::warn(
            "Length {} of a span of {} cannot be scaled to a span of {}; kept unscaled", value, fromLength, toLength);
        return value;
    }
    return value / fromLength * toLength;
}

// Only x, the direction across the bend, is scaled. The quotient may be formed before the zero
// test because a floating-point division by zero gives an infinity or NaN, which the test catches.
nkgeo::d2::Area scaleBendZone(nkgeo::d2::Area zone, double fromWidth, double toWidth)
{
    const double factor = toWidth / fromWidth;
    if (fromWidth == 0.0 || !std::isfinite(factor)) {
        spdlog::warn("Bend zone of width {} cannot be scaled to width {}; kept unscaled", fromWidth, toWidth);
        return zone;
    }
    return nkgeo::d2::scale(factor, 1.0, std::move(zone));
}

// Needs fromRadius >= toRadius and a positive angle. Zero is the start of the smaller arc, so
// results run from -e to r * a + e, where e is the straight piece between the two arc starts. For
// radii 10 and 5 and angle pi/2, e is 5: position 0 gives -5, 4.64 gives 0, the middle 7.85 gives
// 3.93 and the end 15.71 gives 12.85.
double mapBendPosition(double position, double fromRadius, double toRadius, double angle)
{
    const double bigR = fromRadius;
    const double r = toRadius;
    const double a = angle;
    const double s = std::min(std::max(position, 0.0), a * bigR);
    const double theta = s / bigR;
    if (a < std::numbers::pi) {
        // Below pi, points are carried along rays from the centre of the larger arc; phi is the
        // angle under which the straight piece is seen from there.
        const double e = (bigR - r) * std::tan(a / 2);
        const double phi = std::atan(e / bigR);
        if (s <= bigR * phi) {
            return bigR * std::tan(theta) - e;
        }
        // The ray meets the smaller arc here. With r = 0 there is no such arc: phi becomes a / 2,
        // the two straight branches meet at 0, and the division by r is never reached.
        if (s < (a - phi) * bigR && r > 0.0) {
            const double centres = (bigR - r) / std::cos(a / 2);
            return r * (theta - clampedAsin(centres * std::sin(a / 2 - theta) / r));
        }
        return bigR * std::tan(theta - a) + r * a + e;
    }
    // From pi on the tangent no longer gives a usable setback, so points are projected by their
    // height bigR * sin(theta) instead of along rays.
    const double e = bigR - r;
    const double phi = clampedAsin(e / bigR);
    if (s <= bigR * phi) {
        return r - bigR + bigR * std::sin(theta);
    }
    if (s < (a - phi) * bigR && r > 0.0) {
        const double h = bigR * std::sin(theta);
        // asin covers only the first quarter turn, so beyond it the angle is mirrored about pi/2;
        // both forms give r * pi/2 at the joint.
        if (theta < std::numbers::pi / 2) {
            return r * clampedAsin((h - e) / r);
        }
        return r * (std::numbers::pi + clampedAsin((e - h) / r));
    }
    return bigR * std::sin(theta - a) + r * a + e;
}

// Needs fromRadius <= toRadius and accepts positions on the straight pieces as well, from -f to a
// * r + f; anything outside is clamped. With radii 5 and 10 and angle pi/2, position 0 gives 10 *
// atan(0.5) = 4.64, the value the inward map sends back to 0.
double mapBendPositionOutward(double position, double fromRadius, double toRadius, double angle)
{
    const double r = fromRadius;
    const double bigR = toRadius;
    const double a = angle;
    if (a < std::numbers::pi) {
        const double f = (bigR - r) * std::tan(a / 2);
        const double s = std::min(std::max(position, -f), a * r + f);
        if (s <= 0.0) {
            return bigR * std::atan((f + s) / bigR);
        }
        if (s < a * r) {
            const double c = std::cos(a / 2);
            return bigR
                * (a / 2 + std::atan(std::sin(s / r - a / 2) / ((bigR - r) / (c * r) + std::cos(a / 2 - s / r))));
        }
        return bigR * (a + std::atan((s - f - a * r) / bigR));
    }
    const double e = bigR - r;
    const double s = std::min(std::max(position, r - bigR), e + a * r);
    if (s <= 0.0) {
        return bigR * clampedAsin((s + e) / bigR);
    }
    if (s < a * r) {
        const double alpha = clampedAsin((r * std::sin(s / r) + e) / bigR);
        return s / r < std::numbers::pi / 2 ? bigR * alpha : bigR * (std::numbers::pi - alpha);
    }
    return bigR * (a + clampedAsin((s - e - a * r) / bigR));
}

nkgeo::d2::Area stretchBendZone(nkgeo::d2::Area zone, double fromRadius, double toRadius, double angle)
{
    if (fromRadius == toRadius) {
        return zone;
    }
    if (fromRadius < toRadius) {
        // The smaller arc is widened by g at either end before scaling. From radius 5 to 10 at
        // pi/2, g is 5 and the span 17.85 shrinks to 15.71, a factor of 0.88. The shift must come
        // first so that the scaling keeps the zone's start at 0.
        const double g = (toRadius - fromRadius) * (angle < std::numbers::pi ? std::tan(angle / 2) : 1.0);
        const double factor = angle * toRadius / (2 * g + angle * fromRadius);
        if (!std::isfinite(factor) || factor == 0.0) {
            spdlog::warn("Bend zone of angle {} cannot be stretched from radius {} to {}; kept unchanged", angle,
                fromRadius, toRadius);
            return zone;
        }
        return nkgeo::d2::scale(factor, 1.0, translated(std::move(zone), g));
    }
    // Going inward the order is reversed: the zone is scaled about 0 first and then moved to b,
    // which is already a length on the target side.
    const double b = mapBendPosition(0.0, fromRadius, toRadius, angle);
    const double c = mapBendPosition(angle * fromRadius, fromRadius, toRadius, angle);
    const double factor = (c - b) / (angle * fromRadius);
    if (!std::isfinite(factor) || factor == 0.0) {
        spdlog::warn("Bend zone of angle {} cannot be stretched from radius {} to {}; kept unchanged", angle,
            fromRadius, toRadius);
        return zone;
    }
    return translated(nkgeo::d2::scale(factor, 1.0, std::move(zone)), b);
}

} // namespace nkcad
