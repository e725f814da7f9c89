/*
 * Computes the polygon on which a piece rests when it lies on slats with support tips.
 * supportPolygon is the entry and caches per piece and offsets. On a miss classSupportPolygon
 * moves the stored result of an equivalent piece, or else intersects the contour with the slats
 * and hands the crossings to contactHull. m_supportMutex is taken before m_classMutex, and that
 * order has to stay.
 */
#include "tiltnumbers.h"

#include <nkgeo/d2/convexhull.h>
#include <nkgeo/d2/segmentintersection.h>

#include <nkcam/laser/tiltanalysis.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkcam::laser {

namespace {
using ExactContent = SlatPositionsConfigurationContent<SlatPositionsType::exactPositions>;
using GridContent = SlatPositionsConfigurationContent<SlatPositionsType::regularGrid>;
} // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> TiltAnalysis::crossingRange(
    const nkgeo::d2::Polygon& polygon, const nkgeo::Box2d& box, double x)
{
    // The line reaches 0.01 past the box, so that edges lying on the box border are crossed too.
    // Only the lowest and highest crossing count; gaps between them are ignored.
    const nkgeo::d2::Segment line(
        nkgeo::Point2d { x, box.lower.y() - 0.01 }, nkgeo::Point2d { x, box.upper.y() + 0.01 });
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
    for (const nkgeo::d2::Segment& s : polygon.segments) {
        if (!nkgeo::d2::intersects(s, line, false, false, 0.0001)) {
            continue;
        }
        const nkgeo::d2::IntersectionPoints points = nkgeo::d2::intersections(s, line, 0.0001);
        for (const auto& p : { points.first, points.second }) {
            if (p && std::isfinite(p->y())) {
                low = std::min(low, p->y());
                high = std::max(high, p->y());
            }
        }
    }
    if (low == std::numeric_limits<double>::max() || high == -std::numeric_limits<double>::max()) {
        return std::nullopt;
    }
    return std::pair { detail::truncatedInt(low), detail::truncatedInt(high) };
}

std::vector<SlatCrossing> TiltAnalysis::gridCrossings(std::uint32_t piece, std::int32_t slatOffset) const
{
    const nkgeo::d2::Polygon& p = polygon(piece);
    const nkgeo::Box2d& box = p.boundingBox();
    const double minX = box.lower.x();
    const double maxX = box.upper.x();
    std::vector<SlatCrossing> crossings;
    // A pitch below 1 mm is no supported layout; treated as 1 mm it still ends.
    const double pitch = xSeparation >= 1.0 ? xSeparation : 1.0;
    // Written as a negation so that NaN bounds also end here.
    if (!(minX <= maxX) || !std::isfinite(minX) || !std::isfinite(maxX)) {
        return crossings;
    }
    const double slats = (maxX - minX) / pitch + 1;
    // Wider than any table: no support is computed rather than looping for ever.
    if (!(slats < 1e6)) {
        return crossings;
    }
    const double r = std::fmod(minX, pitch);
    // Starts one pitch early to leave room for the offset. With minX 130, pitch 50 and slatOffset
    // 20, r is 30 and m runs 70, 120, 170; the first two lie left of the piece and are passed
    // over.
    double m = slatOffset + minX - (r + pitch);
    crossings.reserve(static_cast<std::size_t>(slats));
    while (m <= maxX) {
        if (m >= minX) {
            if (const auto range = crossingRange(p, box, m)) {
                crossings.push_back(SlatCrossing { detail::truncatedInt(m), range->first, range->second });
            }
        }
        m += pitch;
    }
    return crossings;
}

std::vector<SlatCrossing> TiltAnalysis::exactCrossings(std::uint32_t piece) const
{
    const auto& exact = std::get<ExactContent>(m_slatPositions);
    const nkgeo::d2::Polygon& p = polygon(piece);
    const nkgeo::Box2d& box = p.boundingBox();
    const double minX = box.lower.x();
    const double maxX = box.upper.x();
    std::vector<std::int64_t> xs;
    for (const ExactSlatPosition& slat : exact.positions) {
        if (minX <= slat.x + 0.0001 && slat.x - 0.0001 <= maxX) {
            xs.push_back(slat.x);
        }
    }
    std::vector<SlatCrossing> crossings;
    if (xs.empty()) {
        return crossings;
    }
    // The outermost slats carry the piece only inside their margin.
    xs.front() += exact.margin;
    // The margin goes to the first and last entry before sorting, so positions must be listed by
    // ascending x. With margin 5, 100, 200, 300 becomes 105, 200, 295; for a single slat the two
    // changes cancel.
    xs.back() -= exact.margin;
    std::sort(xs.begin(), xs.end());
    for (const std::int64_t x : xs) {
        if (static_cast<double>(x) >= minX) {
            if (const auto range = crossingRange(p, box, static_cast<double>(x))) {
                crossings.push_back(
                    SlatCrossing { detail::truncatedInt(static_cast<double>(x)), range->first, range->second });
            }
        }
    }
    return crossings;
}

