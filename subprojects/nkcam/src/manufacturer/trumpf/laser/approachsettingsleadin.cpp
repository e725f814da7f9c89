// Lead-ins from the approach settings: a line, with a quarter arc onto the
// contour where it is smooth, their feasibility and the longest length that fits.
#include "approachcaches.h"

#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentintersection.h>

#include <nkcam/manufacturer/trumpf/laser/approach.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>

#include <algorithm>
#include <cmath>

namespace nkcam::manufacturer::trumpf::laser {

// Turns a lead-in line from s to e into path and commands by type. Correction, where wanted, is
// switched on just ahead of the movement that ends at e, so earlier movements run without it.
ApproachPiece Approach::leadInPiece(std::string_view name, const ContourInfo& c, std::int32_t type,
    const nkgeo::Point2d& s, const nkgeo::Point2d& split, const nkgeo::Point2d& e, bool corrected)
{
    ApproachPiece piece;
    const LaserOn piercing { piercingMode(c.kindCode), std::string(name), pierceTypeFor(c.alternate),
        type == 1 ? c.code : c.code + 10 };
    const LaserOn continuing { continuingMode(c.kindCode), std::string(name), 0, c.code };
    const auto move = [&](const nkgeo::Point2d& a, const nkgeo::Point2d& b) {
        const nkgeo::d2::Segment seg(a, b);
        piece.path.push_back(seg);
        piece.commands.emplace_back(Movement { seg, false, 0, {}, false, {} });
    };
    const auto correction = [&] {
        if (c.side != 0 && corrected) {
            piece.commands.emplace_back(static_cast<LaserCorrection>(c.side));
        }
    };
    switch (type) {
    case 1:
        piece.commands.emplace_back(piercing);
        correction();
        move(s, e);
        break;
    case 2:
        piece.commands.emplace_back(piercing);
        move(s, split);
        piece.commands.emplace_back(continuing);
        correction();
        move(split, e);
        break;
    // Goes half way out, returns to the start and then cuts the full line, so path holds three
    // segments over the same ground: for s = (0, 0) and e = (0, 4) the turn is at (0, 2).
    case 3: {
        const nkgeo::Point2d mid((s.x() + e.x()) / 2, (s.y() + e.y()) / 2);
        piece.commands.emplace_back(piercing);
        move(s, mid);
        move(mid, s);
        piece.commands.emplace_back(continuing);
        correction();
        move(s, e);
        break;
    }
    // An unknown type leaves the piece empty, which settingsLeadInFeasible takes as not feasible.
    default:
        break;
    }
    return piece;
}

ApproachPiece Approach::leadInCommands(std::string_view name, std::uint32_t contour, const nkgeo::Point2d& s,
    const nkgeo::Point2d& e, const ApproachSetting& setting, bool noCorrection) const
{
    const nkgeo::Point2d mid((s.x() + e.x()) / 2, (s.y() + e.y()) / 2);
    return leadInPiece(name, info(contour), setting.type, s, mid, e, !noCorrection);
}

nkgeo::d2::Path Approach::leadInPath(std::string_view name, std::uint32_t contour, const nkgeo::Point2d& s,
    const nkgeo::Point2d& e, const ApproachSetting& setting, bool noCorrection) const
{
    return leadInCommands(name, contour, s, e, setting, noCorrection).path;
}

double Approach::effectiveArcRadius(std::uint32_t contour, const ApproachSetting& setting) const
{
    const double limit = info(contour).arcRadiusLimit;
    // A negative limit means no cap. A limit of 0 gives radius 0, which settingsLeadIn treats as a
    // plain line.
    return limit >= 0.0 ? std::min(setting.radius, limit) : setting.radius;
}

// Ends the lead-in at sample i: on a smooth stretch as a line plus quarter arc when the radius
// allows, otherwise as a line whose start depends on the kind of corner. It does not test whether
// the result fits.
ApproachPiece Approach::settingsLeadIn(std::string_view name, std::uint32_t contour, SampleIndex i, double length,
    const ApproachSetting& setting, bool direction) const
{
    if (!std::isfinite(length) || !std::isfinite(setting.radius)) {
        throw nkcam::Exception("A lead-in needs a finite length and arc radius.");
    }
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    checkSample(p, i);
    const nkgeo::Point2d target = p.boundarySamples().points[i];
    // t is the heading of the cut after the lead-in, hence negated when the contour is run
    // backwards.
    nkgeo::Vector2d t = direction ? p.outgoingDirection(i) : -p.incomingDirection(i);
    bool s = direction ? p.isClockwise() : !p.isClockwise();
    if (c.kind != 0) {
        s = !s;
    }
    // n points to the right of t when s is true, else to the left. For kind 0 that is the inner
    // side of the contour, for other kinds the outer: t = (1, 0) on a counter-clockwise contour
    // run forwards gives (0, 1) for kind 0 and (0, -1) for kind 1.
    const nkgeo::Vector2d n = s ? nkgeo::Vector2d(t.y(), -t.x()) : nkgeo::Vector2d(-t.y(), t.x());
    const double r = effectiveArcRadius(contour, setting);
    const bool smooth = p.isSmooth(i);
    if (r >= 0.01 && smooth) {
        // The arc meets the contour along t and the line along n, so there is no kink: with target
        // (0, 0), t = (1, 0), n = (0, 1), r = 0.5 and length 4 the line runs from (-0.5, 4.5) to
        // (-0.5, 0.5), and the centre is (0, 0.5).
        const nkgeo::Point2d a = target - r * t + r * n;
        const nkgeo::Point2d centre = target + r * n;
        ApproachPiece piece = leadInCommands(name, contour, a + length * n, a, setting, false);
        // An arc added to an empty piece would have no laser command before it.
        if (piece.path.empty()) {
            return piece;
        }
        const nkgeo::d2::Segment arc(
            a, target, centre, s ? nkgeo::d2::Segment::Type::arcCw : nkgeo::d2::Segment::Type::arcCcw);
        piece.path.push_back(arc);
        piece.commands.emplace_back(Movement { arc, false, 0, {}, false, {} });
        return piece;
    }
    nkgeo::Point2d from = target + length * n;
    if (!smooth) {
        // The difference of the directions bisects the corner on the side to which the contour
        // turns. If it vanishes, n stands in and a division by zero is avoided.
        nkgeo::Vector2d u = p.outgoingDirection(i) - p.incomingDirection(i);
        const double un = nkgeo::norm(u);
        u = un > 0.0 ? u * (1.0 / un) : n;
        const bool convex = p.isConvex(i);
        if (c.kind == 0) {
            from = convex ? target + length * u : target - length * t;
        } else if (c.kind == 1) {
            from = convex ? target - length * t : target + length * u;
        } else {
            from = target + length * u;
        }
    }
    return leadInCommands(name, contour, from, target, setting, false);
}

bool Approach::settingsLeadInFeasible(std::string_view name, std::uint32_t contour, SampleIndex i, double length,
    bool relaxed, bool direction, bool obstacle, const ApproachSetting& setting) const
{
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    checkSample(p, i);
    if (!p.isSmooth(i)) {
        const bool convex = p.isConvex(i);
        // These are the corners for which settingsLeadIn starts on the bisector; they are refused
        // without building the path.
        if ((c.kind == 0 && convex) || (c.kind == 1 && !convex)) {
            return false;
        }
    }
    const nkgeo::d2::Path path = settingsLeadIn(name, contour, i, length, setting, direction).path;
    if (path.empty()) {
        return false;
    }
    // The own contour is tested with half the minimum length, the others below with the full one:
    // 1.5 and 3 for a minimum of 3.
    if (violatesOwnContour(path, contour, 0.5 * setting.minLength, relaxed)) {
        return false;
    }
    for (std::uint32_t j = 0; j < parts->contours.size(); ++j) {
        if (j != contour && collidesWithContour(path, j, setting.minLength, relaxed)) {
            return false;
        }
    }
    if (obstacle && hitsObstacles(path, contour, relaxed)) {
        return false;
    }
    return clearOfSheetEdges(path.front().from);
}

bool Approach::canUseSettingsLeadIn(
    std::string_view name, std::uint32_t contour, SampleIndex i, bool relaxed, bool direction, bool obstacle) const
{
    const ContourInfo c = info(contour);
    checkSample(*c.polygon, i);
    auto& cache = m_caches->canUseSettingsLeadIn;
    const CacheKey key { std::string(name),
        { static_cast<std::int64_t>(c.type), c.obstacleCheck, relaxed, direction, obstacle, i.value(), contour } };
    const std::lock_guard lock(cache.mutex);
    if (const auto it = cache.map.find(key); it != cache.map.end()) {
        return it->second;
    }
    const ApproachSetting setting = cutTechnology(laserTechnology, name).approach[static_cast<std::size_t>(c.type)];
    const bool result
        = settingsLeadInFeasible(name, contour, i, setting.minLength, relaxed, direction, obstacle, setting);
    cache.map.emplace(key, result);
    return result;
}

// Called with the longest-lead-in cache locked: it reads the lead-ins stored there.
bool Approach::feasibleWithLength(std::string_view name, std::uint32_t contour, SampleIndex i, double length,
    bool relaxed, bool direction, bool obstacle) const
{
    const ContourInfo c = info(contour);
    const ApproachSetting setting = cutTechnology(laserTechnology, name).approach[static_cast<std::size_t>(c.type)];
    if (!settingsLeadInFeasible(name, contour, i, length, relaxed, direction, obstacle, setting)) {
        return false;
    }
    const CacheKey own { std::string(name),
        { static_cast<std::int64_t>(c.type), c.obstacleCheck, direction, obstacle, i.value(), contour, 0 } };
    const nkgeo::d2::Path path = settingsLeadIn(name, contour, i, length, setting, direction).path;
    // The answer depends on what was stored before: a lead-in stored early is kept, and later ones
    // on the same contour are measured against it. The order of requests can therefore change
    // lengths.
    for (const auto& [key, piece] : m_caches->longestSettingsLeadIn.map) {
        // Slot 5 holds the contour in this cache's keys; both places that build them must keep
        // that layout.
        if (key.values[5] != contour || key == own || piece.path.empty()) {
            continue;
        }
        for (const nkgeo::d2::Segment& a : path) {
            for (const nkgeo::d2::Segment& b : piece.path) {
                // The spacing is the setting's maximum length: with 4, two lead-ins 3.5 apart are
                // too close.
                if (nkgeo::d2::distance(a, b, 1e-4) < setting.maxLength) {
                    return false;
                }
            }
        }
    }
    return true;
}

const ApproachPiece& Approach::longestSettingsLeadIn(
    std::string_view name, std::uint32_t contour, SampleIndex i, bool direction, bool obstacle) const
{
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    checkSample(p, i);
    auto& cache = m_caches->longestSettingsLeadIn;
    const CacheKey key { std::string(name),
        { static_cast<std::int64_t>(c.type), c.obstacleCheck, direction, obstacle, i.value(), contour, 0 } };
    // The lock is held through the whole search, since feasibleWithLength walks the map. A
    // std::mutex cannot be taken twice by one thread, so nothing called from here may lock this
    // cache.
    const std::lock_guard lock(cache.mutex);
    if (const auto it = cache.map.find(key); it != cache.map.end()) {
        return it->second;
    }
    const ApproachSetting setting = cutTechnology(laserTechnology, name).approach[static_cast<std::size_t>(c.type)];
    double lo = setting.minLength;
    double hi = setting.maxLength;
    // For kind 0 circles the radius caps the length: radius 3 with a range of 2 to 6 leaves 2 to
    // 3. A radius below the minimum leaves just the minimum.
    if (c.kind == 0 && p.isCircle()) {
        const double circle = std::max(p.segments.front().radius, lo);
        if (circle <= hi) {
            hi = circle;
        }
    }
    double length = lo;
    if (!feasibleWithLength(name, contour, i, lo, false, direction, obstacle)) {
        // The piece is built at the minimum even though it does not fit; canUseSettingsLeadIn is
        // the method that reports feasibility.
        length = lo;
    } else if (feasibleWithLength(name, contour, i, hi, false, direction, obstacle)) {
        length = hi;
    } else {
        // lo is known to fit and hi not to, and the halving keeps it so. From 4 and 10, with 7 and
        // 7.75 fitting and 8.5 not, it ends at 7.75, since the gap is then 0.75. The result can
        // fall short of the true limit by the remaining gap.
        for (int step = 0; step < 8 && hi - lo > 1.0; ++step) {
            const double m = (lo + hi) / 2;
            if (feasibleWithLength(name, contour, i, m, false, direction, obstacle)) {
                lo = m;
            } else {
                hi = m;
            }
        }
        length = lo;
    }
    return cache.map.emplace(key, settingsLeadIn(name, contour, i, length, setting, direction)).first->second;
}

} // namespace nkcam::manufacturer::trumpf::laser
