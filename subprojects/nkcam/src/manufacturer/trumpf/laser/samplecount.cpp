/*
 * Converts lengths along a contour into counts of its boundary samples. The technology and chord
 * functions each work out a length and pass it to sampleCountForLength, which rounds it and limits
 * it to the contour's own sample count.
 */
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>
#include <nkcam/manufacturer/trumpf/laser/samplecount.h>
#include <nkcam/nkcamexception.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace nkcam::manufacturer::trumpf::laser {

std::uint32_t sampleCountForLength(double x, const nkgeo::d2::Polygon& contour)
{
    if (!std::isfinite(x)) {
        throw nkcam::Exception("A length along a contour must be finite, not " + std::to_string(x));
    }
    const auto samples = static_cast<std::uint32_t>(contour.boundarySamples().points.size());
    // Ten samples per millimetre after adding 0.1, rounded to nearest: x = 1.0 gives 11.5,
    // truncated to 11.
    const double c = std::trunc((x + 0.1) * 10.0 + 0.5);
    // The count is compared as an unsigned value, so a negative one (a length
    // below -0.15) is larger than any contour; comparing before the cast keeps
    // every length inside the integer range.
    return c < 0.0 || c >= static_cast<double>(samples) ? samples : static_cast<std::uint32_t>(c);
}

std::uint32_t technologySampleCount(const LaserTechnology& technology, const nkgeo::d2::Polygon& contour,
    std::int32_t contourClass, std::string_view name, double w)
{
    // Checked first because the class indexes the approach table below.
    if (contourClass < 0 || contourClass > 2) {
        throw nkcam::Exception("A contour class is 0, 1 or 2, not " + std::to_string(contourClass));
    }
    if (!std::isfinite(w)) {
        throw nkcam::Exception("A width must be finite.");
    }
    const CutTechnology ct = cutTechnology(technology, name);
    const double e = stepTableFactor(machineTypeIsClass2(technology.machine.name) ? 1 : 0,
        static_cast<std::int32_t>(ct.gas), technology.sheet.thickness);
    const double f = ct.approach[static_cast<std::size_t>(contourClass)].radius;
    const double g = w / 2;
    // With practically no approach radius the length is the step factor less half the width, never
    // below zero.
    if (std::abs(f) < 1e-4) {
        return sampleCountForLength(std::max(e - g, 0.0), contour);
    }
    // The leg of a right triangle with hypotenuse e + r and other leg r. For e = 2 and r = 3 it is
    // the root of 25 - 9, so 4, which gives 41 samples on a long enough contour.
    const double r = f + g;
    return sampleCountForLength(std::sqrt((e + r) * (e + r) - r * r), contour);
}

std::uint32_t chordSampleCount(const nkgeo::d2::Polygon& contour, nkgeo::d1::IntervalIndex i, double w, double v)
{
    if (!std::isfinite(w) || !std::isfinite(v)) {
        throw nkcam::Exception("A chord width and technology value must be finite.");
    }
    // Must come before outgoingSegment, which is asked for this sample.
    if (i.value() >= contour.boundarySamples().points.size()) {
        throw nkcam::Exception("Sample " + std::to_string(i.value()) + " is not on the contour.");
    }
    double length = w - 0.45 + v;
    const nkgeo::d2::Segment& s = contour.outgoingSegment(i);
    if (s.isArc() && s.radius > 0.0) {
        const double r = s.radius;
        // A chord longer than the diameter has no arc: it counts as the whole contour.
        if (length > 2.0 * r) {
            return static_cast<std::uint32_t>(contour.boundarySamples().points.size());
        }
        // Turns the chord into the arc above it: radius 10 and chord 10 give about 10.47, so 106
        // samples instead of 101. The lower bound keeps the argument of asin at -1 or above, so a
        // very negative length cannot become a NaN.
        length = 2.0 * r * std::asin(std::max(length, -2.0 * r) / (2.0 * r));
    }
    return sampleCountForLength(length, contour);
}

} // namespace nkcam::manufacturer::trumpf::laser
