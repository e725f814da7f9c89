// Restarting a cut in its own kerf, running on past a point with the beam
// suppressed, and leaving a contour on a straight line.
#include "approachcaches.h"
#include "thicknesskey.h"

#include <nkcam/manufacturer/trumpf/laser/approach.h>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/thicknesslookup.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// The remainder of a negative number is negative in C++, so it is shifted up by n: wrap(-3, 200)
// is 197. n must be above 0.
std::int64_t wrap(std::int64_t v, std::int64_t n)
{
    const std::int64_t r = v % n;
    return r < 0 ? r + n : r;
}

nkgeo::d1::IntervalIndex sample(std::int64_t v, std::int64_t n)
{
    return nkgeo::d1::IntervalIndex { static_cast<std::uint32_t>(wrap(v, n)) };
}

// The boundary from one sample forward to another; nothing between a sample
// and itself (the polygon's own sub-path would be the whole loop).
nkgeo::d2::Path stretch(const nkgeo::d2::Polygon& p, nkgeo::d1::IntervalIndex from, nkgeo::d1::IntervalIndex to)
{
    return from == to ? nkgeo::d2::Path {} : p.subPath(from, to);
}

// Keeps path and commands in step: a segment goes into both, and suppressed marks the movement as
// travelled without the beam.
void appendMovements(ApproachPiece& piece, const nkgeo::d2::Path& path, bool suppressed)
{
    for (const nkgeo::d2::Segment& s : path) {
        piece.path.push_back(s);
        piece.commands.emplace_back(Movement { s, suppressed, 0, {}, false, {} });
    }
}

// The lead-out lengths of a table gas (O2 or N2, as detail::tableGas gives it).
const std::unordered_map<std::int32_t, double>& leadOutTable(GasType gas)
{
    static const std::unordered_map<std::int32_t, double> o2 { { 10, 4.0 }, { 25, 3.5 }, { 40, 1.0 }, { 50, 0.0 },
        { 80, 0.0 }, { 100, 0.0 } };
    static const std::unordered_map<std::int32_t, double> n2 { { 10, 10.0 }, { 25, 9.0 }, { 30, 8.0 }, { 40, 7.0 },
        { 50, 5.0 }, { 80, 2.0 }, { 100, 1.5 } };
    return gas == GasType::O2 ? o2 : n2;
}

} // namespace

// Builds the piece in driving order: laser on, run-up, kerf travel with the beam suppressed from e
// to a, then the overlap cut from a to sample i. overlap and m both count samples from i, with
// overlap the inner part of m.
ApproachPiece Approach::computeKerfReentry(std::string_view name, std::uint32_t contour, SampleIndex i,
    std::int64_t limit, bool direction, std::int32_t overlap) const
{
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    const auto n = static_cast<std::int64_t>(p.boundarySamples().points.size());
    const std::int64_t start = i.value();
    // The distance is counted back from the start: start 5 and limit 195 on 200 samples are 10
    // apart. A limit nearer than reentryLength() is dropped, and the travel keeps its full length.
    if (limit != noLimit && wrap(start - limit, n) < reentryLength()) {
        limit = noLimit;
    }
    std::int64_t m = kerfTravelSamples + overlap;
    if (limit != noLimit && wrap(start - limit, n) < m) {
        m = wrap(start - limit, n);
    }
    // A limit inside a long overlap also ends the overlap there: the kerf
    // travel would otherwise run from the limit forward round the whole contour.
    overlap = static_cast<std::int32_t>(std::min<std::int64_t>(overlap, m));
    ApproachPiece piece;
    // The continuing mode with pierce type 0 is used because the beam restarts in an existing
    // kerf.
    piece.commands.emplace_back(LaserOn { continuingMode(c.kindCode), std::string(name), 0, c.code });
    const auto runUp = [&](const nkgeo::Point2d& from, const nkgeo::Point2d& q) {
        if (c.side == 0) {
            return;
        }
        piece.commands.emplace_back(static_cast<LaserCorrection>(c.side));
        appendMovements(piece, nkgeo::d2::Path { nkgeo::d2::Segment(from, q) }, true);
    };
    if (!direction) {
        const SampleIndex a = sample(start + overlap, n);
        const SampleIndex e = sample(start + m, n);
        const nkgeo::Point2d q = p.boundarySamples().points[e];
        // The run-up lies on the extension of the edge arriving at e, so the head enters the
        // backward travel without a turn.
        runUp(q + 0.6 * p.incomingDirection(e), q);
        appendMovements(piece, nkgeo::d2::reversed(stretch(p, a, e)), true);
        appendMovements(piece, nkgeo::d2::reversed(stretch(p, i, a)), false);
    } else {
        // With 200 samples, start 10, overlap 20 and m 50, a is sample 190 and e is 160: 160 to
        // 190 is travelled suppressed, 190 to 10 is cut.
        const SampleIndex a = sample(start - overlap, n);
        const SampleIndex e = sample(start - m, n);
        const nkgeo::Point2d q = p.boundarySamples().points[e];
        runUp(q - 0.6 * p.outgoingDirection(e), q);
        appendMovements(piece, stretch(p, e, a), true);
        appendMovements(piece, stretch(p, a, i), false);
    }
    return piece;
}

