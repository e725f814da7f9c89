// From the chords of a hole's grid to its cut paths: crossings pushed away
// from the contour, cuts that stop short of it, halves from the middle
// outward, and plain straight chords wherever that fails.
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/valueops.h>

#include <nkcam/manufacturer/trumpf/laser/fragmenting.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

struct PointHash {
    std::size_t operator()(const Point2d& p) const noexcept { return static_cast<std::size_t>(nkgeo::hash(p)); }
};

struct ChordHash {
    std::size_t operator()(const Fragmenting::Chord& c) const noexcept
    {
        // Packs the first index into the upper 32 bits, so a chord and its reverse are different
        // keys. Lookups must use the end order the chord was stored with.
        return std::hash<std::uint64_t> {}((std::uint64_t { c.first.value() } << 32) | c.second.value());
    }
};

double squared(const nkgeo::Vector2d& v)
{
    return nkgeo::dot(v, v);
}

// Treats both inputs as endless lines, so callers must first check that the segments meet;
// parallel lines give nothing. For (0,0)-(10,0) and (4,-5)-(4,5), t is 40 / 100 = 0.4 and the
// point is (4,0).
std::optional<Point2d> lineIntersection(const Point2d& a1, const Point2d& a2, const Point2d& b1, const Point2d& b2)
{
    const nkgeo::Vector2d r = a2 - a1;
    const nkgeo::Vector2d s = b2 - b1;
    const double den = nkgeo::cross(r, s);
    if (den == 0.0) {
        return std::nullopt;
    }
    const double t = nkgeo::cross(b1 - a1, s) / den;
    return a1 + r * t;
}

// Turns by -a: with a at 90 degrees, (0,1) becomes (1,0).
Point2d rotateBack(const Point2d& p, double a)
{
    return Point2d(p.x() * std::cos(a) + p.y() * std::sin(a), -p.x() * std::sin(a) + p.y() * std::cos(a));
}

} // namespace

// Finds where a cut coming from q towards sample s has to stop, by stepping back from the sample
// along that same line. The index s must be valid for both samples and rotated.
Point2d Fragmenting::cutEndPoint(std::uint32_t contour, const nkgeo::d2::Polygon& rotated,
    const std::vector<Point2d>& samples, nkgeo::d1::IntervalIndex s, const Point2d& q) const
{
    const Point2d h = samples.at(s.value());
    nkgeo::Vector2d c = h - q;
    const double len = nkgeo::norm(c);
    // If q lies on the sample there is no direction, and the zero vector makes the function return
    // the sample itself.
    c = len > 0.0 ? c * (1.0 / len) : nkgeo::Vector2d(0, 0);
    const bool flagged = contour < parts->contourData.size() && parts->contourData[contour].orientationCode != 0;
    // A non-zero orientation code takes the full clearance. Other contours, including an index
    // beyond contourData, take half.
    const double d = cutEndClearance * (flagged ? 1.0 : 0.5);
    const nkgeo::Vector2d gin = rotated.incomingDirection(s);
    const nkgeo::Vector2d gout = rotated.outgoingDirection(s);
    const double m = std::cos(nkgeo::dot(gin, c));
    const double t = std::cos(nkgeo::dot(gout, c));
    const double w = m != 0.0 ? std::min(d / m, 1.2) : 1.2;
    // The larger of the two set-backs wins and each is capped at 1.2: with 0.5 and 0.8 the cut
    // stops 0.8 before the sample.
    const double u = t != 0.0 ? std::max(std::min(d / t, 1.2), w) : 1.2;
    return h - c * u;
}

