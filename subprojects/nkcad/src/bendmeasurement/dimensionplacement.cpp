/*
 * Places a linear dimension for the points a and b by pushing it along an offset until it clears
 * the scene. The multiplier is doubled until the dimension's rectangle is free, then halved back
 * towards the points, and the result moves line, arrows and label together.
 */
#include <nkcad/bendmeasurement/dimensionplacement.h>
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkgeo/d2/chordframe.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygon.h>

#include <cmath>

namespace nkcad {

namespace {

// 14 doublings reach this; it is taken as free without a test.
constexpr int doublings = 14;
constexpr int halvings = 8;

} // namespace

std::optional<LinearDimension> placeDimension(const nkgeo::d2::Scene& scene, const nkgeo::Point2d& a,
    const nkgeo::Point2d& b, std::string text, double fontSize, double scale, double clearance,
    const nkgeo::Vector2d& offset)
{
    if (nkgeo::squaredDistance(a, b) < 1e-8) {
        return std::nullopt;
    }
    nkgeo::Vector2d v = offset;
    // A zero or NaN offset is replaced by the chord turned clockwise at full length: a = (0,0) and
    // b = (4,0) give (0,-4).
    const bool zero = !(v.x() != 0.0 || v.y() != 0.0) || std::isnan(v.x()) || std::isnan(v.y());
    if (zero) {
        const nkgeo::Vector2d d = b - a;
        v = nkgeo::Vector2d(d.y(), -d.x());
    }
    LinearDimension d = createLinearDimension(
        nkgeo::distance(a, b), std::move(text), fontSize, nkgeo::d2::chordCoordinateSystem(a, b), 1);
    CandidatePlacement candidate { &scene, linearDimensionRectangle(d, fontSize, scale), clearance, v, 1.0, fontSize,
        scale };
    const auto isFree = [&](double multiplier) {
        candidate.multiplier = multiplier;
        return !collidesWithScene(candidate);
    };

    double u = 1.0;
    bool found = false;
    for (int i = 0; i < doublings; ++i) {
        if (isFree(u)) {
            found = true;
            break;
        }
        u *= 2.0;
    }
    static_cast<void>(found);
    double w = 0.0;
    for (int i = 0; i < halvings; ++i) {
        // u holds the accepted multiplier and w the largest one found blocked, and the result
        // never drops below 1. From u = 8 the first probe is 4; if that is blocked, the next is 6.
        // At u = 1 the loop ends at once.
        const double m = u + w > 2.0 ? (u + w) / 2.0 : 1.0;
        if (std::abs(m - u) < 1e-4) {
            break;
        }
        if (isFree(m)) {
            u = m;
        } else {
            w = m;
        }
    }

    const nkgeo::Vector2d o = v * u;
    d.line = nkgeo::d2::translate(o, d.line);
    d.endArrow = nkgeo::d2::translate(o, d.endArrow);
    d.startArrow = nkgeo::d2::translate(o, d.startArrow);
    translateText(d.label, o);
    return d;
}

} // namespace nkcad