ApproachPiece Approach::kerfReentry(std::string_view name, std::uint32_t contour, SampleIndex i, std::int64_t limit,
    bool direction, const ApproachOverride& override) const
{
    const ContourInfo c = info(contour);
    checkSample(*c.polygon, i);
    const auto n = static_cast<std::int64_t>(c.polygon->boundarySamples().points.size());
    if (limit != noLimit && (limit < 0 || limit >= n)) {
        throw nkcam::Exception("The limit sample " + std::to_string(limit) + " is not on the contour.");
    }
    // An overlap given by the caller goes round the cache, whose key has no slot for it.
    if (override.kind == 2) {
        const double minLength = override.setting.minLength;
        // NaN would slip through both comparisons, hence isfinite. The upper bound keeps ten times
        // the length within 32 bits; 2.57 mm becomes 25 samples.
        if (!std::isfinite(minLength) || minLength < 0.0 || minLength > 1e6) {
            throw nkcam::Exception("A kerf re-entry overlap must be a finite length of 0 to 1e6 mm.");
        }
        return computeKerfReentry(
            name, contour, i, limit, direction, static_cast<std::int32_t>(std::floor(10.0 * minLength)));
    }
    auto& cache = m_caches->kerfReentry;
    const CacheKey key { std::string(name),
        { static_cast<std::int64_t>(c.type), direction, limit, i.value(), contour, 0, 0 } };
    // The lock covers the computation too, so a second request for the same key waits and then
    // finds the result.
    const std::lock_guard lock(cache.mutex);
    if (const auto it = cache.map.find(key); it != cache.map.end()) {
        return it->second;
    }
    return cache.map.emplace(key, computeKerfReentry(name, contour, i, limit, direction, overlapSamples)).first->second;
}

bool Approach::hasOvertravel(std::string_view name) const
{
    return machineTypeIsClass2(laserTechnology.machine.name) || cutTechnology(laserTechnology, name).gas == GasType::O2;
}

const ApproachPiece& Approach::overtravel(
    std::string_view name, std::uint32_t contour, SampleIndex b, std::int64_t limit, bool direction) const
{
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    checkSample(p, b);
    const auto n = static_cast<std::int64_t>(p.boundarySamples().points.size());
    if (limit != noLimit && (limit < 0 || limit >= n)) {
        throw nkcam::Exception("The limit sample " + std::to_string(limit) + " is not on the contour.");
    }
    auto& cache = m_caches->overtravel;
    const CacheKey key { std::string(name),
        { static_cast<std::int64_t>(c.type), contour, direction, b.value(), limit, 0, 0 } };
    const std::lock_guard lock(cache.mutex);
    if (const auto it = cache.map.find(key); it != cache.map.end()) {
        return it->second;
    }
    ApproachPiece piece;
    if (hasOvertravel(name)) {
        const std::int64_t start = b.value();
        if (direction) {
            std::int64_t e = wrap(start + kerfTravelSamples, n);
            // A limit at or before the end stops the run: from 190 to 30 on 200 samples is 40
            // steps, a limit at 5 is 15 steps on, so e becomes 5.
            if (limit != noLimit && wrap(limit - start, n) <= wrap(e - start, n)) {
                e = limit;
            }
            // A limit on the start itself leaves no run; subPath would give the whole loop here.
            if (e != start) {
                appendMovements(piece, p.subPath(b, sample(e, n)), true);
            }
        } else {
            std::int64_t e = wrap(start - kerfTravelSamples, n);
            // Both distances count forward from e: start 20, e 180 and limit 195 on 200 samples
            // give 15 against 40, so the run ends at 195.
            if (limit != noLimit && wrap(limit - e, n) <= wrap(start - e, n)) {
                e = limit;
            }
            if (e != start) {
                appendMovements(piece, nkgeo::d2::reversed(p.subPath(sample(e, n), b)), true);
            }
        }
    }
    return cache.map.emplace(key, std::move(piece)).first->second;
}

double Approach::leadOutLength(std::string_view name) const
{
    const CutTechnology technology = cutTechnology(laserTechnology, name);
    // Gases without a table of their own (CUSTOM, AIR) leave as N2 does.
    return nearestThicknessEntry(laserTechnology.sheet.thickness, leadOutTable(detail::tableGas(technology.gas)));
}

const nkgeo::d2::Path& Approach::leadOut(
    std::string_view name, std::uint32_t contour, const nkgeo::Point2d& point, double length) const
{
    if (!std::isfinite(length) || length < 0.0 || !std::isfinite(point.x()) || !std::isfinite(point.y())) {
        throw nkcam::Exception("A lead-out needs a finite point and a length of 0 or more.");
    }
    const nkgeo::d2::Polygon& p = info(contour).polygon[0];
    // This must happen before the key is made: the key has no technology name, so the resolved
    // length has to stand for it.
    if (length == 0.0) {
        length = leadOutLength(name);
    }
    auto& cache = m_caches->leadOut;
    const CacheKey key = leadOutKey(length, point, contour);
    const std::lock_guard lock(cache.mutex);
    if (const auto it = cache.map.find(key); it != cache.map.end()) {
        return it->second;
    }
    const SampleIndex i = p.closestPointIndex(point);
    // On a straight edge the two directions add up to twice one, so half the length restores it.
    // At a right-angled corner a length of 4 shrinks to about 2.83.
    nkgeo::Vector2d v = (p.outgoingDirection(i) + p.incomingDirection(i)) * (length / 2);
    // Where the directions cancel out, as at a reversal, the sum has no usable heading and the
    // incoming direction takes over. The bound is on the square, so it means 0.01.
    if (nkgeo::dot(v, v) < 1e-4) {
        v = p.incomingDirection(i) * length;
    }
    // A quarter turn to the left for a clockwise contour, to the right otherwise: v = (4, 0) gives
    // (0, 4) or (0, -4).
    const nkgeo::Point2d end
        = p.isClockwise() ? point + nkgeo::Vector2d(-v.y(), v.x()) : point + nkgeo::Vector2d(v.y(), -v.x());
    return cache.map.emplace(key, nkgeo::d2::Path { nkgeo::d2::Segment(point, end) }).first->second;
}

} // namespace nkcam::manufacturer::trumpf::laser
