/*
 * Cuts the faces of an area by directed lines and keeps what lies on the left of each. Boundaries
 * are read as loops of lines and arcs; for one line, each loop is split where it crosses, its
 * pieces are marked kept or dropped, and runs of kept pieces are closed along the line into new
 * faces. Those faces go on to the next line, so the result lies left of all of them. Where a piece
 * or a closing cannot be told within the tolerance the answer is nullopt, while a degenerate line
 * throws. The same reading of loops also yields the directed sides of a convex area.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/facesfromcurves.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nkgeo::d2 {
namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

using Loop = std::vector<Segment>;
// Outer loop first (counter-clockwise), then the holes (clockwise).
using Face = std::vector<Loop>;

// Both directions have unit length, so side() is a signed distance, positive on the left, and
// along() a position measured from p. Either can be compared with a tolerance directly.
struct Cut {
    Point2d p;
    // Along the line, and its left normal.
    Vector2d u;
    Vector2d n;

    double side(const Point2d& q) const { return dot(q - p, n); }
    double along(const Point2d& q) const { return dot(q - p, u); }
};

Cut cutOf(const DirectedLine& line)
{
    const Vector2d d = line.to - line.from;
    const double length = std::hypot(d.x(), d.y());
    // Written as a negation so that a NaN length is refused too; a length that overflows fails the
    // finite test.
    if (!(length > 0.0) || !std::isfinite(length)) {
        throw NKexception("A line needs two distinct points");
    }
    // From (0, 0) to (3, 4) the length is 5, u is (0.6, 0.8) and n is (-0.8, 0.6).
    const Vector2d u { d.x() / length, d.y() / length };
    return { line.from, u, Vector2d { -u.y(), u.x() } };
}

bool isFullCircle(const Segment& s)
{
    // An arc whose ends coincide stands for the whole turn, not for an empty arc, so splitting
    // must not produce a tiny arc with such ends.
    return s.isArc() && squaredDistance(s.from, s.to) < coincidenceSquaredDistance;
}

Point2d pointAt(const Segment& s, double f)
{
    if (!s.isArc()) {
        return s.from + (s.to - s.from) * f;
    }
    const double a = angle(s.from - s.center) + f * s.sweepAngle();
    return s.center + Vector2d { std::cos(a), std::sin(a) } * s.radius;
}

Segment piece(const Segment& s, const Point2d& from, const Point2d& to)
{
    return s.isArc() ? Segment(from, to, s.center, s.type) : Segment(from, to);
}

// The fractions strictly inside the segment where it meets the line away from
// its ends, ascending; an arc touching the line counts its touching point.
std::vector<double> crossings(const Segment& s, const Cut& cut, double tol)
{
    if (!s.isArc()) {
        const double da = cut.side(s.from);
        const double db = cut.side(s.to);
        // An end within the tolerance counts as lying on the line, not as a crossing. The edge
        // then stays in one piece and its side is told later from its middle.
        if (std::abs(da) <= tol || std::abs(db) <= tol || (da < 0.0) == (db < 0.0)) {
            return {};
        }
        // The distance changes evenly along a line: going from 3 to -1 it is zero at 3 / (3 + 1) =
        // 0.75.
        return { da / (da - db) };
    }
    const double dc = cut.side(s.center);
    if (std::abs(dc) > s.radius + tol) {
        return {};
    }
    // The circle meets the line at h on either side of the foot: radius 5 and distance 3 give h =
    // 4. A centre farther off than the radius, by up to tol, would give a negative root, so it is
    // held at zero and the foot serves as the touching point.
    const double h = std::sqrt(std::max(s.radius * s.radius - dc * dc, 0.0));
    const Point2d foot = s.center - cut.n * dc;
    const double sweep = s.sweepAngle();
    const double a0 = angle(s.from - s.center);
    std::vector<double> out;
    for (const double sign : { -1.0, 1.0 }) {
        const Point2d q = foot + cut.u * (sign * h);
        // The turn is measured the way the arc runs and brought into 0 to 2 pi. On a
        // counter-clockwise quarter from angle 0, a point at 30 degrees gives 30 / 90 = 1/3, while
        // one at 120 degrees gives 4/3 and is off the arc.
        double turn = (angle(q - s.center) - a0) * (sweep > 0.0 ? 1.0 : -1.0);
        turn = std::fmod(turn, twoPi);
        if (turn < 0.0) {
            turn += twoPi;
        }
        const double f = turn / std::abs(sweep);
        if (!(f > 0.0 && f < 1.0) || distance(q, s.from) <= tol || distance(q, s.to) <= tol) {
            continue;
        }
        // At a touch both signs lead to the same point. Listed twice, it would leave an empty
        // piece between the two.
        if (std::none_of(out.begin(), out.end(), [&](double g) { return distance(pointAt(s, g), q) <= tol; })) {
            out.push_back(f);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Piece {
    Segment segment;
    std::size_t source = 0;
    bool kept = false;
    bool whole = true;
};

// The loop's edges split at the line, each piece marked kept when it lies on
// the left, or on the line with the region on its left; none where a piece
// cannot be told.
std::optional<std::vector<Piece>> pieces(const Loop& loop, const Cut& cut, double tol)
{
    std::vector<Piece> out;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Segment& s = loop[i];
        const auto fractions = crossings(s, cut, tol);
        std::vector<Segment> parts;
        if (fractions.empty() || (isFullCircle(s) && fractions.size() < 2)) {
            parts.push_back(s);
        } else if (isFullCircle(s)) {
            for (std::size_t k = 0; k < fractions.size(); ++k) {
                // The last piece wraps round to the first crossing, so the circle's own start is
                // no longer a break.
                parts.push_back(piece(s, pointAt(s, fractions[k]), pointAt(s, fractions[(k + 1) % fractions.size()])));
            }
        } else {
            Point2d start = s.from;
            for (const double f : fractions) {
                const Point2d q = pointAt(s, f);
                parts.push_back(piece(s, start, q));
                start = q;
            }
            parts.push_back(piece(s, start, s.to));
        }
        std::vector<Piece> marked;
        for (const auto& part : parts) {
            Piece p { part, i, false, parts.size() == 1 };
            // A split arc with coinciding ends would be read as a full circle, so the cut is given
            // up.
            if (!p.whole && (squaredDistance(part.from, part.to) < coincidenceSquaredDistance)) {
                return std::nullopt;
            }
            // The middle is asked because the ends may lie on the line, where rounding alone would
            // set the sign.
            const double mid = cut.side(pointAt(part, 0.5));
            // A counter-clockwise square resting on the line keeps its bottom edge, which runs
            // with u. If its top edge lies on the line instead, that edge runs against u and is
            // dropped.
            if (!part.isArc() && std::abs(cut.side(part.from)) <= tol && std::abs(cut.side(part.to)) <= tol) {
                // On the line: the region lies on its left.
                p.kept = dot(part.to - part.from, cut.u) > 0.0;
            } else if (std::abs(mid) <= tol) {
                return std::nullopt;
            } else {
                p.kept = mid > 0.0;
            }
            // An arc touching the line stays one piece.
            if (!marked.empty() && marked.back().kept == p.kept) {
                const Segment joined = piece(s, marked.back().segment.from, part.to);
                // Outside full circles the first and last pieces take s.from and s.to unchanged,
                // so exact equality tells that the merged run covers the edge again. Putting the
                // original back also restores a circle's own start and lets the edge count as
                // uncut.
                const bool all = isFullCircle(joined) || (joined.from == s.from && joined.to == s.to);
                marked.back().segment = all ? s : joined;
                marked.back().whole = marked.back().segment == s;
                continue;
            }
            marked.push_back(p);
        }
        // A circle's pieces close on each other, so equal marks at both ends would be one run
        // listed as two.
        if (isFullCircle(s) && marked.size() > 1 && marked.front().kept == marked.back().kept) {
            return std::nullopt;
        }
        out.insert(out.end(), marked.begin(), marked.end());
    }
    return out;
}

// Positive for a counter-clockwise loop. Each edge adds its chord's shoelace term, and an arc also
// the region between chord and curve, signed by its sweep. A full circle of radius 1 has no chord
// term and gives 2 pi / 2 = pi, or -pi when it runs clockwise.
double signedMeasure(const Loop& loop)
{
    double s = 0.0;
    for (const auto& e : loop) {
        s += (e.from.x() * e.to.y() - e.from.y() * e.to.x()) / 2.0;
        if (e.isArc()) {
            const double t = e.sweepAngle();
            s += e.radius * e.radius * (t - std::sin(t)) / 2.0;
        }
    }
    return s;
}

// Even-odd test against the loop, its arcs followed closely.
bool inside(const Point2d& q, const Loop& loop)
{
    std::vector<Point2d> polygon;
    for (const auto& e : loop) {
        if (!e.isArc()) {
            polygon.push_back(e.from);
            continue;
        }
        // A quarter arc asks for 64 + 2 = 66 points. The last one is left out because the next
        // edge brings it as its own start.
        const auto n = static_cast<std::size_t>(std::ceil(std::abs(e.sweepAngle()) / twoPi * 256.0)) + 2;
        auto points = e.samplePoints(n);
        polygon.insert(polygon.end(), points.begin(), points.end() - 1);
    }
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2d& a = polygon[i];
        const Point2d& b = polygon[j];
        // Both ends are compared the same way, so an outline rising through a corner level with q
        // is counted once there. Level edges fail the first test, which keeps the divisor from
        // being zero.
        if ((a.y() > q.y()) != (b.y() > q.y()) && q.x() < (b.x() - a.x()) * (q.y() - a.y()) / (b.y() - a.y()) + a.x()) {
            in = !in;
        }
    }
    return in;
}

// Lines that follow each other along the line make one.
Loop joinedAlongLine(const Loop& loop, const Cut& cut, double tol)
{
    const auto onLine = [&](const Segment& s) {
        return !s.isArc() && std::abs(cut.side(s.from)) <= tol && std::abs(cut.side(s.to)) <= tol;
    };
    Loop out;
    for (const auto& s : loop) {
        // A closing line may run on from an edge that already lay on the line. The direction test
        // keeps edges that double back apart.
        if (!out.empty() && onLine(out.back()) && onLine(s)
            && dot(out.back().to - out.back().from, s.to - s.from) > 0.0) {
            out.back() = Segment(out.back().from, s.to);
            continue;
        }
        out.push_back(s);
    }
    // The loop is cyclic, so its last and first edges are neighbours too.
    if (out.size() > 2 && onLine(out.back()) && onLine(out.front())
        && dot(out.back().to - out.back().from, out.front().to - out.front().from) > 0.0) {
        out.front() = Segment(out.back().from, out.front().to);
        out.pop_back();
    }
    return out;
}

// No faces with changed set means that nothing of the face is left of the line.
struct FaceCut {
    std::vector<Face> faces;
    bool changed = false;
};

std::optional<FaceCut> cutFace(const Face& face, const Cut& cut, double tol)
{
    // A run of kept pieces from where the loop enters the left side to where it leaves; next is
    // the chain its closing line leads to.
    struct Chain {
        Loop segments;
        std::size_t next = 0;
        bool used = false;
    };
    std::vector<Chain> chains;
    std::vector<Loop> whole;
    // Positions where a kept boundary meets the line without being cut there. A closing line
    // passing over one would make the new loop touch another part of the boundary.
    std::vector<double> touches;
    bool outerWhole = false;
    bool outerDropped = false;
    bool changed = false;
    for (std::size_t k = 0; k < face.size(); ++k) {
        const auto split = pieces(face[k], cut, tol);
        if (!split) {
            return std::nullopt;
        }
        const auto& ps = *split;
        const auto kept
            = static_cast<std::size_t>(std::count_if(ps.begin(), ps.end(), [](const Piece& p) { return p.kept; }));
        if (kept == ps.size()) {
            Loop loop;
            for (const auto& p : ps) {
                changed = changed || !p.whole;
                loop.push_back(p.segment);
            }
            for (const auto& e : loop) {
                if (std::abs(cut.side(e.from)) <= tol) {
                    touches.push_back(cut.along(e.from));
                }
            }
            whole.push_back(std::move(loop));
            outerWhole = outerWhole || k == 0;
            continue;
        }
        changed = true;
        if (kept == 0) {
            outerDropped = outerDropped || k == 0;
            continue;
        }
        // Runs of kept pieces, from one that follows a dropped piece.
        std::size_t first = 0;
        // This ends because the loop has both kept and dropped pieces, so some kept piece follows
        // a dropped one.
        while (!(ps[first].kept && !ps[(first + ps.size() - 1) % ps.size()].kept)) {
            ++first;
        }
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const Piece& p = ps[(first + i) % ps.size()];
            if (!p.kept) {
                continue;
            }
            const bool starts = !ps[(first + i + ps.size() - 1) % ps.size()].kept;
            if (starts) {
                chains.push_back({});
            } else if (std::abs(cut.side(p.segment.from)) <= tol) {
                touches.push_back(cut.along(p.segment.from));
            }
            chains.back().segments.push_back(p.segment);
        }
    }
    if (!changed) {
        return FaceCut { { face }, false };
    }
    // With the outer loop gone nothing of a hole can remain, so any kept part contradicts it.
    if (outerDropped) {
        if (!whole.empty() || !chains.empty()) {
            return std::nullopt;
        }
        return FaceCut { {}, true };
    }
    if (outerWhole) {
        if (!chains.empty()) {
            return std::nullopt;
        }
        // The outer loop is read first, so it also stands first in whole, as a face requires.
        return FaceCut { { whole }, true };
    }
    // The cut runs along the line in its direction from where a chain leaves
    // the left side to where the next one comes back.
    struct Event {
        double s;
        std::size_t chain;
        bool exit;
    };
    std::vector<Event> events;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const auto& c = chains[i].segments;
        if (std::abs(cut.side(c.front().from)) > tol || std::abs(cut.side(c.back().to)) > tol) {
            return std::nullopt;
        }
        events.push_back({ cut.along(c.front().from), i, false });
        events.push_back({ cut.along(c.back().to), i, true });
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.s < b.s; });
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Sorted along the line, exits and entries must alternate, beginning with an exit. A
        // counter-clockwise square from (0, 0) to (4, 4) cut by y = 2 towards +x keeps its top:
        // the chain leaves at 0 and comes back at 4.
        if (events[i].exit != (i % 2 == 0) || (i > 0 && events[i].s - events[i - 1].s <= tol)) {
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < events.size(); i += 2) {
        const double s0 = events[i].s - tol;
        const double s1 = events[i + 1].s + tol;
        if (std::any_of(touches.begin(), touches.end(), [&](double t) { return t >= s0 && t <= s1; })) {
            return std::nullopt;
        }
        // If that square has a clockwise hole from 1 to 3, the order is outer exit 0, hole entry
        // 1, hole exit 3, outer entry 4. The pairs 0-1 and 3-4 link both chains into one loop, and
        // the hole becomes a notch.
        chains[events[i].chain].next = events[i + 1].chain;
    }
    Face outers;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (chains[i].used) {
            continue;
        }
        Loop loop;
        std::size_t c = i;
        do {
            chains[c].used = true;
            loop.insert(loop.end(), chains[c].segments.begin(), chains[c].segments.end());
            const std::size_t n = chains[c].next;
            loop.emplace_back(chains[c].segments.back().to, chains[n].segments.front().from);
            c = n;
        } while (!chains[c].used);
        // The walk must come back to the chain it began with, or the loop would not be closed.
        if (c != i) {
            return std::nullopt;
        }
        loop = joinedAlongLine(loop, cut, tol);
        if (!(signedMeasure(loop) > 0.0)) {
            return std::nullopt;
        }
        outers.push_back(std::move(loop));
    }
    std::vector<Face> faces;
    for (auto& outer : outers) {
        faces.push_back({ std::move(outer) });
    }
    // The outer loop was cut if control gets here, so whole contains holes only.
    for (auto& hole : whole) {
        if (!(signedMeasure(hole) < 0.0)) {
            return std::nullopt;
        }
        Face* home = faces.size() == 1 ? &faces.front() : nullptr;
        if (home == nullptr) {
            // Untouched holes do not cross the cut, so one point of the hole is enough to find its
            // face.
            const Point2d q = pointAt(hole.front(), 0.5);
            for (auto& f : faces) {
                if (inside(q, f.front())) {
                    home = &f;
                    break;
                }
            }
        }
        if (home == nullptr) {
            return std::nullopt;
        }
        home->push_back(std::move(hole));
    }
    return FaceCut { std::move(faces), true };
}

// The faces' loops as lines and arcs seen from +z; none where an edge is of
// another kind or a loop runs the wrong way.
std::optional<std::vector<Face>> facesOf(const PlanarFaces& read)
{
    std::vector<Face> faces;
    for (const auto& f : read.faces()) {
        if (!f.hasSurface || f.loops.empty()) {
            return std::nullopt;
        }
        Face face;
        for (const auto& loop : f.loops) {
            // A loop not marked exact has chords in place of a curve, and a rebuilt face would
            // make them permanent.
            if (!loop.exact || loop.segments.empty()) {
                return std::nullopt;
            }
            const double measure = signedMeasure(loop.segments);
            if (face.empty() ? !(measure > 0.0) : !(measure < 0.0)) {
                return std::nullopt;
            }
            face.push_back(loop.segments);
        }
        faces.push_back(std::move(face));
    }
    return faces;
}

// Whether every face lies on the left of the line, away from it: the cut
// leaves them as they are. Arcs count with their whole circle.
bool whollyLeft(const std::vector<Face>& faces, const Cut& cut)
{
    for (const auto& face : faces) {
        for (const auto& loop : face) {
            for (const auto& s : loop) {
                // For an arc this is a lower bound: a centre at 5 with radius 3 gives 2. A bound
                // that is too low only sends the faces through the full cut.
                const double low
                    = s.isArc() ? cut.side(s.center) - s.radius : std::min(cut.side(s.from), cut.side(s.to));
                if (!(low > 0.0)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The loop's total turn, its edges' directions followed from one to the next;
// none where a corner turns to the right or back on itself.
std::optional<double> leftTurns(const Loop& loop)
{
    double total = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vector2d a = loop[i].to - loop[i].from;
        const Vector2d b = loop[(i + 1) % loop.size()].to - loop[(i + 1) % loop.size()].from;
        // The signed angle between neighbouring chords: a square's corner gives pi / 2, a corner
        // that runs straight on gives 0 and is allowed, and a reversal gives pi and is refused.
        const double turn = std::atan2(a.x() * b.y() - a.y() * b.x(), dot(a, b));
        if (!(turn >= 0.0) || !(turn < std::numbers::pi)) {
            return std::nullopt;
        }
        total += turn;
    }
    return total;
}

} // namespace

// The sides run counter-clockwise with the area on their left, so they can be passed on as cutting
// lines. A corner in the middle of a straight edge counts: a square with one such corner yields
// five sides.
std::optional<std::vector<DirectedLine>> convexSides(const Area& area)
{
    const kit::Body* body = area.body();
    if (body == nullptr) {
        return std::nullopt;
    }
    const auto faces = facesOf(PlanarFaces(area));
    if (!faces || faces->size() != 1 || faces->front().size() != 1) {
        return std::nullopt;
    }
    const Loop& loop = faces->front().front();
    if (loop.size() < 3 || std::any_of(loop.begin(), loop.end(), [](const Segment& s) {
            return s.isArc() || squaredDistance(s.from, s.to) < coincidenceSquaredDistance;
        })) {
        return std::nullopt;
    }
    // Left turns only, once round: a convex loop that does not wind twice.
    const auto turns = leftTurns(loop);
    // A five-pointed star drawn in one stroke also turns only left, but by 5 times 144 degrees,
    // which is twice round.
    if (!turns || std::abs(*turns - twoPi) > 1e-9) {
        return std::nullopt;
    }
    std::vector<DirectedLine> sides;
    for (const auto& s : loop) {
        sides.push_back({ s.from, s.to });
    }
    return sides;
}

std::optional<Area> cutLeftOfLines(const Area& area, const std::vector<DirectedLine>& lines)
{
    // The lines are checked before the area is read.
    for (const auto& line : lines) {
        (void)cutOf(line);
    }
    return cutLeftOfLines(PlanarFaces(area), lines);
}

std::optional<Area> cutLeftOfLines(const PlanarFaces& read, const std::vector<DirectedLine>& lines)
{
    std::vector<Cut> cuts;
    for (const auto& line : lines) {
        cuts.push_back(cutOf(line));
    }
    const Area& area = read.area();
    if (!read.hasBody()) {
        return Area(area);
    }
    const double tol = read.tolerance();
    auto faces = facesOf(read);
    if (!faces) {
        return std::nullopt;
    }
    bool changed = false;
    for (const Cut& cut : cuts) {
        // A line the region keeps clear of, if only by less than the
        // tolerance, cuts nothing: its pieces are not told on it.
        if (whollyLeft(*faces, cut)) {
            continue;
        }
        std::vector<Face> next;
        for (const Face& face : *faces) {
            auto done = cutFace(face, cut, tol);
            if (!done) {
                return std::nullopt;
            }
            changed = changed || done->changed;
            for (auto& f : done->faces) {
                next.push_back(std::move(f));
            }
        }
        *faces = std::move(next);
    }
    // An untouched area is returned with its own edges, not rebuilt from the loops.
    if (!changed) {
        return Area(area);
    }
    // When all faces were cut away this stays without faces, which callers must tell apart from
    // nullopt.
    Area result(area.tolerance());
    for (const Face& face : *faces) {
        if (!kit::addFaceFromLoops(*result.body(), face, tol)) {
            return std::nullopt;
        }
    }
    return result;
}

} // namespace nkgeo::d2
