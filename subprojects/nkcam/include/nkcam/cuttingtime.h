#pragma once
// Machine times of the laser head: a leg from one speed to another, and a
// chain of segments from rest to rest under a speed and an acceleration limit,
// slowed down at corners and on arcs by the limits of the two machine axes.
// Lengths in mm, speeds in mm/s, accelerations in mm/s², times in s.
// Nothing is validated here: callers pass positive, finite limits and
// segments of positive length.

#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segment.h>

#include <span>
#include <utility>

namespace nkcam {

struct AxisLimits {
    double speedX = 0.0;
    double speedY = 0.0;
    double accelerationX = 0.0;
    double accelerationY = 0.0;
};

// One segment with the limits that apply along it; the segment is not owned.
struct TraversalRecord {
    const nkgeo::d2::Segment* segment = nullptr;
    double aMax = 0.0;
    double vMax = 0.0;
};

// Time for a straight run of `distance` entered at `entrySpeed` and left at
// `exitSpeed`, accelerating and braking at `acceleration`, never faster than `maxSpeed`.
double traversalTime(double distance, double entrySpeed, double exitSpeed, double acceleration, double maxSpeed);

// (acceleration limit, speed limit) along the segment under the axis limits.
std::pair<double, double> segmentLimits(const nkgeo::d2::Segment& segment, const AxisLimits& limits);

// Time to traverse the chain from rest to rest.
double segmentChainTime(std::span<const TraversalRecord> records, const AxisLimits& limits);

double computeSegmentsTime(
    std::span<const nkgeo::d2::Segment> segments, double vMax, double aMax, const AxisLimits& limits);

// The polygon's segments in stored order, from rest at the first to rest after the last.
double computeContourTime(const nkgeo::d2::Polygon& polygon, double vMax, double aMax, const AxisLimits& limits);

} // namespace nkcam
