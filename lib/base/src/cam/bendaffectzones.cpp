/*
 * Collects the pieces of inner contours that lie in a rectangle around each bend's chord.
 * affectedContourSegments pairs bend lines with distances by index, gets the rectangle from
 * lowerDieAffectZone and passes the segments near it to appendPiecesInside, which cuts them at the
 * rectangle's edges and keeps the pieces within. The rectangle exists twice, as a polygon for
 * cutting and as a ZoneFrame for the inside test, so both must come from the same line and
 * distance.
 */
#include <kelo/base/cam/bendaffectzones.h>
#include <nkgeo/box.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kelo::cam {

namespace {

constexpr double tolerance = 1e-4;

// The zone in the frame of its chord: u along the chord from its first point,
// v to the left of it.
struct ZoneFrame {
    nkgeo::Point2d origin;
    nkgeo::Vector2d along;
    nkgeo::Vector2d left;
    double length = 0.0;
    double halfWidth = 0.0;

    // The dot products are lengths only because along and left are unit vectors. With length 10
    // and halfWidth 2, a point at u = 10.00005, v = -2 still counts as inside.
    bool contains(const nkgeo::Point2d& p) const
    {
        const auto d = p - origin;
        const double u = nkgeo::dot(d, along);
        const double v = nkgeo::dot(d, left);
        return u >= -tolerance && u <= length + tolerance && std::abs(v) <= halfWidth + tolerance;
    }
};

// Only the two ends of the path count. They must not coincide, or the division by the length
// breaks down; hasChord tests this.
ZoneFrame zoneFrame(const nkgeo::d2::Path& bendLine, double distance)
{
    const auto h = bendLine.front().from;
    const auto g = bendLine.back().to;
    ZoneFrame frame;
    frame.origin = h;
    frame.length = nkgeo::distance(h, g);
    frame.along = (g - h) * (1.0 / frame.length);
    frame.left = nkgeo::Vector2d(-frame.along.y(), frame.along.x());
    frame.halfWidth = distance;
    return frame;
}

// Where p lies along s, 0 at its start and 1 at its end.
double parameterOn(const nkgeo::d2::Segment& s, const nkgeo::Point2d& p)
{
    if (s.isLine()) {
        const auto d = s.to - s.from;
        return nkgeo::dot(p - s.from, d) / nkgeo::dot(d, d);
    }
    constexpr double turn = 2.0 * std::numbers::pi;
    const auto angle = [&](const nkgeo::Point2d& q) { return std::atan2(q.y() - s.center.y(), q.x() - s.center.x()); };
    const double sweep = s.sweepAngle();
    const double delta = sweep > 0 ? angle(p) - angle(s.from) : angle(s.from) - angle(p);
    // The double fmod brings a negative difference into one turn. In degrees, for an arc from 170
    // sweeping 40, a point at -170 gives -340, then 20, hence 0.5.
    return std::fmod(std::fmod(delta, turn) + turn, turn) / std::abs(sweep);
}

nkgeo::Point2d middleOf(const nkgeo::d2::Segment& s)
{
    // The midpoint of an arc's ends lies off the arc, so a sampled point is used instead.
    return s.isLine() ? nkgeo::midPoint(s.from, s.to) : s.samplePoints(3)[1];
}

void appendPiecesInside(const nkgeo::d2::Segment& s, const nkgeo::d2::Polygon& zone, const ZoneFrame& frame,
    std::vector<nkgeo::d2::Segment>& out)
{
    if (!s.isLine() && !s.isArc()) {
        return;
    }
    std::vector<std::pair<double, nkgeo::Point2d>> cuts;
    for (const auto& edge : zone.segments) {
        const auto points = nkgeo::d2::intersections(s, edge, tolerance);
        for (const auto& p : { points.first, points.second }) {
            if (p && !nkgeo::coincide(*p, s.from) && !nkgeo::coincide(*p, s.to)) {
                cuts.emplace_back(parameterOn(s, *p), *p);
            }
        }
    }
    // Each split works on what the previous one left over, so the cuts must come in order along s.
    std::sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto rest = s;
    std::vector<nkgeo::d2::Segment> pieces;
    for (const auto& cut : cuts) {
        // A cut through a corner of the zone is found on two edges; the second find would split
        // off an empty piece.
        if (nkgeo::coincide(cut.second, rest.from) || nkgeo::coincide(cut.second, rest.to)) {
            continue;
        }
        auto [head, tail] = nkgeo::d2::split(cut.second, rest);
        pieces.push_back(std::move(head));
        rest = std::move(tail);
    }
    pieces.push_back(std::move(rest));
    for (auto& piece : pieces) {
        // The ends alone don't decide: an arc can bulge out of the zone between two points on its
        // border.
        if (frame.contains(middleOf(piece)) && frame.contains(piece.from) && frame.contains(piece.to)) {
            out.push_back(std::move(piece));
        }
    }
}

} // namespace

bool hasChord(const nkgeo::d2::Path& bendLine)
{
    return !bendLine.empty() && !nkgeo::coincide(bendLine.front().from, bendLine.back().to);
}

std::optional<nkgeo::d2::Polygon> lowerDieAffectZone(const nkgeo::d2::Path& bendLine, double distance)
{
    // Not-a-number fails this test too.
    if (!(distance >= minAffectDistance) || !hasChord(bendLine)) {
        return std::nullopt;
    }
    const auto frame = zoneFrame(bendLine, distance);
    const auto m = frame.left * distance;
    const auto h = frame.origin;
    const auto g = bendLine.back().to;
    nkgeo::d2::Path path;
    // For a chord from (0, 0) to (10, 0) and distance 2 the corners run (0, 2), (0, -2), (10, -2),
    // (10, 2), counterclockwise.
    path.emplace_back(h + m, h - m);
    path.emplace_back(h - m, g - m);
    path.emplace_back(g - m, g + m);
    path.emplace_back(g + m, h + m);
    return nkgeo::d2::Polygon(path);
}

std::vector<nkgeo::d2::Segment> affectedContourSegments(
    const TwoDimRepresentation& rep, const std::vector<double>& distances)
{
    std::vector<nkgeo::d2::Segment> result;
    for (std::size_t bend = 0; bend < rep.bendLines.size() && bend < distances.size(); ++bend) {
        const auto& line = rep.bendLines[bend];
        const auto zone = lowerDieAffectZone(line, distances[bend]);
        if (!zone) {
            continue;
        }
        const auto frame = zoneFrame(line, distances[bend]);
        auto box = zone->boundingBox();
        // Without this margin a contour running just along the zone's border could be dropped
        // before the tolerant test sees it.
        box.lower -= nkgeo::Vector2d(tolerance, tolerance);
        box.upper += nkgeo::Vector2d(tolerance, tolerance);
        for (const auto& iop : rep.innerOuterPolygons) {
            for (const auto& inner : iop.innerPolygons) {
                for (const auto& s : inner.segments) {
                    if (nkgeo::overlaps(s.boundingBox(), box)) {
                        // Pieces are added per bend, so a segment within two zones appears twice
                        // in the result.
                        appendPiecesInside(s, *zone, frame, result);
                    }
                }
            }
        }
    }
    return result;
}

} // namespace kelo::cam
