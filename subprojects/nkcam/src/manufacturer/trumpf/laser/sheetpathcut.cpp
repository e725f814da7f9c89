/*
 * Emits the program items that cut a path: travel to its start, pierce and lead-in, then the
 * movements, with the technology switched as the head passes between the inside of the sheet and
 * its border zone. Laser state, current position and the stored ends of earlier paths carry over
 * between calls, so a path may continue a running cut or overlap an older one instead of piercing
 * again. The order of the calls is therefore the order of cutting. A second entry point replaces
 * the first segment of a path with actions from the approach object.
 */
#include "pathsamples.h"

#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <tuple>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// The parameter sets of evaporating and point features, and of the two path markers.
constexpr std::int32_t evaporateCode = 400;
constexpr std::int32_t firstMarkerCode = 500;
constexpr std::int32_t secondMarkerCode = 600;
// Technology numbers: piercing and cutting inside the sheet, and in its border zone.
constexpr std::int32_t pierceInside = 1;
constexpr std::int32_t pierceAtBorder = 2;
constexpr std::int32_t cutInside = 5;
constexpr std::int32_t cutAtBorder = 6;
// A switch of technology needs this much path (squared, mm²) since the last one and before the end.
constexpr double switchSpacing2 = 0.09;
// Stored path ends hold this many sample points.
constexpr std::size_t storedEndPoints = 8;

// The limit is on the squared distance, so points less than 1e-4 apart count as one.
bool same(const nkgeo::Point2d& a, const nkgeo::Point2d& b)
{
    return nkgeo::squaredDistance(a, b) < 1e-8;
}

using detail::PathSample;
using detail::samplesOf;
using detail::splitAtSample;

} // namespace

