#pragma once
// Lengths along a contour as numbers of boundary sample steps (about 0.1 apart).

#include <nkgeo/d2/polygon.h>

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>

#include <cstdint>
#include <string_view>

namespace nkcam::manufacturer::trumpf::laser {

// trunc((x + 0.1) * 10 + 0.5), at most the contour's number of samples; a
// length that is not finite throws nkcam::Exception.
std::uint32_t sampleCountForLength(double x, const nkgeo::d2::Polygon& contour);

// The steps the technology distance of a contour class (0 small, 1 medium,
// 2 big) covers beside a width w: the thickness step of the machine class and
// gas, past the lead-in arc of that class.
std::uint32_t technologySampleCount(const LaserTechnology& technology, const nkgeo::d2::Polygon& contour,
    std::int32_t contourClass, std::string_view name, double w);

// The steps a width w (plus the technology value v, less 0.45) covers at
// sample i; on an arc the chord becomes its arc, and a chord longer than the
// arc's diameter gives the largest count, the contour's number of samples.
std::uint32_t chordSampleCount(const nkgeo::d2::Polygon& contour, nkgeo::d1::IntervalIndex i, double w, double v);

} // namespace nkcam::manufacturer::trumpf::laser