SupportPolygon TiltAnalysis::contactHull(
    std::vector<SlatCrossing> crossings, std::int32_t tipOffset, std::int32_t tipPitch)
{
    // A pitch of zero would divide by zero below. The 64-bit sums keep differences of 32-bit
    // coordinates from overflowing.
    const std::int64_t c = tipPitch < 1 ? 1 : tipPitch;
    const std::int64_t a = tipOffset;
    // A single slat is doubled one unit further on, so that the hull has some width.
    if (crossings.size() == 1) {
        const SlatCrossing only = crossings.front();
        crossings.push_back(SlatCrossing {
            only.x < std::numeric_limits<std::int32_t>::max() ? only.x + 1 : only.x, only.lowY, only.highY });
    }
    std::vector<nkgeo::Point2d> contacts;
    contacts.reserve(crossings.size() * 2);
    for (const SlatCrossing& crossing : crossings) {
        // g is the lowest tip at or above lowY and h the highest at or below highY. With tipOffset
        // 3, pitch 10 and the range 12 to 47 they are 13 and 43.
        const std::int64_t g = a - detail::floorDiv(a - crossing.lowY, c) * c;
        const std::int64_t h = a + detail::floorDiv(crossing.highY - a, c) * c;
        const auto x = static_cast<double>(crossing.x);
        // No tip falls within the range, so its ends serve as contacts.
        if (h < g) {
            contacts.push_back(nkgeo::Point2d { x, static_cast<double>(crossing.lowY) });
            contacts.push_back(nkgeo::Point2d { x, static_cast<double>(crossing.highY) });
        } else if (h == g) {
            // A single tip gets a second point one unit above, so that the contact keeps some
            // extent.
            contacts.push_back(nkgeo::Point2d { x, static_cast<double>(h) });
            contacts.push_back(nkgeo::Point2d { x, static_cast<double>(h + 1) });
        } else {
            contacts.push_back(nkgeo::Point2d { x, static_cast<double>(g) });
            contacts.push_back(nkgeo::Point2d { x, static_cast<double>(h) });
        }
    }
    SupportPolygon hull;
    for (const nkgeo::Point2d& p : nkgeo::convexHull(std::move(contacts))) {
        hull.push_back(ContactPoint { detail::truncatedInt(p.x()), detail::truncatedInt(p.y()) });
    }
    return hull;
}

// The caller must hold m_supportMutex, as m_supportCache is written here after m_classMutex is
// released.
void TiltAnalysis::classSupportPolygon(std::uint32_t piece, std::int32_t slatOffset, std::int32_t tipOffset) const
{
    const nkgeo::Point2d ref = referencePoint(piece);
    const bool grid = std::holds_alternative<GridContent>(m_slatPositions);
    ClassKey key;
    if (grid) {
        // Pieces of one shape at the same phase of the grid share an entry: reference x 130 and
        // 230 with pitch 50 both give 30.
        key = ClassKey { shapeId(piece), detail::truncatedInt(ref.x()) % detail::pitch(xSeparation) - slatOffset,
            detail::truncatedInt(ref.y()) % detail::pitch(ySeparation) - tipOffset };
    } else {
        key = ClassKey { static_cast<std::int32_t>(representative(piece)), slatOffset, tipOffset };
    }
    SupportPolygon result;
    {
        std::lock_guard lock(m_classMutex);
        const auto hit = m_classCache.find(key);
        if (hit != m_classCache.end()) {
            // The stored polygon lies where the piece that was computed first lies, so it is moved
            // by the difference of the reference points.
            const std::int64_t dx = detail::truncatedInt(detail::truncatedInt(ref.x()) - hit->second.reference.x());
            const std::int64_t dy = detail::truncatedInt(detail::truncatedInt(ref.y()) - hit->second.reference.y());
            result = hit->second.polygon;
            for (ContactPoint& p : result) {
                p.x = detail::truncatedInt(static_cast<double>(p.x + dx));
                p.y = detail::truncatedInt(static_cast<double>(p.y + dy));
            }
        } else {
            const std::vector<SlatCrossing> crossings = grid ? gridCrossings(piece, slatOffset) : exactCrossings(piece);
            if (crossings.empty()) {
                // An empty result is stored as well, so that the next equivalent piece does not
                // search again.
                m_classCache[key] = ClassEntry { ref, {} };
            } else {
                result = contactHull(crossings, tipOffset, detail::truncatedInt(ySeparation));
                m_classCache.emplace(key, ClassEntry { ref, result });
            }
        }
    }
    m_supportCache.emplace(SupportKey { piece, slatOffset, tipOffset }, std::move(result));
}

const SupportPolygon& TiltAnalysis::supportPolygon(
    std::uint32_t piece, std::int32_t slatOffset, std::int32_t tipOffset) const
{
    std::lock_guard lock(m_supportMutex);
    const SupportKey key { piece, slatOffset, tipOffset };
    if (const auto hit = m_supportCache.find(key); hit != m_supportCache.end()) {
        return hit->second;
    }
    if (!m_slatPositions.valueless_by_exception()) {
        classSupportPolygon(piece, slatOffset, tipOffset);
    }
    // Keeps the polygon that classSupportPolygon stored, or enters an empty one if nothing was
    // computed. The reference points into the cache and outlives the lock, so an entry must not be
    // changed or erased while callers use it.
    return m_supportCache.try_emplace(key).first->second;
}

} // namespace nkcam::laser