// Mode 0 is a full cut with lead-in and zone switching, mode 1 runs the path with the evaporating
// parameter set, and modes 2 and 3 hand over to markPoint. An empty path succeeds without output;
// false comes back for an unknown lead-in kind, or as the result of markPoint.
bool Sheet::cutPathWithTechnology(std::string_view technology, nkgeo::d2::Path path, const ContourPass& pass,
    bool direct, std::int32_t contourClass, std::int32_t correctionSide, double minimumTravelLevel,
    bool noBorderSwitching)
{
    if (path.empty()) {
        return true;
    }
    const std::string name(technology);
    nkgeo::Point2d start = path.front().from;
    const std::int32_t third = approach ? approach->pierceType(contourClass) : 0;
    const CutTechnology cut = cutTechnology(laserTechnology, technology);
    const auto gas = static_cast<std::int32_t>(cut.gas);
    // Classes other than 0 and 1 share the third setting, which also keeps the index within range.
    const std::size_t cls = contourClass == 0 || contourClass == 1 ? static_cast<std::size_t>(contourClass) : 2;
    const ApproachSetting& leadIn = cut.approach[cls];
    const std::int32_t normalCode = laserOnCode(contourClass, false);
    const std::int32_t leadInCode = laserOnCode(contourClass, true);

    // A cut that stops where this one starts goes on without a new pierce; a
    // stored end of an earlier path that arrives here is cut again, so the
    // kerfs overlap.
    bool continuing = false;
    bool joined = false;
    // Puts the first stored end that arrives at the start in front of the path and moves the start
    // back to where that piece begins. The travel and the zone tests below then use the new start.
    const auto join = [&] {
        for (const nkgeo::d2::Path& stored : finishedPaths) {
            if (!stored.empty() && same(stored.back().to, start)) {
                path.insert(path.begin(), stored.begin(), stored.end());
                start = path.front().from;
                joined = true;
                return;
            }
        }
    };
    if (same(start, currentPosition) && laserOn) {
        if (pass.mode == 0) {
            // These parameter sets belong to marks rather than cuts, so there is no cut to go on
            // with even though the laser is on here; an older stored end may still fit.
            const bool marking = activeFourthArgument == evaporateCode || activeFourthArgument == firstMarkerCode
                || activeFourthArgument == secondMarkerCode;
            if (marking) {
                join();
            } else {
                continuing = true;
            }
        }
    } else if (pass.mode == 0) {
        join();
    }

    // This has to follow the join, which may have moved the start into another zone.
    const bool nearEdge = isOutsideInnerMargin(start) || isOutsideOuterMargin(start);
    const bool offSheet = isOutsideOuterMargin(start);
    const bool startsInside = !noBorderSwitching && !nearEdge && !continuing && pass.mode == 0;
    // A continuing cut also starts with the border technology, since startsInside is false for it.
    // The loop further down switches once a point inside is far enough from the last switch.
    const std::int32_t inOrAtBorder = startsInside ? cutInside : cutAtBorder;

    // Checked before anything is emitted, so a refusal leaves no travel or laser item behind. A
    // start off the sheet or on a stored end needs no lead-in and skips the check.
    if (pass.mode == 0 && !continuing && !offSheet && !joined) {
        // Only the known lead-in kinds cut anything.
        if (leadIn.type != 1 && leadIn.type != 2 && leadIn.type != 3) {
            return false;
        }
    }
    if (!continuing) {
        if (!startsInside && pass.mode == 0) {
            measureThicknessAt(start, gas);
        }
        travelTo(start, gas, direct, minimumTravelLevel);
    }

    nkgeo::d2::Path rest = path;
    if (pass.mode == 0 && !continuing) {
        // Off the sheet or on an existing kerf there is nothing to pierce, so the laser comes on
        // with a cutting number and no pierce type.
        if (offSheet || joined) {
            emitLaserOn(inOrAtBorder, name, 0, nearEdge ? leadInCode : normalCode);
        } else if (leadIn.type == 1) {
            emitLaserOn(startsInside ? pierceInside : pierceAtBorder, name, third, normalCode);
        } else {
            double a = leadIn.type == 2 ? leadIn.minLength : leadIn.fourthLength;
            if (correctionSide != 0) {
                // With a correction side the lead-in takes at most half the path: a length of 4 on
                // a path of 6 becomes 3.
                a = std::min(a, 0.5 * nkgeo::d2::length(path));
            }
            const std::vector<PathSample> samples = samplesOf(path);
            nkgeo::d2::Path head = path;
            rest.clear();
            // Ten samples stand for one millimetre, so a length of 1.25 splits at sample 12. If
            // the length is negative or reaches past the samples, the whole path is the lead-in
            // and rest stays empty.
            if (a >= 0.0 && std::floor(10.0 * a) < static_cast<double>(samples.size())) {
                std::tie(head, rest) = splitAtSample(path, samples[static_cast<std::size_t>(std::floor(10.0 * a))]);
            }
            emitLaserOn(startsInside ? pierceInside : pierceAtBorder, name, third, leadInCode);
            emitPath(head, false, 0);
            if (leadIn.type == 2) {
                // A remainder of 0.3 or less isn't worth a switch and is cut with the lead-in
                // parameters still active.
                if (nkgeo::d2::length(rest) > 0.3) {
                    emitLaserOn(inOrAtBorder, name, 0, normalCode);
                }
            } else {
                // The third kind runs the head back to the start and cuts it again with normal
                // parameters. The second pass ends where rest begins, so the cut goes on without a
                // gap.
                emitPath(nkgeo::d2::reversed(head), false, 0);
                emitLaserOn(inOrAtBorder, name, 0, normalCode);
                emitPath(head, false, 0);
            }
        }
    } else {
        if (pass.mode == 2 || pass.mode == 3) {
            return markPoint(technology, start, pass, direct, minimumTravelLevel);
        }
        const std::int32_t code = pass.mode == 1 ? evaporateCode : nearEdge ? leadInCode : normalCode;
        emitLaserOn(inOrAtBorder, name, 0, code);
    }
    // The correction comes after the lead-in, so the head of a split path has already been emitted
    // without it.
    if (correctionSide != 0) {
        addItem(static_cast<LaserCorrection>(correctionSide));
    }
    // Passes of other modes don't switch zones, and their ends aren't stored, so later cuts won't
    // join onto them.
    if (pass.mode != 0) {
        emitPath(path, false, 0);
        return true;
    }

    // The technology follows the zone the head is in, switched no closer
    // than 0.3 mm to the last switch and to the end of the path.
    const nkgeo::Point2d end = path.back().to;
    bool inside = startsInside;
    nkgeo::Point2d lastSwitch = currentPosition;
    for (const nkgeo::d2::Segment& whole : rest) {
        nkgeo::d2::Segment segment = whole;
        std::vector<nkgeo::Point2d> points = whole.discretize();
        // The end is added so that a change of zone there is noticed as well.
        points.push_back(whole.to);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const nkgeo::Point2d& p = points[i];
            if (noBorderSwitching || nkgeo::squaredDistance(p, lastSwitch) < switchSpacing2
                || nkgeo::squaredDistance(p, end) < switchSpacing2) {
                continue;
            }
            const bool pointInside = !isOutsideInnerMargin(p);
            if (pointInside == inside) {
                continue;
            }
            // At the end of the segment there is nothing left to split: what remains is emitted
            // and replaced by a stub without length, which the check after the loop drops.
            if (i + 1 == points.size()) {
                emitMovement(segment, false, 0, asl::Action {});
                segment = nkgeo::d2::Segment(p, p);
            } else if (i > 0 && !same(p, segment.from)) {
                auto [before, after] = nkgeo::d2::split(p, segment);
                emitMovement(before, false, 0, asl::Action {});
                segment = after;
            }
            // The movement up to p is already out, so the new technology takes effect exactly
            // there. At the first point nothing is emitted before it.
            emitLaserOn(pointInside ? cutInside : cutAtBorder, name, 0, normalCode);
            inside = pointInside;
            lastSwitch = p;
        }
        // A full circle also starts and ends at the same point, so arcs are emitted regardless.
        if (!same(segment.from, segment.to) || segment.isArc()) {
            emitMovement(segment, false, 0, asl::Action {});
        }
    }

    // The last piece, and the first piece reversed, both ending on the path.
    const std::vector<PathSample> samples = samplesOf(path);
    // With 50 samples the stored pieces begin at sample 41 and end at sample 8; a path of eight or
    // fewer is stored whole in both directions. A later path starting at either end of this one
    // finds a piece arriving there and cuts it again.
    if (samples.size() <= storedEndPoints) {
        finishedPaths.push_back(path);
        finishedPaths.push_back(nkgeo::d2::reversed(path));
    } else {
        finishedPaths.push_back(splitAtSample(path, samples[samples.size() - storedEndPoints - 1]).second);
        finishedPaths.push_back(nkgeo::d2::reversed(splitAtSample(path, samples[storedEndPoints]).first));
    }
    return true;
}

// The first segment of the path is the lead-in: its two ends are handed to the approach object,
// whose actions take its place.
void Sheet::approachAndPath(std::string_view technology, std::uint32_t contour, nkgeo::d2::Path path, bool flag)
{
    if (path.empty() || !approach) {
        return;
    }
    if (contour >= partHandler->contours.size()) {
        spdlog::error("Cannot lead into contour {}: it is not a contour of the sheet", contour);
        return;
    }
    const CutTechnology cut = cutTechnology(laserTechnology, technology);
    const std::int32_t cls = contourClass(contourData.records.at(contour).typeCode);
    const ApproachSetting& record = cut.approach[static_cast<std::size_t>(cls)];
    for (const ProgramItem& action :
        approach->approachActions(technology, contour, path.front().from, path.front().to, record, flag)) {
        addItem(action);
    }
    // Dropped because the actions above already cover it; emitting it too would run the lead-in
    // twice.
    path.erase(path.begin());
    emitPath(path, false, 0);
}

} // namespace nkcam::manufacturer::trumpf::laser