// Works in the rotated frame, where horizontal chords run along x and vertical ones along y. It
// collects the chord crossings, pushes them off the contour, threads each chord through its
// shifted crossings, and stores both the full cut and two halves. If any chord fails a check, the
// whole hole is redone with straight chords. The last step turns the geometry back by the angle.
Fragment Fragmenting::convertPointPairsToFragment(std::uint32_t contour, const nkgeo::d2::Polygon& rotated,
    const std::vector<Point2d>& samples, double angle, const std::vector<Chord>& horizontal,
    const std::vector<Chord>& vertical, double cw, double ch) const
{
    const auto at = [&](nkgeo::d1::IntervalIndex i) { return samples.at(i.value()); };
    std::vector<Point2d> crossings;
    // Holds indexes into crossings, not copies, so that a crossing moved later moves for both of
    // its chords and their cuts still meet.
    std::unordered_map<Chord, std::vector<std::size_t>, ChordHash> crossingsOf;
    for (const Chord& a : horizontal) {
        for (const Chord& b : vertical) {
            const Segment sa(at(a.first), at(a.second));
            const Segment sb(at(b.first), at(b.second));
            if (nkgeo::d2::intersects(sa, sb, false, false, 1e-4)) {
                if (const auto p = lineIntersection(sa.from, sa.to, sb.from, sb.to)) {
                    crossings.push_back(*p);
                    crossingsOf[a].push_back(crossings.size() - 1);
                    crossingsOf[b].push_back(crossings.size() - 1);
                }
            }
        }
    }

    // Crossings near the contour are pushed towards the middle of the scrap.
    const double hx = cw * 2.0 / 3.0;
    const double hy = ch * 2.0 / 3.0;
    // At least 12, more for large cells: a cell width of 9 gives hx = 6 and a reach of 18. Samples
    // farther away have no influence.
    const double reach = std::max({ 3 * hx, 12.0, 3 * hy });
    // Holds the coordinates after the push. Lookups go by point value, so crossings must not be
    // altered between here and the choice of kept points.
    std::unordered_set<Point2d, PointHash> moved;
    for (Point2d& p : crossings) {
        double x = 0;
        double y = 0;
        double weights = 0;
        for (const Point2d& s : samples) {
            const nkgeo::Vector2d delta = p - s;
            double dist2 = squared(delta);
            if (dist2 >= reach * reach) {
                continue;
            }
            // Samples closer than 0.7 always count. Farther ones count only if no contour edge
            // lies between them and the crossing.
            if (dist2 >= 0.48999999999999994) {
                const Segment ray(p, s);
                bool blocked = false;
                for (const Segment& c : rotated.segments) {
                    if (nkgeo::d2::intersects(ray, c, false, false, 1e-4)) {
                        const auto meet = nkgeo::d2::intersections(ray, c, 1e-4);
                        for (const auto& q : { meet.first, meet.second }) {
                            // Hits within 1e-4 of either end of the ray are ignored, otherwise the
                            // edges that meet at the sample would hide it.
                            if (q && squared(*q - p) > 1e-8 && squared(*q - s) > 1e-8) {
                                blocked = true;
                            }
                        }
                    }
                    if (blocked) {
                        break;
                    }
                }
                if (blocked) {
                    continue;
                }
            }
            double dist = std::sqrt(dist2);
            double weight = 0;
            double f = 0;
            // Below 0.03 the distance is clamped so that one very near sample cannot dominate.
            // Dividing by the true distance in f still keeps the direction of the push right.
            if (dist2 < 0.0009) {
                f = 1.0 / (dist * 0.03);
                dist = 0.03;
                weight = 33.333333333333336;
            } else {
                weight = 1.0 / dist;
                f = 1.0 / dist2;
            }
            if (!std::isfinite(f)) {
                // A crossing exactly on a sample: no direction to push it in.
                continue;
            }
            if (dist < hx) {
                // Each axis is pushed only by samples nearer than its own limit, and harder the
                // nearer they are. With hx = 4 and a single sample 2 to the left, x is 3 * 2 / 4 =
                // 1.5, the weight is 0.5 and the shift is 1.5 * 2.5 / 0.5 = 7.5.
                x += (hx - dist / 2) * delta.x() * f;
            }
            if (dist < hy) {
                y += (hy - dist / 2) * delta.y() * f;
            }
            // Samples within reach but beyond hx and hy still add weight, which dampens the shift.
            weights += weight;
        }
        if (weights != 0.0) {
            const nkgeo::Vector2d move(x * 2.5 / weights, y * 2.5 / weights);
            // Shifts under 1e-4 are dropped, and the crossing then counts as not moved.
            if (squared(move) >= 1e-8) {
                p += move;
                moved.insert(p);
            }
        }
    }

    const nkgeo::Box2d box = rotated.boundingBox();
    // In a hole taller than wide the horizontal chords, which span the short side, are cut first.
    // A square box starts with the vertical ones.
    const bool horizontalFirst = box.upper.y() - box.lower.y() > box.upper.x() - box.lower.x();
    std::vector<std::pair<Chord, bool>> order;
    const auto add = [&](const std::vector<Chord>& list, bool isHorizontal) {
        for (const Chord& c : list) {
            order.emplace_back(c, isHorizontal);
        }
    };
    if (horizontalFirst) {
        add(horizontal, true);
        add(vertical, false);
    } else {
        add(vertical, false);
        add(horizontal, true);
    }

    Fragment result;
    bool normal = true;
    const auto line = [](const Point2d& a, const Point2d& b) { return Segment(a, b); };
    for (const auto& [chord, isHorizontal] : order) {
        const int axis = isHorizontal ? 0 : 1;
        // The coordinate that grows along the chord: x for horizontal chords, y for vertical ones.
        const auto key = [axis](const Point2d& p) { return p.entries[static_cast<std::size_t>(axis)]; };
        nkgeo::d1::IntervalIndex start = chord.first;
        nkgeo::d1::IntervalIndex end = chord.second;
        Point2d a = at(start);
        Point2d b = at(end);
        // From here on a is the lower end. Only the local copies are swapped; chord itself stays
        // as it was because it is the key into crossingsOf.
        if (key(a) > key(b)) {
            std::swap(a, b);
            std::swap(start, end);
        }
        if (squared(a - b) < 0.36) {
            continue;
        }
        std::vector<Point2d> sorted;
        if (const auto it = crossingsOf.find(chord); it != crossingsOf.end()) {
            for (const std::size_t k : it->second) {
                sorted.push_back(crossings[k]);
            }
        }
        std::stable_sort(
            sorted.begin(), sorted.end(), [&](const Point2d& p, const Point2d& q) { return key(p) < key(q); });
        // A crossing pushed level with or past a chord end would make the cut double back, so the
        // bent layout is given up. What has been gathered so far is discarded further down.
        if (!sorted.empty() && (!(key(sorted.front()) > key(a)) || !(key(sorted.back()) < key(b)))) {
            normal = false;
            break;
        }
        std::vector<Point2d> kept;
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            const bool self = moved.count(sorted[k]) != 0;
            const bool before = k > 0 && moved.count(sorted[k - 1]) != 0;
            const bool after = k + 1 < sorted.size() && moved.count(sorted[k + 1]) != 0;
            // Crossings that did not move lie on the straight chord and need no vertex, except
            // next to a moved one, where they confine the bend. If only the third of five moved,
            // the second, third and fourth are kept.
            if (self || before || after) {
                kept.push_back(sorted[k]);
            }
        }
        result.cutPoints.push_back(sorted);
        result.cutEnds.emplace_back(start, end);

        // Each end is pulled back along the last leg of the cut, which comes from the nearest kept
        // point or, without any, from the opposite end.
        const Point2d eStart = cutEndPoint(contour, rotated, samples, start, kept.empty() ? b : kept.front());
        const Point2d eEnd = cutEndPoint(contour, rotated, samples, end, kept.empty() ? a : kept.back());
        Path full;
        Point2d cursor = eStart;
        for (const Point2d& k : kept) {
            full.push_back(line(cursor, k));
            cursor = k;
        }
        // A closing leg shorter than 0.6 is left out, so the cut then ends at its last kept point.
        if (nkgeo::norm(eEnd - cursor) >= 0.6) {
            full.push_back(line(cursor, eEnd));
        }
        if (!full.empty()) {
            result.cuts.push_back(full);
        }

        const Point2d mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        // Index of the first kept point past the middle, or the count if there is none. For kept
        // points at 2, 4 and 9 on a chord from 0 to 10 it is 2, and the halves start at 6.5,
        // midway between 4 and 9. One half runs back over 4 and 2, the other on over 9.
        std::size_t beyond = kept.size();
        for (std::size_t k = 0; k < kept.size(); ++k) {
            if (key(kept[k]) > key(mid)) {
                beyond = k;
                break;
            }
        }
        Point2d s0 = mid;
        if (!kept.empty()) {
            const Point2d before = beyond == 0 ? a : kept[beyond - 1];
            const Point2d after = beyond == kept.size() ? b : kept[beyond];
            s0 = Point2d((before.x() + after.x()) / 2, (before.y() + after.y()) / 2);
        }
        // First half: back through the kept points before it to the start end.
        Path first;
        cursor = s0;
        for (std::size_t k = beyond; k-- > 0;) {
            first.push_back(line(cursor, kept[k]));
            cursor = kept[k];
        }
        const Point2d eFirst = cutEndPoint(contour, rotated, samples, start, cursor);
        // The end was pulled back past the last kept point, so this half would run the wrong way.
        if (!(key(eFirst) < key(cursor))) {
            normal = false;
            break;
        }
        if (nkgeo::norm(eFirst - cursor) >= 0.6) {
            first.push_back(line(cursor, eFirst));
        }
        if (!first.empty()) {
            result.halfCuts.push_back(first);
        }
        Path second;
        cursor = s0;
        for (std::size_t k = beyond; k < kept.size(); ++k) {
            second.push_back(line(cursor, kept[k]));
            cursor = kept[k];
        }
        const Point2d eSecond = cutEndPoint(contour, rotated, samples, end, cursor);
        if (!(key(eSecond) > key(cursor))) {
            normal = false;
            break;
        }
        if (nkgeo::norm(eSecond - cursor) >= 0.6) {
            second.push_back(line(cursor, eSecond));
        }
        if (!second.empty()) {
            result.halfCuts.push_back(second);
        }
    }
    if (normal) {
        // Pushed crossings can bend a cut into the contour, so one touching segment is enough to
        // reject the layout.
        for (const Path& cut : result.cuts) {
            for (const Segment& s : cut) {
                if (nkgeo::d2::intersects(s, rotated, 1e-4)) {
                    normal = false;
                }
            }
        }
    }
    if (!normal) {
        // Starts again from nothing, since the loop above may have stopped halfway through the
        // chords.
        result = Fragment {};
        for (const auto& [chord, isHorizontal] : order) {
            const Point2d e1 = cutEndPoint(contour, rotated, samples, chord.first, at(chord.second));
            const Point2d e2 = cutEndPoint(contour, rotated, samples, chord.second, at(chord.first));
            // Ends pulled in past each other would make a cut that runs out
            // through both of them: the chord is too short for one.
            const bool apart = nkgeo::dot(e2 - e1, at(chord.second) - at(chord.first)) > 0;
            if (apart && squared(e1 - e2) >= 0.36) {
                const Segment cut = line(e1, e2);
                result.cuts.push_back(Path { cut });
                result.cutEnds.push_back(chord);
                std::vector<Point2d> on;
                if (const auto it = crossingsOf.find(chord); it != crossingsOf.end()) {
                    for (const std::size_t k : it->second) {
                        // The crossings keep their pushed positions, so only those still within
                        // 1e-4 of the straight cut are listed for it.
                        if (nkgeo::d2::squaredDistance(crossings[k], cut, 1e-9) <= 1e-8) {
                            on.push_back(crossings[k]);
                        }
                    }
                }
                result.cutPoints.push_back(on);
            } else {
                const Point2d mid(
                    (at(chord.first).x() + at(chord.second).x()) / 2, (at(chord.first).y() + at(chord.second).y()) / 2);
                // Each half is judged separately, so a chord may yield two, one or none. No entry
                // is made in cuts, cutEnds or cutPoints for it.
                for (const auto endIndex : { chord.first, chord.second }) {
                    const Point2d e = cutEndPoint(contour, rotated, samples, endIndex, mid);
                    // A half pulled in past the middle would run out at the far end.
                    const bool towardsItsEnd = nkgeo::dot(e - mid, at(endIndex) - mid) > 0;
                    if (towardsItsEnd && squared(e - mid) >= 0.36) {
                        result.halfCuts.push_back(Path { line(mid, e) });
                    }
                }
            }
        }
    }

    // Points and paths all have to be turned back to the hole's own frame. The entries of cutEnds
    // are sample indexes and need no turning.
    for (auto& points : result.cutPoints) {
        for (Point2d& p : points) {
            p = rotateBack(p, angle);
        }
    }
    for (auto& path : result.cuts) {
        path = nkgeo::d2::rotate(-angle, path);
    }
    for (auto& path : result.halfCuts) {
        path = nkgeo::d2::rotate(-angle, path);
    }
    result.contour = contour;
    // Counts full cuts only; halves from chords too short for a full cut are not included.
    result.cutCount = static_cast<std::uint32_t>(result.cuts.size());
    result.cellDiagonal = std::sqrt(cw * cw + ch * ch);
    return result;
}

} // namespace nkcam::manufacturer::trumpf::laser
