/*
 * Collects the hole contour segments that lie close enough to a bend line to be affected by the
 * lower die. Around each bend line a rectangle is laid, as wide to either side as the distance
 * given for that line. Hole segments touching it are cut at its boundary, and the pieces inside
 * are kept. The inner contours of the bend zones are then added whole, whatever the distances.
 */
#include <kelo/base/cam/lowerdieaffectedsegments.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/polygonrelation.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelo::cam {

namespace {

constexpr double tolerance = 1e-4;
// Compared with squared distances, so it stands for a distance of 1e-4, the same as tolerance.
constexpr double samePointSquared = 1e-8;
constexpr double smallestDistance = 1e-6;

double squaredDistance(const nkgeo::Point2d& a, const nkgeo::Point2d& b)
{
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

// The strip of half-width d on both sides of the line, ending with the line.
std::optional<nkgeo::d2::Polygon> affectRectangle(const nkgeo::d2::Segment& line, double d)
{
    const double dx = line.to[0] - line.from[0];
    const double dy = line.to[1] - line.from[1];
    const double length = std::sqrt(dx * dx + dy * dy);
    // Guards the division by length below. Written as a negation so that a NaN length is refused
    // too.
    if (!(length * length >= samePointSquared)) {
        return std::nullopt;
    }
    // The line's left normal, scaled to d. For a line from (0, 0) to (10, 0) and d = 2 it is (0,
    // 2), and the rectangle runs (0, 2), (10, 2), (10, -2), (0, -2) and back.
    const nkgeo::Vector2d offset { -dy / length * d, dx / length * d };
    const auto l1 = nkgeo::d2::translate(offset, line);
    const auto l2 = nkgeo::d2::translate(-offset, line);
    const nkgeo::d2::Path path(std::vector<nkgeo::d2::Segment> { l1, nkgeo::d2::Segment(l1.to, l2.to),
        nkgeo::d2::Segment(l2.to, l2.from), nkgeo::d2::Segment(l2.from, l1.from) });
    return nkgeo::d2::Polygon(path);
}

// Where the segment crosses the rectangle's boundary, in the segment's direction.
std::vector<nkgeo::Point2d> boundaryPoints(const nkgeo::d2::Segment& s, const nkgeo::d2::Polygon& rectangle)
{
    std::vector<nkgeo::Point2d> points;
    const auto add = [&points](const std::optional<nkgeo::Point2d>& p) {
        if (!p) {
            return;
        }
        // A crossing at a corner is found on both adjoining sides but must count once, or the
        // segment would be split twice at one place.
        const bool known = std::any_of(points.begin(), points.end(),
            [&p](const nkgeo::Point2d& q) { return squaredDistance(*p, q) < tolerance * tolerance; });
        if (!known) {
            points.push_back(*p);
        }
    };
    for (const auto& side : rectangle.segments) {
        const auto meeting = nkgeo::d2::intersections(s, side, tolerance);
        add(meeting.first);
        add(meeting.second);
    }
    // Sides are visited in the rectangle's order, while the cutting needs the points in order
    // along the segment.
    std::stable_sort(points.begin(), points.end(),
        [&s](const nkgeo::Point2d& a, const nkgeo::Point2d& b) { return nkgeo::d2::isBeforeOnSegment(s, a, b); });
    return points;
}

// A piece counts when its middle sample lies inside the rectangle, off its boundary.
bool liesInside(const nkgeo::d2::Segment& piece, const nkgeo::d2::Polygon& rectangle)
{
    const auto samples = piece.discretize();
    if (samples.size() <= 2) {
        return false;
    }
    // Any inner point can stand for the piece, because pieces are cut at every crossing. The
    // boundary test excludes pieces that run along a side.
    const auto& middle = samples[samples.size() / 2];
    return nkgeo::d2::isInside(middle, rectangle, tolerance)
        && !nkgeo::d2::isOnPath(middle, rectangle.segments, tolerance);
}

// Expects a segment that touches the rectangle: only then does the lack of boundary points mean
// that it lies wholly inside.
void appendPiecesInside(
    const nkgeo::d2::Segment& s, const nkgeo::d2::Polygon& rectangle, std::vector<nkgeo::d2::Segment>& result)
{
    const auto points = boundaryPoints(s, rectangle);
    if (points.empty()) {
        result.push_back(s);
        return;
    }
    std::optional<nkgeo::d2::Segment> rest = s;
    // Cuts from the far end, so the rest keeps its start and still holds the points to come. A
    // segment from 0 to 10 crossed at 3 and 7 gives 7 to 10, then 3 to 7, and leaves 0 to 3; only
    // 3 to 7 is kept.
    for (auto p = points.rbegin(); p != points.rend() && rest; ++p) {
        // A point on the end of the rest would split off a piece without length.
        if (squaredDistance(*p, rest->to) < samePointSquared) {
            continue;
        }
        nkgeo::d2::Segment piece;
        // The point is the start of the rest, so the whole rest is the last piece and nothing
        // remains to be tested after the loop.
        if (squaredDistance(*p, rest->from) < samePointSquared) {
            piece = *rest;
            rest.reset();
        } else {
            auto [before, after] = nkgeo::d2::split(*p, *rest);
            piece = after;
            rest = before;
        }
        if (liesInside(piece, rectangle)) {
            result.push_back(piece);
        }
    }
    if (rest && liesInside(*rest, rectangle)) {
        result.push_back(*rest);
    }
}

} // namespace

std::vector<nkgeo::d2::Segment> lowerDieAffectedSegments(
    const TwoDimRepresentation& rep, const std::vector<double>& distances)
{
    std::vector<nkgeo::d2::Segment> holes;
    for (const auto& contour : rep.innerOuterPolygons) {
        for (const auto& inner : contour.innerPolygons) {
            holes.insert(holes.end(), inner.segments.begin(), inner.segments.end());
        }
    }
    std::vector<nkgeo::d2::Segment> result;
    for (std::size_t i = 0; i < rep.bendLines.size() && !holes.empty(); ++i) {
        // distances runs parallel to bendLines. A line without an entry gets 0 and is skipped
        // below, as is one whose distance is NaN.
        const double d = i < distances.size() ? distances[i] : 0.;
        const auto& pieces = rep.bendLines[i];
        if (!(d >= smallestDistance) || pieces.empty()) {
            continue;
        }
        // Spans from the start of the first piece to the end of the last, so gaps between the
        // pieces are covered as well.
        const auto rectangle = affectRectangle(nkgeo::d2::Segment(pieces.front().from, pieces.back().to), d);
        if (!rectangle) {
            continue;
        }
        // A segment near several bend lines is handled for each of them, so its pieces can appear
        // more than once in the result.
        for (const auto& s : holes) {
            if (nkgeo::d2::touches(s, *rectangle, tolerance)) {
                appendPiecesInside(s, *rectangle, result);
            }
        }
    }
    for (const auto& zones : rep.bendZones) {
        for (const auto& zone : zones) {
            for (const auto& inner : zone.innerPolygons) {
                result.insert(result.end(), inner.segments.begin(), inner.segments.end());
            }
        }
    }
    return result;
}

} // namespace kelo::cam
