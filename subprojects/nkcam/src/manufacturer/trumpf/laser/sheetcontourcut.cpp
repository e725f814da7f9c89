/*
 * Turns contours into program items: a contour's ranges are split at its micro-joints, and the
 * remaining gaps are cut one after another with travel, lead-in, path and lead-out. processContour
 * plans the gaps, cutInterval emits one of them, and cutFromInside splits a gap into several cuts.
 * Positions are sample indices that wrap at the sample count. The calls share the lists of cut
 * stretches, the end samples, the pierce logs and the laser state, so their order affects the
 * output. createSheetProgram runs the passes over the contours and returns a program only if they
 * succeed.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/chainoffset.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/segmentedit.h>

#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>
#include <nkcam/manufacturer/trumpf/laser/samplecount.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>
#include <nkcam/manufacturer/trumpf/lst/sheetstate.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

using nkgeo::d1::IndexInterval;
using nkgeo::d1::IntervalIndex;

IndexInterval interval(std::uint32_t s, std::uint32_t e)
{
    return IndexInterval { IntervalIndex { s }, IntervalIndex { e } };
}

// Number of samples from s forward to e, across the wrap if need be: with n = 100, from 90 to 10
// is 20. Equal ends mean the whole contour, not an empty stretch, and the other methods here rely
// on that reading.
std::uint32_t lengthOf(std::uint32_t s, std::uint32_t e, std::uint32_t n)
{
    return s == e ? n : static_cast<std::uint32_t>((static_cast<std::uint64_t>(e) + n - s) % n);
}

// The path less its last w mm (0 < w <= its length): empty when that leaves
// nothing; a closed path's end is told from its start by walking backwards.
nkgeo::d2::Path withoutLast(nkgeo::d2::Path path, double w)
{
    double left = w;
    for (std::size_t k = path.size(); k-- > 0;) {
        const nkgeo::d2::Segment& s = path[k];
        // Whole segments are dropped from the end until the rest of w fits into one. With segments
        // of 5 and 3 mm and w = 4, the last goes, 1 mm is left, and the first is cut at f = 0.8,
        // which is 4 mm from its start.
        if (left > s.length + 1e-4 && k > 0) {
            left -= s.length;
            continue;
        }
        const double f = s.length > 0.0 ? std::clamp(1.0 - left / s.length, 0.0, 1.0) : 0.0;
        nkgeo::Point2d p = s.from + f * (s.to - s.from);
        if (s.isArc()) {
            const nkgeo::Vector2d r = s.from - s.center;
            // On an arc the cut point is found by turning the start radius by the kept arc length
            // over the radius, positive for counter-clockwise. Interpolating between the end
            // points would land on the chord instead.
            const double sweep = (s.type == nkgeo::d2::Segment::Type::arcCcw ? 1.0 : -1.0) * f * s.length / s.radius;
            p = s.center
                + nkgeo::Vector2d { r.x() * std::cos(sweep) - r.y() * std::sin(sweep),
                      r.x() * std::sin(sweep) + r.y() * std::cos(sweep) };
        }
        if (k == 0 && nkgeo::squaredDistance(p, s.from) < 1e-4) {
            return {};
        }
        // The cut point lies within 0.0001 mm of the segment's end, so there is nothing worth
        // removing; splitting here would create a degenerate segment.
        if (nkgeo::squaredDistance(p, s.to) < 1e-8) {
            return path;
        }
        nkgeo::d2::Path head(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(k));
        // If the cut point falls on the start of the segment, the whole segment is left out rather
        // than split into a piece of no length.
        if (nkgeo::squaredDistance(p, s.from) >= 1e-8) {
            head.push_back(nkgeo::d2::split(p, s).first);
        }
        return head;
    }
    return {};
}

} // namespace

// Converts the micro-joints of a contour into stretches of samples that stay uncut. The width in
// samples comes from the approach settings, or from the geometry at the joint when perJointWidth
// is set, and is then scaled by microjointWidthFactor. Without samples, joints or approach
// settings the result is empty.
std::vector<MicrojointInterval> Sheet::microjointIntervals(
    std::string_view technology, std::uint32_t contour, double kerf, bool kerfZero, bool perJointWidth) const
{
    std::vector<MicrojointInterval> result;
    const auto n = static_cast<std::uint32_t>(partHandler->contours.at(contour).boundarySamples().points.size());
    const auto& joints = contourData.microjoints.at(contour);
    if (n == 0 || joints.empty() || !approach) {
        return result;
    }
    const std::int32_t cls = contourClass(contourData.records.at(contour).typeCode);
    const double usedKerf = kerfZero || !std::isfinite(kerf) ? 0.0 : kerf;
    const std::uint32_t w0 = approach->microjointWidth(technology, contour, cls, usedKerf);
    const CutTechnology cut = cutTechnology(laserTechnology, technology);
    const double step = perJointWidth ? stepTableFactor(machineTypeIsClass2(laserTechnology.machine.name) ? 1 : 0,
                            static_cast<std::int32_t>(cut.gas), laserTechnology.sheet.thickness)
                                      : 0.0;
    const nkgeo::d2::Polygon& polygon = partHandler->contours[contour];
    for (const Microjoint& joint : joints) {
        const std::uint32_t p = joint.position % n;
        const std::uint32_t w
            = perJointWidth ? chordSampleCount(polygon, nkgeo::d1::IntervalIndex { p }, usedKerf, step) : w0;
        const double scaled = static_cast<double>(w) * microjointWidthFactor;
        // A width that is no number or longer than the contour joins nothing.
        const std::uint32_t f = scaled >= 0 && scaled < static_cast<double>(n) ? static_cast<std::uint32_t>(scaled)
                                                                               : (scaled >= 0 ? n - 1 : 0);
        // A joint of kind 0 starts at its position, one of another kind ends there. With n = 1000,
        // position 5 and f = 12 this gives 5 to 17 or, across the wrap, 993 to 5. Adding n before
        // subtracting f keeps the unsigned difference from going below zero.
        const MicrojointInterval candidate = joint.kind != 0
            ? MicrojointInterval { static_cast<std::uint32_t>((static_cast<std::uint64_t>(p) + n - f) % n), p,
                  joint.kind }
            : MicrojointInterval { p, static_cast<std::uint32_t>((static_cast<std::uint64_t>(p) + f) % n), joint.kind };
        const IndexInterval own = interval(candidate.start, candidate.end);
        const IntervalConflict conflict(lengthOf(candidate.start, candidate.end, n), n, own, own);
        // A joint is compared with those already accepted, so of two that conflict the earlier one
        // in the contour's list is kept.
        const bool collides = std::any_of(result.begin(), result.end(),
            [&](const MicrojointInterval& other) { return conflict(interval(other.start, other.end)); });
        if (!collides) {
            result.push_back(candidate);
        }
    }
    return result;
}

bool Sheet::cutContour(std::string_view technology, std::uint32_t contour, const nkgeo::d1::IntervalVector& ranges,
    const ContourPass& pass, std::int32_t finalIndex, bool forward, std::int32_t startRange, bool withExitPath)
{
    ContourCutOptions options;
    options.finalIndex = finalIndex;
    options.forward = forward;
    options.startRange = startRange;
    options.withExitPath = withExitPath;
    return processContour(technology, contour, ranges, pass, options);
}

// Cuts the given ranges of a contour, leaving out its micro-joints. Bad input is refused before
// anything is emitted, but a failure in a later gap returns false with the earlier items already
// in the program, so the caller has to discard it.
bool Sheet::processContour(std::string_view technology, std::uint32_t contour, const nkgeo::d1::IntervalVector& ranges,
    const ContourPass& pass, const ContourCutOptions& options)
{
    if (contour >= partHandler->contours.size() || ranges.empty()) {
        spdlog::error("Cannot cut contour {}: it is not a contour of the sheet or has nothing to cut", contour);
        return false;
    }
    // One coordinate that is no number would spread into offsets, lengths and distance tests,
    // where comparisons with it come out false and choose branches silently.
    for (const nkgeo::d2::Segment& s : partHandler->contours[contour].segments) {
        if (!std::isfinite(s.from.x()) || !std::isfinite(s.from.y()) || !std::isfinite(s.to.x())
            || !std::isfinite(s.to.y())) {
            spdlog::error("Cannot cut contour {}: a coordinate is not a number", contour);
            return false;
        }
    }
    const auto n = static_cast<std::uint32_t>(partHandler->contours[contour].boundarySamples().points.size());
    if (n == 0) {
        // A contour without boundary has nothing to cut.
        return true;
    }
    const auto rangeCount = static_cast<std::int32_t>(ranges.size());
    // The range named here is cut last, because the loop below starts one after it. With three
    // ranges and startRange -1, s0 is 2 and the order is 0, 1, 2; with startRange 0 it is 1, 2, 0.
    const std::int32_t s0
        = options.startRange < 0 || options.startRange >= rangeCount ? rangeCount - 1 : options.startRange;
    const auto finalSample = static_cast<std::uint32_t>(std::max(options.finalIndex, 0)) % n;
    const bool closesAtFinal = ranges[static_cast<std::size_t>(s0)].second.value() == finalSample;
    std::uint32_t final = finalSample;

    const ContourRecord& record = contourData.records.at(contour);
    const std::int32_t cls = contourClass(record.typeCode);
    const CutTechnology cut = cutTechnology(laserTechnology, technology);
    const double kerf
        = options.offsetRequest.present ? options.offsetRequest.width : cut.kerfs[static_cast<std::size_t>(cls)];
    // Without an explicit offset request, a contour with a correction side other than 0 has its
    // joint widths computed with a kerf of zero.
    const bool kerfZero = !options.offsetRequest.present && record.correctionSide != 0;
    std::vector<MicrojointInterval> joints
        = microjointIntervals(technology, contour, kerf, kerfZero, options.cutFromInside);
    // Both ends of a joint are registered before cutting starts, since cutInterval emits no
    // lead-out at a registered sample. The two pass modes keep separate sets.
    auto& endpoints = pass.mode == 0 ? cutEndSamples[contour] : evaporateEndSamples[contour];
    for (const MicrojointInterval& j : joints) {
        endpoints.insert(j.start);
        endpoints.insert(j.end);
    }
    // The flag may still be set from the contour before; left standing, it would force a new
    // lead-in where the cut could go on.
    afterMachineMicrojoint = false;

    bool lastExtended = false;
    for (std::int32_t step = 1; step <= rangeCount; ++step) {
        const std::int32_t k = (s0 + step) % rangeCount;
        const std::uint32_t rs = ranges[static_cast<std::size_t>(k)].first.value() % n;
        const std::uint32_t re = ranges[static_cast<std::size_t>(k)].second.value() % n;
        std::vector<IndexInterval> gaps;
        // Absorbing a short gap moves a joint; each joint moves at most once per gap it meets.
        for (std::size_t attempt = 0; attempt <= joints.size() + 1; ++attempt) {
            nkgeo::d1::IntervalVector holes;
            for (const MicrojointInterval& j : joints) {
                holes.push_back(interval(j.start, j.end));
            }
            const nkgeo::d1::IntervalVector left = nkgeo::d1::subtract(interval(rs, re), holes);
            gaps.assign(left.begin(), left.end());
            // For a whole contour, subtracting the joints can leave a gap that runs over the start
            // sample. With rs = 0 and a joint from 200 to 210, the gap 210 to 200 is split into
            // 210 to 0 and 0 to 200, then rotated so that cutting begins with 0 to 200.
            if (rs == re) {
                std::vector<IndexInterval> split;
                for (const IndexInterval& g : gaps) {
                    const std::uint32_t gs = g.first.value();
                    const std::uint32_t ge = g.second.value();
                    // A gap with equal ends covers the whole contour, so the start sample lies
                    // inside it unless it is that very end. An undisturbed contour therefore stays
                    // in one piece.
                    const bool inside
                        = gs == ge ? gs != rs : (nkgeo::d1::contains(IntervalIndex { rs }, g) && rs != gs && rs != ge);
                    if (inside) {
                        split.push_back(interval(gs, rs));
                        split.push_back(interval(rs, ge));
                    } else {
                        split.push_back(g);
                    }
                }
                gaps = split;
                const auto first = std::find_if(
                    gaps.begin(), gaps.end(), [&](const IndexInterval& g) { return g.first.value() == rs; });
                if (first != gaps.end()) {
                    std::rotate(gaps.begin(), first, gaps.end());
                }
            }
            bool moved = false;
            for (const IndexInterval& g : gaps) {
                const std::uint32_t gs = g.first.value();
                const std::uint32_t ge = g.second.value();
                const std::uint32_t length = lengthOf(gs, ge, n);
                // Gaps of up to 9 samples, 0.9 mm at 0.1 mm a sample, are too short to be cut by
                // themselves and are absorbed by a neighbouring joint where there is one.
                if (length > 9) {
                    continue;
                }
                const auto joint = std::find_if(joints.begin(), joints.end(),
                    [&](const MicrojointInterval& j) { return j.end == gs || j.start == ge; });
                if (joint != joints.end()) {
                    // The joint keeps its width and slides over the gap. With n = 1000 and a gap
                    // from 210 to 215, a joint from 200 to 210 becomes 205 to 215; one from 215 to
                    // 225 is shifted by 995, which is 5 back, to 210 to 220.
                    const std::uint32_t shift = joint->end == gs ? length : n - length;
                    // The old ends are no longer joint ends. Left in the set, they would suppress
                    // a lead-out at a sample where the cut may now end normally.
                    endpoints.erase(joint->start);
                    endpoints.erase(joint->end);
                    joint->start = static_cast<std::uint32_t>((static_cast<std::uint64_t>(joint->start) + shift) % n);
                    joint->end = static_cast<std::uint32_t>((static_cast<std::uint64_t>(joint->end) + shift) % n);
                    endpoints.insert(joint->start);
                    endpoints.insert(joint->end);
                    moved = true;
                }
                // One short gap is handled per attempt, because the remaining gaps in the list are
                // out of date once a joint has moved.
                break;
            }
            if (!moved) {
                break;
            }
        }
        // If the last range was to close at the final sample, a joint there makes the cut end
        // earlier. The final sample then follows the end of the last gap that is really cut.
        if (k == s0 && closesAtFinal && !gaps.empty()) {
            final = gaps.back().second.value();
        }
        for (const IndexInterval& g : gaps) {
            std::uint32_t s = g.first.value();
            std::uint32_t e = g.second.value();
            // Looks for a joint at the end of this gap, seen in the cutting direction, that the
            // movement runs across instead of stopping at. Joints of kind 0 qualify only while
            // extendOverEveryMicrojoint is set.
            const auto through = std::find_if(joints.begin(), joints.end(), [&](const MicrojointInterval& j) {
                return (extendOverEveryMicrojoint || j.kind != 0) && (options.forward ? j.start == e : j.end == s);
            });
            lastExtended = through != joints.end();
            IntervalCutRequest request;
            request.forward = options.forward;
            request.offsetRequest = options.offsetRequest;
            if (static_cast<std::size_t>(k) < options.approaches.size()) {
                request.approach = options.approaches[static_cast<std::size_t>(k)];
            }
            // The split needs a gap of more than 50 samples, as its first step uses up 50 of them.
            // A gap that begins at the start of the range is cut the normal way.
            if (through == joints.end() && options.cutFromInside && s != rs && lengthOf(s, e, n) > 50) {
                if (!cutFromInside(technology, contour, interval(s, e), pass, final, request)) {
                    return false;
                }
                continue;
            }
            if (through != joints.end()) {
                if (options.forward) {
                    // The stretch now reaches to the far end of the joint, so a final sample at
                    // the old end has to move with it. With a gap from 0 to 200 and a joint to
                    // 210, both become 210.
                    if (e == final) {
                        final = through->end;
                    }
                    e = through->end;
                } else if (final == s) {
                    final = through->start;
                }
                request.kind = through->kind == 1 || through->kind == 2 ? through->kind : 0;
                request.merged = extendOverEveryMicrojoint;
            }
            if (!cutInterval(technology, contour, interval(s, e), pass, static_cast<std::int32_t>(final), request)) {
                return false;
            }
        }
    }
    // The exit path starts at the current position and therefore has to come after the last gap.
    // It is left out when that gap ran on over a joint.
    if (options.withExitPath && approach && approach->departureLength(technology) >= 0.8
        && contourData.kinds.at(contour) != 1 && !lastExtended) {
        if (const std::optional<nkgeo::d2::Path> exit = exitPath(technology, contour, currentPosition);
            exit && !exit->empty()) {
            const nkgeo::Point2d end = exit->back().to;
            const double dimX = laserTechnology.sheet.dimX;
            const double dimY = laserTechnology.sheet.dimY;
            // An exit path longer than 1 mm that ends less than 4.99 mm inside the sheet edge, or
            // beyond it, gets an extra laser-on item before its movement.
            if ((end.x() < 4.99 || end.x() > dimX - 4.99 || end.y() < 4.99 || end.y() > dimY - 4.99)
                && nkgeo::d2::length(*exit) > 1.0) {
                emitLaserOnSix(std::string(technology));
            }
            emitPath(*exit, true, 0);
        }
    }
    const auto& done = cutIntervals[contour];
    // After merging, one stretch with equal ends stands for a kerf that is closed all round;
    // several stretches, or one with different ends, still leave material standing.
    const bool cutAllRound = done.size() == 1 && done.front().first == done.front().second;
    const bool part = contour < partHandler->assignedKinds.size() && partHandler->assignedKinds[contour] == 1;
    // The processed flag is tested first so that a part cut again is not marked twice. A pass of
    // another mode does not cut the part free and leaves the flag alone.
    if (routeRoundPartsCutFree && pass.mode == 0 && cutAllRound && part && !processedContours[contour]) {
        markContourProcessed(contour, static_cast<std::int32_t>(final), true);
    }
    return true;
}

bool Sheet::cutIntervalWith(std::string_view technology, std::uint32_t contour, nkgeo::d1::IndexInterval iv,
    const ContourPass& pass, std::int32_t finalIndex, MicrojointKind kind, bool forward, bool directTravel,
    std::int32_t leadOutChoice, std::int32_t leadInChoice, std::optional<ApproachSetting> approachRecord, bool merged,
    double minimumTravelLevel)
{
    IntervalCutRequest request;
    request.kind = kind;
    request.forward = forward;
    request.directTravel = directTravel;
    request.leadOutChoice = leadOutChoice;
    request.leadInChoice = leadInChoice;
    request.approach = std::move(approachRecord);
    request.merged = merged;
    request.minimumTravelLevel = minimumTravelLevel;
    return cutInterval(technology, contour, iv, pass, finalIndex, request);
}

// Cuts a long gap in three steps, so that its start is approached from within the gap. For a gap
// from 210 to 400, the stretch 210 to 260 is cut from 260 back to 210, then run from 210 to 260,
// and after the laser is switched off the cut goes on from 260 to 400. The caller ensures that the
// gap is longer than 50 samples; otherwise the middle point would lie past its end.
bool Sheet::cutFromInside(std::string_view technology, std::uint32_t contour, nkgeo::d1::IndexInterval gap,
    const ContourPass& pass, std::uint32_t finalIndex, const IntervalCutRequest& request)
{
    const nkgeo::d2::Polygon& polygon = partHandler->contours.at(contour);
    const auto n = static_cast<std::uint32_t>(polygon.boundarySamples().points.size());
    const std::uint32_t s = gap.first.value() % n;
    const std::uint32_t e = gap.second.value() % n;
    const std::uint32_t m = static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) + 50) % n);
    const auto final = static_cast<std::int32_t>(finalIndex);
    // The first 5 mm against the cutting direction with their own lead-in at
    // their far end, then once more along it with the path technology ...
    IntervalCutRequest back = request;
    back.kind = 0;
    back.forward = !request.forward;
    if (!cutInterval(technology, contour, interval(s, m), pass, final, back)) {
        return false;
    }
    // The piece runs in sample order whatever the request's direction, so the offset is applied
    // with its plain sign.
    nkgeo::d2::Path piece = polygon.subPath(IntervalIndex { s }, IntervalIndex { m });
    const std::optional<double> offset
        = kerfOffset(contourData.records.at(contour), laserTechnology, technology, request.offsetRequest);
    if (offset && !piece.empty()) {
        piece = nkgeo::d2::offsetPath(piece, *offset);
    }
    if (!cutPathWithTechnology(technology, std::move(piece), pass, false, 2, 0, 0.0, false)) {
        return false;
    }
    emitLaserOff(3);
    // ... and the rest from there.
    IntervalCutRequest rest = request;
    rest.kind = 0;
    return cutInterval(technology, contour, interval(m, e), pass, final, rest);
}

// Emits one stretch. It records the stretch, shapes and offsets the path, then either continues
// the running cut or travels to a new lead-in, and ends with a lead-out where one is needed. The
// bookkeeping at the top comes before the approach check, so a call that returns false has already
// changed it.
bool Sheet::cutInterval(std::string_view technology, std::uint32_t contour, nkgeo::d1::IndexInterval iv,
    const ContourPass& pass, std::int32_t finalIndex, const IntervalCutRequest& request)
{
    const nkgeo::d2::Polygon& polygon = partHandler->contours.at(contour);
    if (!labelStepDone[contour]) {
        emitLabelOnce(contour);
        labelStepDone[contour] = true;
    }
    const auto& samples = polygon.boundarySamples().points;
    const auto n = static_cast<std::uint32_t>(samples.size());
    if (n == 0) {
        return true;
    }
    const std::uint32_t s = iv.first.value() % n;
    const std::uint32_t e = iv.second.value() % n;
    if (s != e && lengthOf(s, e, n) <= 9) {
        std::ostringstream text;
        text << "Warning: interval of length " << lengthOf(s, e, n) * 0.1 << "mm (" << contour << ": " << iv
             << ") produced.";
        spdlog::warn("{}", text.str());
    }
    const std::uint32_t from = request.forward ? s : e;
    const std::uint32_t to = request.forward ? e : s;
    // Has to be determined before this stretch joins the list, because afterwards its own end
    // would count as cut already and no lead-out would be made.
    const bool covered = std::any_of(cutIntervals[contour].begin(), cutIntervals[contour].end(),
        [&](const IndexInterval& c) { return nkgeo::d1::contains(IntervalIndex { to }, c); });
    if (pass.mode == 0) {
        // Recorded for mode 0 alone: the other mode opens no kerf, and counting it would make the
        // contour look cut before it is.
        cutIntervals[contour].push_back(interval(s, e));
        nkgeo::d1::mergeIntervals(cutIntervals[contour]);
    }
    auto& endpoints = pass.mode == 0 ? cutEndSamples[contour] : evaporateEndSamples[contour];

    const std::optional<double> offset
        = kerfOffset(contourData.records.at(contour), laserTechnology, technology, request.offsetRequest);
    nkgeo::Vector2d o { 0.0, 0.0 };
    if (offset) {
        const nkgeo::Vector2d t = polygon.outgoingDirection(IntervalIndex { from });
        // The offset is at right angles to the contour in sample order, a positive value lying to
        // the right. With direction (1, 0) and offset 0.1 the shift is (0, -0.1).
        o = nkgeo::Vector2d { *offset * t.y(), -*offset * t.x() };
    }
    endpoints.insert(from);
    // The movement carries on past this end, or a joint of kind 1 follows, so the end is
    // registered and gets no lead-out.
    if (request.merged || request.kind == 1) {
        endpoints.insert(to);
    }
    const CutTechnology cut = cutTechnology(laserTechnology, technology);
    const auto gas = static_cast<std::int32_t>(cut.gas);

    nkgeo::d2::Path path = polygon.subPath(IntervalIndex { s }, IntervalIndex { e });
    if (!request.forward) {
        path = nkgeo::d2::reversed(std::move(path));
    }
    // This includes the stretch just added, so it also becomes true when the present stretch is
    // the one that closes the contour.
    const bool closedWhole = cutIntervals[contour].size() == 1
        && cutIntervals[contour].front().first == cutIntervals[contour].front().second;
    if (request.kind == 0 && approach && !path.empty()) {
        // The cut stops short of its end: where it runs over a micro-joint, or where a contour cut in
        // one go would otherwise drop its piece before the kerf closes.
        const double allowance = request.merged || !closedWhole ? 0.0 : endAllowance(contour, gas);
        if (request.merged || allowance != 0.0) {
            const nkgeo::d2::Path leadInThere = (approach->hasSpecialLeadIn(technology, contour, e, request.forward)
                    ? approach->specialLeadIn(technology, contour, e, request.forward)
                    : approach->leadIn(technology, contour, e, request.forward))
                                                    .path;
            double w = allowance;
            if (request.merged) {
                w = secondApproach ? microjointWidthFactor
                        * secondApproach->mergedShortening(
                            technology, contour, finalIndex, leadInThere, e, request.forward)
                                   : 0.0;
            } else if (secondApproach) {
                w = secondApproach->endShortening(technology, contour, allowance, leadInThere, e, request.forward);
            }
            // A shortening longer than the path is ignored and the path stays whole, which keeps
            // within the range withoutLast requires.
            if (w > 0.0 && w <= nkgeo::d2::length(path)) {
                path = withoutLast(std::move(path), w);
            }
        }
    }
    if (offset && !path.empty()) {
        // The reversed path has its right and left exchanged; negating the offset keeps the kerf
        // on the same side of the contour in both directions.
        path = nkgeo::d2::offsetPath(path, request.forward ? *offset : -*offset);
    }
    // An empty path has no first point, so the pierce falls back to the contour sample shifted by
    // the same offset.
    const nkgeo::Point2d pierce = path.empty() ? samples[IntervalIndex { from }] + o : path.front().from;

    // 400 is the value handed to the laser-on call of the evaporation pass below. A laser still on
    // from the other kind of pass therefore does not count as fitting.
    const bool techFits = pass.mode == 0 ? activeFourthArgument != 400 : activeFourthArgument == 400;
    // The cut continues without a new lead-in only if the laser is on for this kind of pass, no
    // joint of kind 1 has just been crossed, and the head is within 0.0001 mm of the start.
    const bool goOn
        = techFits && !afterMachineMicrojoint && laserOn && nkgeo::squaredDistance(currentPosition, pierce) < 1e-8;
    if (!goOn) {
        afterMachineMicrojoint = false;
        if (!approach) {
            spdlog::error("Cannot cut contour {}: there are no approach settings for technology \"{}\"", contour,
                std::string(technology));
            return false;
        }
        auto& pierceLog = pass.mode == 0 ? cutPierceLog[contour] : evaporatePierceLog[contour];
        auto& leadIns = pass.mode == 0 ? cutLeadIns[contour] : evaporateLeadIns[contour];
        LeadIn lead;
        bool normal = false;
        const auto fresh = [&] {
            lead = approach->hasSpecialLeadIn(technology, contour, from, request.forward)
                ? approach->specialLeadIn(technology, contour, from, request.forward)
                : approach->leadIn(technology, contour, from, request.forward);
            leadIns.push_back(lead.path);
            normal = true;
        };
        // An approach given in the request takes precedence over the pierce log and is not entered
        // among the lead-ins used for the distance test.
        if (request.approach) {
            lead = approach->explicitLeadIn(technology, contour, from, *request.approach, request.forward);
        } else if (const auto logged = pierceLog.find({ from, request.forward }); logged == pierceLog.end()) {
            fresh();
        } else {
            // A pierce where the kerf is already cut is made again only when
            // enough has been cut since and no other lead-in is near.
            bool again = pierceReuseDistance >= 0 && pierceReuseDistance + logged->second < accumulatedLength;
            if (again) {
                const nkgeo::d2::Path candidate = approach->leadIn(technology, contour, from, request.forward).path;
                // A repeated lead-in must also keep 16 mm away from the ones used earlier in this
                // mode on the contour; otherwise the alternate lead-in is taken.
                again = std::none_of(leadIns.begin(), leadIns.end(), [&](const nkgeo::d2::Path& used) {
                    return !used.empty() && !candidate.empty() && nkgeo::d2::isNear(candidate, used, 16.0, 1e-4);
                });
            }
            if (again) {
                fresh();
            } else {
                lead = approach->alternateLeadIn(technology, contour, from, request.leadInChoice, request.forward);
            }
        }
        // Dot and circle passes mark where the lead-in would pierce and cut nothing.
        if (normal
            && markPoint(technology, lead.path.empty() ? pierce : lead.path.front().from + o, pass,
                request.directTravel, request.minimumTravelLevel)) {
            return true;
        }
        nkgeo::Vector2d shift { 0.0, 0.0 };
        if (offset && !lead.path.empty()) {
            // The lead-in was built on the uncorrected contour. Moving its end onto the pierce
            // point joins it to the offset path without a jump.
            shift = pierce - lead.path.back().to;
        }
        lead.path = nkgeo::d2::translate(shift, lead.path);
        const nkgeo::Point2d start = lead.path.empty() ? pierce : lead.path.front().from;
        travelTo(start, gas, request.directTravel, request.minimumTravelLevel);
        if (pass.mode == 0) {
            // With an offset, the correction is already contained in the coordinates. The
            // correction items are taken out so that it is not applied a second time.
            const std::vector<ProgramItem> actions
                = offset ? translatedWithoutCorrection(std::move(lead.actions), shift) : std::move(lead.actions);
            for (const ProgramItem& action : actions) {
                addItem(action);
            }
        } else {
            // The evaporation pass uses just the geometry of the lead-in and switches the laser on
            // itself, in place of the actions that belong to cutting.
            emitLaserOn(5, std::string(technology), 0, 400);
            emitPath(lead.path, false, 0);
        }
    }
    // Counts the stretches but not the lead-ins, and has to come before the log entries below,
    // which store the total including this stretch.
    accumulatedLength += path.empty() ? 0.0 : nkgeo::d2::length(path);
    emitPath(path, false, request.kind);
    if (request.kind == 1) {
        // Makes the next stretch start with a lead-in of its own even if its start coincides with
        // the current position.
        afterMachineMicrojoint = true;
    }
    if (approach) {
        // Where the kerf runs on past an end of this stretch, a later lead-in there can re-enter it.
        auto& pierceLog = pass.mode == 0 ? cutPierceLog[contour] : evaporatePierceLog[contour];
        const std::uint32_t l = approach->leadInLength(technology);
        // Tells whether the kerf covers one whole lead-in length between two samples. A length of
        // zero or of the full contour and more gives no answer, so nothing is logged.
        const auto cut = [&](std::uint32_t a, std::uint32_t b) {
            return l > 0 && l < n
                && std::any_of(cutIntervals[contour].begin(), cutIntervals[contour].end(),
                    [&](const IndexInterval& c) { return nkgeo::d1::isSubInterval(interval(a, b), c); });
        };
        const auto back = [&](std::uint32_t i) {
            return static_cast<std::uint32_t>((static_cast<std::uint64_t>(i) + n - l % n) % n);
        };
        const auto ahead
            = [&](std::uint32_t i) { return static_cast<std::uint32_t>((static_cast<std::uint64_t>(i) + l) % n); };
        // With n = 1000, a lead-in length of 30 and a forward cut from 100 to 300, the kerf covers
        // 270 to 300 and 100 to 130. Sample 300 is then logged for forward lead-ins and sample 100
        // for backward ones.
        if (!request.merged && request.kind != 1 && (request.forward ? cut(back(to), to) : cut(to, ahead(to)))) {
            pierceLog.insert_or_assign(std::pair { to, request.forward }, accumulatedLength);
        }
        if (request.forward ? cut(from, ahead(from)) : cut(back(from), from)) {
            pierceLog.insert_or_assign(std::pair { from, !request.forward }, accumulatedLength);
        }
    }
    // An end that is a joint, the start of another stretch or already cut needs no lead-out. A
    // contour cut from sample 0 round to 0 gets none either, as its start was registered above.
    if (endpoints.count(to) == 0 && !covered && approach) {
        std::vector<ProgramItem> leadOut
            = approach->leadOut(technology, contour, to, request.leadOutChoice, request.forward);
        const auto firstMove = std::find_if(
            leadOut.begin(), leadOut.end(), [](const ProgramItem& a) { return std::holds_alternative<Movement>(a); });
        if (firstMove != leadOut.end() && offset) {
            // The lead-out is built on the uncorrected contour too, so it is moved as a whole
            // until its first movement begins where the cut ended.
            const nkgeo::Vector2d d = currentPosition - std::get<Movement>(*firstMove).segment.from;
            leadOut = translatedWithoutCorrection(std::move(leadOut), d);
        }
        for (const ProgramItem& action : leadOut) {
            addItem(action);
        }
    }
    return true;
}

// Writes the head, the contours in the given order and the finish, and returns the builder's
// sheet. A failure returns an empty pointer, although the builder keeps the items written so far,
// so it should not be used again for a fresh program.
std::shared_ptr<SheetProgram> createSheetProgram(Sheet& builder, const std::vector<std::uint32_t>& order,
    LstEvaporateMode mode, const ProgramFrameSettings& settings, std::string_view technology)
{
    builder.writeHead(settings);
    builder.writeStart(false);
    const std::size_t n = builder.partHandler->contours.size();
    // A contour named twice would be cut twice, and one left out would stay in the sheet, so the
    // order has to name each contour exactly once.
    if (!namesEachContourOnce(order, n)) {
        spdlog::error("Cannot write the sheet program: the cutting order names {} of {} contours", order.size(), n);
        return {};
    }
    // Equal ends denote the full contour, here starting and ending at sample 0.
    const nkgeo::d1::IntervalVector whole { IndexInterval { IntervalIndex { 0 }, IntervalIndex { 0 } } };
    bool ok = true;
    try {
        // The pass sequence comes from the evaporation mode; its flag becomes pass mode 1 for
        // evaporation and 0 for cutting, which selects the logs and end samples used.
        ok = runCutPasses(order, mode, [&](std::uint32_t id, bool evaporation) {
            return builder.cutContour(technology, id, whole,
                ContourPass { 0.0, static_cast<std::uint8_t>(evaporation ? 1 : 0) }, 0, true, -1, false);
        });
    } catch (const NKexception& e) {
        // The technology of a sheet the tables do not cover, for instance: no program, with the reason.
        spdlog::error("Cannot write the sheet program: {}", e.what());
        return {};
    }
    if (!ok) {
        // A contour left uncut would leave its part in the sheet: no program rather than an incomplete one.
        spdlog::error("Cannot write the sheet program: a contour could not be cut");
        return {};
    }
    // The finish is written after the last successful pass, so a program that broke off does not
    // receive a regular ending.
    builder.writeFinish();
    return builder.sheet();
}

} // namespace nkcam::manufacturer::trumpf::laser
