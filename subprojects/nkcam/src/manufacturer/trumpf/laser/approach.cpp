// The approach builder's shared state: contour codes, laser-on values, the
// caches, and the clearance tests every lead-in is checked with.
#include "approachcaches.h"

#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>

#include <nkcam/manufacturer/trumpf/laser/approach.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>

#include <array>
#include <cmath>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

constexpr double crossTolerance = 1e-4;
constexpr double nearArcTolerance = 0.01;
constexpr double sheetEdgeMargin = 2.0;

} // namespace

// Contours without an entry share one static empty list, which lets the function return a
// reference in both cases and spares callers a null check.
const std::vector<nkgeo::d2::Path>& ObstacleProvider::obstaclePaths(std::uint32_t contour) const
{
    static const std::vector<nkgeo::d2::Path> none;
    const auto it = obstacles.find(contour);
    return it == obstacles.end() ? none : it->second;
}

Approach::Approach(LaserTechnology technology, std::shared_ptr<const PartHandler> handler,
    std::shared_ptr<const ObstacleProvider> obstacleProvider)
    : laserTechnology(std::move(technology))
    , parts(std::move(handler))
    , obstacles(std::move(obstacleProvider))
    , m_caches(std::make_unique<Caches>())
{
    // Tests the member, not the parameter, which has been moved from. The obstacle provider may be
    // null: hitsObstacles then reports no hit.
    if (!parts) {
        throw nkcam::Exception("An approach builder needs the sheet's part handler.");
    }
}

// Defined here, where Caches is a complete type, because the unique_ptr needs that to delete it.
Approach::~Approach() = default;

// Codes outside both ranges, zero and negative ones included, count as big contours.
ContourType Approach::contourTypeForCode(std::int32_t code)
{
    if (code >= 300 && code <= 399) {
        return ContourType::smallContour;
    }
    if (code >= 200 && code <= 299) {
        return ContourType::mediumContour;
    }
    return ContourType::bigContour;
}

// Gives the first code of the type's range, so going through both functions normalises a code: 350
// becomes small and then 300.
std::int32_t Approach::technologyCode(ContourType type)
{
    switch (type) {
    case ContourType::smallContour:
        return 300;
    case ContourType::mediumContour:
        return 200;
    default:
        return 100;
    }
}

// Listed case by case because the codes follow no even-number rule: 8 is not among them and gives
// 1.
std::int32_t Approach::piercingMode(std::int32_t kindCode)
{
    switch (kindCode) {
    case 2:
    case 4:
    case 6:
    case 10:
    case 12:
        return 2;
    default:
        return 1;
    }
}

// The result is 5 or 6, always 4 above the piercing mode of the same code.
std::int32_t Approach::continuingMode(std::int32_t kindCode)
{
    return piercingMode(kindCode) + 4;
}

const nkgeo::d2::Polygon& Approach::polygon(std::uint32_t contour) const
{
    if (contour >= parts->contours.size()) {
        throw nkcam::Exception("Contour " + std::to_string(contour) + " is not on the sheet ("
            + std::to_string(parts->contours.size()) + " contours).");
    }
    return parts->contours[contour];
}

// Gathers what the handler knows of one contour. The handler's lists may be shorter than its
// contour list, so each index is checked on its own and a missing entry falls back to a default
// instead of failing. A contour without boundary samples is refused, since lead-ins start from a
// sample.
Approach::ContourInfo Approach::info(std::uint32_t contour) const
{
    const nkgeo::d2::Polygon& p = polygon(contour);
    ContourInfo c { &p };
    if (p.boundarySamples().points.size() == 0) {
        throw nkcam::Exception("Contour " + std::to_string(contour) + " has no boundary samples.");
    }
    if (contour < parts->contourData.size()) {
        const auto& data = parts->contourData[contour];
        // Values other than 1 and 2 become 0, which normalLeadIn treats as no correction.
        c.side = data.laserCorrectionSide == 1 || data.laserCorrectionSide == 2 ? data.laserCorrectionSide : 0;
        c.kindCode = data.kindCode;
        c.arcRadiusLimit = data.leadInArcRadiusLimit;
        c.type = contourTypeForCode(data.contourTypeCode);
    }
    c.code = technologyCode(c.type);
    // Without an assigned kind a contour counts as kind 1, the same default that
    // violatesOwnContour uses.
    c.kind = contour < parts->assignedKinds.size() ? parts->assignedKinds[contour] : 1;
    c.obstacleCheck = contour < parts->contourFlags.size() && parts->contourFlags[contour] == 1;
    c.alternate = alternatePierce[static_cast<std::size_t>(c.type)];
    return c;
}

