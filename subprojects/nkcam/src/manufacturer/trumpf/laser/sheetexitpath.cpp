/*
 * Finds a path on which the head can leave a contour, or none. A departure path from the approach
 * object is tested against the contours one after another and trimmed from its end until each lets
 * it pass. Which test applies depends on the state of the contour tested: whether it is the one
 * being left or related to it, and otherwise its tilt reference, which markContourProcessed sets.
 */
#include "pathsamples.h"

#include <nkgeo/d2/polygonpredicates.h>

#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// An empty path meets nothing, and a u of zero or less turns the distance test off, so that just
// contact within 1e-4 counts.
bool meetsOrNear(const nkgeo::d2::Path& a, const nkgeo::d2::Path& b, double u)
{
    if (a.empty() || b.empty()) {
        return false;
    }
    return nkgeo::d2::intersects(a, b, 1e-4) || (u > 0.0 && nkgeo::d2::isNear(a, b, u, 1e-4));
}

} // namespace

std::optional<nkgeo::d2::Path> Sheet::exitPath(
    std::string_view technology, std::uint32_t contour, const nkgeo::Point2d& reference) const
{
    if (!approach || contour >= partHandler->contours.size()) {
        return std::nullopt;
    }
    nkgeo::d2::Path candidate = approach->departurePath(technology, contour, reference, 2.0);
    // The head's own clearance 3 mm above the sheet.
    const double u
        = tiltSafetyDistance(laserTechnology.machine.name, cutTechnology(laserTechnology, technology).nozzle, 3.0);
    const nkgeo::d2::Polygon& own = partHandler->contours[contour];
    const auto n = static_cast<std::uint32_t>(own.boundarySamples().points.size());

    // Whether the candidate keeps clear of contour g.
    const auto passes = [&](std::uint32_t g) {
        const nkgeo::d2::Polygon& polygon = partHandler->contours[g];
        if (g == contour) {
            // With 200 samples or fewer, leaving out 100 on either side of the start would leave
            // nothing to test, so the own contour is passed over.
            if (n > 200) {
                // Near the point it leaves from, the candidate always touches its own contour.
                const std::uint32_t k = own.closestPointIndex(reference).value();
                // The tested stretch runs from 100 samples past the start round to 100 before it.
                // With n = 1000 and k = 950, a is 50 and b is 850. Adding n before subtracting
                // keeps the unsigned value from wrapping below zero.
                const nkgeo::d1::IntervalIndex a { static_cast<std::uint32_t>(
                    (static_cast<std::uint64_t>(k) + 100) % n) };
                const nkgeo::d1::IntervalIndex b { static_cast<std::uint32_t>(
                    (static_cast<std::uint64_t>(k) + n - 100) % n) };
                if (meetsOrNear(own.subPath(a, b), candidate, u)) {
                    return false;
                }
            }
        } else if (g < contourData.relatedContours.size()
            && std::find(contourData.relatedContours[g].begin(), contourData.relatedContours[g].end(), contour)
                != contourData.relatedContours[g].end()) {
            // Only the intervals listed here count, so a contour whose list is empty cannot block
            // the candidate in this branch.
            for (const nkgeo::d1::IndexInterval& c : cutIntervals[g]) {
                if (meetsOrNear(polygon.subPath(c.first, c.second), candidate, u)) {
                    return false;
                }
            }
        } else if (tiltReference[g] == -1) {
            for (const nkgeo::d1::IndexInterval& c : cutIntervals[g]) {
                if ((tiltAnalysis
                        && !tiltAnalysis->isSubPathClear(candidate, g, c.first.value(), c.second.value(), 0.0))
                    || (u > 0.0 && nkgeo::d2::isNear(polygon.subPath(c.first, c.second), candidate, u, 1e-4))) {
                    return false;
                }
            }
        } else {
            const double extra = contourData.kinds.at(g) == 1 ? 8.0 : 0.0;
            if ((tiltAnalysis
                    && !tiltAnalysis->isPathClear(
                        candidate, g, static_cast<std::uint32_t>(tiltReference[g]), extra, true))
                || (u > 0.0 && nkgeo::d2::isNear(candidate, polygon, u, 1e-4))) {
                return false;
            }
        }
        return std::none_of(cutPaths.begin(), cutPaths.end(),
            [&](const nkgeo::d2::Path& cut) { return !cut.empty() && nkgeo::d2::isNear(cut, candidate, 5.0, 1e-4); });
    };

    for (std::uint32_t g = 0; g < partHandler->contours.size(); ++g) {
        bool failedBefore = false;
        for (;;) {
            // A candidate trimmed below 1.8 for this contour is given up, while one that was this
            // short from the start skips the test.
            if (nkgeo::d2::length(candidate) < 1.8) {
                if (failedBefore) {
                    return std::nullopt;
                }
                break;
            }
            if (failedBefore) {
                // One millimetre shorter from the end.
                const std::vector<detail::PathSample> samples = detail::samplesOf(candidate);
                // The index below needs more than ten samples; with 25 of them the split falls at
                // sample 15.
                if (samples.size() <= 10) {
                    return std::nullopt;
                }
                // The candidate stays shortened for the contours that follow. Those already passed
                // are not tried again, since it is now a leading part of the path they accepted.
                candidate = detail::splitAtSample(candidate, samples[samples.size() - 10]).first;
            }
            if (passes(g)) {
                break;
            }
            failedBefore = true;
        }
    }
    return candidate;
}

} // namespace nkcam::manufacturer::trumpf::laser
