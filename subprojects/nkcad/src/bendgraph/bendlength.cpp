#include <nkcad/bendgraph/bendlength.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <numbers>

namespace nkcad {

namespace {
double setbackFactor(double angle)
{
    return std::abs(angle) < std::numbers::pi / 2 ? std::tan(angle / 2) : 1.0;
}
} // namespace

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
    return value / fromLength * toLength;
}

nkgeo::d2::Area scaleBendZone(nkgeo::d2::Area zone, double fromWidth, double toWidth)
{
    const double factor = toWidth / fromWidth;
    if (fromWidth == 0.0 || !std::isfinite(factor)) {
        spdlog::warn("Bend zone of width {} cannot be scaled to width {}; kept unscaled", fromWidth, toWidth);
        return zone;
    }
    return nkgeo::d2::scale(factor, 1.0, std::move(zone));
}

} // namespace nkcad