bool Approach::clearOfSheetEdges(const nkgeo::Point2d& p) const
{
    const double dimX = laserTechnology.sheet.dimX;
    const double dimY = laserTechnology.sheet.dimY;
    // A sheet of 0 by 0 sets no limits. Otherwise a 1000 by 500 sheet accepts x from 2 to 998 and
    // y from 2 to 498, limits included.
    if (dimX == 0.0 && dimY == 0.0) {
        return true;
    }
    return sheetEdgeMargin <= p.x() && p.x() <= dimX - sheetEdgeMargin && sheetEdgeMargin <= p.y()
        && p.y() <= dimY - sheetEdgeMargin;
}

// Adds the directions before and after the sample and turns the sum by 90 degrees towards the
// waste: inside the contour for kind 0, outside otherwise. For a counterclockwise contour of kind
// 1 running along (1, 0) the sum is (2, 0) and the result (0, -2). The length is not normalised;
// it shrinks as the corner gets sharper.
nkgeo::Vector2d Approach::wasteNormal(std::uint32_t contour, SampleIndex i, bool direction) const
{
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    nkgeo::Vector2d t = p.outgoingDirection(i) + p.incomingDirection(i);
    bool s = p.isClockwise();
    // Reversing turns the tangent and swaps the side as well, so the normal still points to the
    // waste.
    if (!direction) {
        t = -t;
        s = !s;
    }
    if (c.kind != 0) {
        s = !s;
    }
    nkgeo::Vector2d d = s ? nkgeo::Vector2d(t.y(), -t.x()) : nkgeo::Vector2d(-t.y(), t.x());
    // At a spike the two directions nearly cancel and leave no usable normal. Going on along the
    // incoming direction leads out past the tip.
    if (nkgeo::dot(d, d) < 1e-4) {
        d = 0.4 * p.incomingDirection(i);
    }
    return d;
}

// Applies the side rule of wasteNormal to each edge by itself, the incoming edge first, which is
// also the order normalLeadIn tries them in.
std::array<nkgeo::Vector2d, 2> Approach::edgeWasteNormals(std::uint32_t contour, SampleIndex i, bool direction) const
{
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    bool s = p.isClockwise();
    double sense = 2.0; // as long as the corner normal on a straight stretch
    if (!direction) {
        sense = -sense;
        s = !s;
    }
    if (c.kind != 0) {
        s = !s;
    }
    const auto side
        = [&](const nkgeo::Vector2d& t) { return s ? nkgeo::Vector2d(t.y(), -t.x()) : nkgeo::Vector2d(-t.y(), t.x()); };
    return { side(sense * p.incomingDirection(i)), side(sense * p.outgoingDirection(i)) };
}

