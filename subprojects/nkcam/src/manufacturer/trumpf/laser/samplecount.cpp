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
    const double c = std::trunc((x + 0.1) * 10.0 + 0.5);
    // The count is compared as an unsigned value, so a negative one (a length
    // below -0.15) is larger than any contour; comparing before the cast keeps
    // every length inside the integer range.
    return c < 0.0 || c >= static_cast<double>(samples) ? samples : static_cast<std::uint32_t>(c);
}

std::uint32_t chordSampleCount(const nkgeo::d2::Polygon& contour, nkgeo::d1::IntervalIndex i, double w, double v)
{
    if (!std::isfinite(w) || !std::isfinite(v)) {
        throw nkcam::Exception("A chord width and technology value must be finite.");
    }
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
        length = 2.0 * r * std::asin(std::max(length, -2.0 * r) / (2.0 * r));
    }
    return sampleCountForLength(length, contour);
}

} // namespace nkcam::manufacturer::trumpf::laser