// Returns true when the path must be rejected; an empty path is. Checks the start point's distance
// and side first, then looks for crossings from the last segment back to the first.
bool Approach::violatesOwnContour(const nkgeo::d2::Path& path, std::uint32_t contour, double x, bool relaxed) const
{
    if (path.empty()) {
        return true;
    }
    const nkgeo::d2::Polygon& p = polygon(contour);
    const std::int32_t kind = contour < parts->assignedKinds.size() ? parts->assignedKinds[contour] : 1;
    // The required distance of the start: x = 1.0 gives 0.94 and x = 0.55 gives 0.49, which is
    // also the value for smaller x and for relaxed tests.
    const double d = !relaxed && x >= 0.55 ? x - 0.06 : 0.49;
    const nkgeo::Point2d first = path.front().from;
    if (nkgeo::d2::isOnBoundary(first, p, d, nearArcTolerance)) {
        return true;
    }
    // Kind 0 has to start inside the contour and kind 1 outside it; other kinds are not tested for
    // side.
    if ((kind == 0 && !nkgeo::d2::isInside(first, p, nearArcTolerance))
        || (kind == 1 && nkgeo::d2::isInside(first, p, nearArcTolerance))) {
        return true;
    }
    // The last segment runs onto the contour: only the stretch before its end is tested.
    const nkgeo::d2::Segment& last = path.back();
    std::size_t k = 1;
    std::size_t m = 3;
    if (last.isArc()) {
        const double r = last.radius;
        // The root and arcsine give the angle over which an arc of radius r moves 0.1 away from
        // its tangent, and k grows with that arc length. For r = 1, f is 0.9, the angle about
        // 0.451, k is 5 and m is 7.
        const double f = (r - 0.1) / r;
        // Below a radius of 0.05 the square exceeds 1 and the root would be NaN; the values for a
        // straight segment then stay in use.
        if (f * f <= 1.0) {
            k = static_cast<std::size_t>(std::floor(10.0 * r * std::asin(std::sqrt(1.0 - f * f)))) + 1;
            m = k + 2;
        }
    }
    const std::vector<nkgeo::Point2d> points = last.discretize();
    // As m is k + 2, the index below is at least 1: it cannot wrap around and never picks the
    // first point. With fewer points the last segment gets no crossing test.
    if (points.size() >= m) {
        const nkgeo::d2::Segment before = nkgeo::d2::split(points[points.size() - 1 - k], last).first;
        if (nkgeo::d2::intersects(before, p, crossTolerance)) {
            return true;
        }
    }
    // Starts at the last but one segment, since the last was handled above. The decrement inside
    // the condition lets the unsigned index reach 0 and stop, and a path of one segment skips the
    // loop.
    for (std::size_t s = path.size() - 1; s-- > 0;) {
        if (nkgeo::d2::intersects(path[s], p, crossTolerance)) {
            return true;
        }
    }
    return false;
}

bool Approach::collidesWithContour(const nkgeo::d2::Path& path, std::uint32_t contour, double x, bool relaxed) const
{
    const nkgeo::d2::Polygon& p = polygon(contour);
    const double d = x >= 0.5 && !relaxed ? x : 0.5;
    // Most contours of a sheet lie far from a lead-in: their boxes settle it.
    nkgeo::Box2d box;
    for (const nkgeo::d2::Segment& s : path) {
        nkgeo::extend(box, s.boundingBox());
    }
    const nkgeo::Box2d& other = p.boundingBox();
    // Holds the distance and both tolerances, so the boxes cannot dismiss a contour that the exact
    // tests below would report. For d = 0.5 it is 0.5101.
    const double margin = d + nearArcTolerance + crossTolerance;
    if (box.lower.x() > other.upper.x() + margin || other.lower.x() > box.upper.x() + margin
        || box.lower.y() > other.upper.y() + margin || other.lower.y() > box.upper.y() + margin) {
        return false;
    }
    for (const nkgeo::d2::Segment& s : path) {
        if (nkgeo::d2::intersects(s, p, crossTolerance)) {
            return true;
        }
    }
    return nkgeo::d2::isNear(path, p, d, nearArcTolerance);
}

bool Approach::hitsObstacles(const nkgeo::d2::Path& path, std::uint32_t contour, bool relaxed) const
{
    if (!obstacles) {
        return false;
    }
    // The relaxed distance is the one normalLeadIn asks for.
    const double d = relaxed ? 0.5 : 1.4;
    for (const nkgeo::d2::Path& obstacle : obstacles->obstaclePaths(contour)) {
        if (obstacle.empty()) {
            continue;
        }
        const nkgeo::d2::Polygon shape(obstacle);
        for (const nkgeo::d2::Segment& s : path) {
            for (const nkgeo::d2::Segment& o : obstacle) {
                if (nkgeo::d2::intersects(s, o, false, false, crossTolerance)) {
                    return true;
                }
            }
        }
        if (nkgeo::d2::isNear(path, shape, d, nearArcTolerance)) {
            return true;
        }
    }
    return false;
}

// Builds a straight lead-in to the sample, or returns the one built before. It tries starts along
// the waste normal, then along the normals of the two edges, and splits the chosen line at q. The
// reference points into the cache, so it must not outlive this builder.
const ApproachPiece& Approach::normalLeadIn(
    std::string_view name, std::uint32_t contour, SampleIndex start, bool direction) const
{
    const ContourInfo c = info(contour);
    const nkgeo::d2::Polygon& p = *c.polygon;
    checkSample(p, start);
    auto& cache = m_caches->normalLeadIn;
    // Sheet size and obstacle paths are not part of the key, so a stored piece holds only while
    // those stay as they were.
    const CacheKey key { std::string(name),
        { static_cast<std::int64_t>(c.type), c.obstacleCheck, direction, start.value(), contour, 0, 0 } };
    // Held until the piece is stored, so two threads asking for the same key do not both build it.
    const std::lock_guard lock(cache.mutex);
    if (const auto it = cache.map.find(key); it != cache.map.end()) {
        return it->second;
    }
    const CutTechnology technology = cutTechnology(laserTechnology, name);
    const nkgeo::Point2d target = p.boundarySamples().points[start];
    const auto clear = [&](const nkgeo::Point2d& from) {
        const nkgeo::d2::Path candidate { nkgeo::d2::Segment(from, target) };
        // The tests stop at the first failure. Being relaxed, they ask for 0.49 to the own contour
        // and 0.5 to the others, whatever the 0.4 says.
        bool accepted = clearOfSheetEdges(from) && !violatesOwnContour(candidate, contour, 0.4, true);
        for (std::uint32_t j = 0; accepted && j < parts->contours.size(); ++j) {
            // The own contour is left out because the line has to end on it; the test above has
            // covered it.
            accepted = j == contour || !collidesWithContour(candidate, j, 0.4, true);
        }
        if (accepted && c.obstacleCheck) {
            accepted = !hitsObstacles(candidate, contour, true);
        }
        return accepted;
    };
    // Halves the line from target + 8·d until it is clear; the start reached
    // last when none is.
    const auto shortened = [&](const nkgeo::Vector2d& d) {
        nkgeo::Point2d s = target + 8.0 * d;
        for (int attempt = 0; attempt < 8; ++attempt) {
            // On a straight stretch the starts tried lie 16, 8, 4, 2 and 1 from the target; the
            // next, at 0.5, is too short and ends the search.
            if (nkgeo::norm(s - target) < 0.8) {
                break;
            }
            if (clear(s)) {
                return std::pair { s, true };
            }
            s = nkgeo::Point2d((s.x() + target.x()) / 2, (s.y() + target.y()) / 2);
        }
        return std::pair { s, false };
    };
    const nkgeo::Vector2d normal = wasteNormal(contour, start, direction);
    auto [s, accepted] = shortened(normal);
    if (!accepted) {
        // At a corner whose bisector runs into a narrow notch the shortest
        // line would pierce on the far side of the notch, on the outline:
        // the lead-in then leaves along the waste normal of either edge at
        // the corner, where one of them has room.
        for (const nkgeo::Vector2d& d : edgeWasteNormals(contour, start, direction)) {
            // Where the edge runs on straight, its normal equals the one already tried and would
            // only fail again.
            if (nkgeo::dot(d - normal, d - normal) < 1e-6) {
                continue;
            }
            // If neither edge has room, s stays the last start along the first normal and a piece
            // is still built, so getting a piece does not prove that its line is clear.
            if (const auto [edgeStart, edgeClear] = shortened(d); edgeClear) {
                s = edgeStart;
                break;
            }
        }
    }

    const std::int32_t type = technology.approach[static_cast<std::size_t>(c.type)].type;
    // With a correction a split lead-in turns it on 0.8 before the contour,
    // but no nearer to either end than a tenth of the way and no further
    // than its middle.
    double a = 0.9;
    double b = 0.1;
    if (type == 2 && c.side != 0) {
        // As a share of the line: for a length of 4, b is 0.2 and q lies 0.8 before the contour.
        // Up to a length of 1.6 the middle is taken, and from 8 on a tenth, which is 1.6 for a
        // length of 16.
        b = 0.8 / nkgeo::norm(s - target);
        if (b >= 0.5) {
            a = b = 0.5;
        } else if (b <= 0.1) {
            a = 0.9;
            b = 0.1;
        } else {
            a = 1.0 - b;
        }
    }
    // The weights a and b add up to 1 in each branch, which keeps q on the line between start and
    // target.
    const nkgeo::Point2d q(a * target.x() + b * s.x(), a * target.y() + b * s.y());
    ApproachPiece piece = leadInPiece(name, c, type, s, q, target, true);
    return cache.map.emplace(key, std::move(piece)).first->second;
}

} // namespace nkcam::manufacturer::trumpf::laser
