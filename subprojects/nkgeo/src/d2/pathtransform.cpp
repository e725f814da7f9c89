/*
 * Makes new paths out of old ones: moved, turned or scaled, with their joints closed up, thinned
 * to points, or replaced by zigzag teeth. The rigid transforms go segment by segment through
 * mapped, while scaling may drop segments or replace an arc by lines. rejoined and connected both
 * close gaps, the first by moving ends to the next start, the second by moving starts to the
 * previous end. The zigzag for a path hands one side flag from segment to segment, so that the
 * teeth keep alternating.
 */
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/segmentedit.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {

namespace {

Segment rebuiltFromTo(const Segment& s, const Point2d& from, const Point2d& to, const Point2d& center)
{
    if (s.isArc()) {
        return Segment(from, to, center, s.type);
    }
    return Segment(from, to);
}

template <class F> Path mapped(const Path& path, F f)
{
    Path r;
    r.reserve(path.size());
    for (const auto& s : path) {
        r.push_back(f(s));
    }
    return r;
}

Segment startingAt(const Point2d& c, const Segment& s)
{
    if (s.from == c) {
        return s;
    }
    if (!s.isArc()) {
        return Segment(c, s.to);
    }
    // With the ends together the chord has no direction and the division by its squared length
    // below would fail, so the centre stays.
    if (coincide(c, s.to)) {
        return Segment(c, s.to, s.center, s.type);
    }
    // A moved start is no longer as far from the centre as the end is, so the centre is projected
    // onto the chord's perpendicular bisector. For c (0,0), end (2,0) and centre (1.2,1) it
    // becomes (1,1), equally far from both.
    const Vector2d h = s.to - c;
    const Vector2d n(-h.y(), h.x());
    const Point2d mid = c + h * 0.5;
    const Point2d projected = mid + n * (dot(s.center - mid, n) / squaredNorm(h));
    return Segment(c, s.to, projected, s.type);
}

} // namespace

Path transform(const Path& path, const CoordinateSystem2d& cs)
{
    return mapped(path, [&](const Segment& s) { return transform(s, cs); });
}

Path translate(const Vector2d& v, const Path& path)
{
    return mapped(path, [&](const Segment& s) { return translate(v, s); });
}

Path rotate(double theta, const Path& path)
{
    return mapped(path, [&](const Segment& s) { return rotate(theta, s); });
}

// Segments whose ends fall together through the scaling are dropped, but not those whose ends
// coincided before, such as full circles. nullopt means that nothing was left; an empty path gives
// an empty path.
std::optional<Path> scaled(double sx, double sy, const Path& path)
{
    if (path.empty()) {
        return Path();
    }
    const auto scale = [&](const Point2d& p) { return Point2d(p.x() * sx, p.y() * sy); };
    Path r;
    r.reserve(path.size());
    for (const auto& s : path) {
        const Point2d f = scale(s.from);
        const Point2d t = scale(s.to);
        if (!coincide(s.from, s.to) && coincide(f, t)) {
            continue;
        }
        if (!s.isArc()) {
            // Unequal factors turn a circle into an ellipse, which no arc can represent, so lines
            // through the scaled samples take its place.
            r.push_back(Segment(f, t));
        } else if (std::abs(sx) != std::abs(sy)) {
            const auto points = s.discretize();
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                r.push_back(Segment(scale(points[i]), scale(points[i + 1])));
            }
        } else {
            Segment::Type type = s.type;
            // One negative factor mirrors the arc and reverses its turn; two make a half turn,
            // which keeps it.
            if (sx * sy < 0) {
                type = type == Segment::Type::arcCcw ? Segment::Type::arcCw : Segment::Type::arcCcw;
            }
            r.push_back(Segment(f, t, scale(s.center), type));
        }
    }
    if (r.empty()) {
        return std::nullopt;
    }
    return r;
}

std::optional<Segment> scaled(double f, const Segment& s)
{
    const Point2d from(s.from.x() * f, s.from.y() * f);
    const Point2d to(s.to.x() * f, s.to.y() * f);
    if (!coincide(s.from, s.to) && coincide(from, to)) {
        return std::nullopt;
    }
    return rebuiltFromTo(s, from, to, Point2d(s.center.x() * f, s.center.y() * f));
}

// Treats the path as closed and ends each segment exactly where the next one starts. Segments too
// short to keep are absorbed into the one that follows. A lone arc is completed to a circle, and a
// lone line gives nothing.
Path rejoined(const Path& path)
{
    const std::size_t n = path.size();
    if (n == 0) {
        return {};
    }
    if (n == 1) {
        const Segment& s = path.front();
        if (!s.isArc()) {
            return {};
        }
        if (s.from == s.to) {
            return path;
        }
        return Path { Segment(s.from, s.from, s.center, s.type) };
    }
    // Starts at the first short segment after a longer one, so that a run of short ones is not
    // torn apart by the loop's ends. With 4 and 0 the short ones of five, start is 4 and both fall
    // into one run. The result may thus begin at another segment than the path.
    std::size_t start = 0;
    {
        std::size_t p = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!coincide(path[i].from, path[i].to)) {
                p = i;
                break;
            }
        }
        if (p < n) {
            for (std::size_t i = p; i < n; ++i) {
                if (coincide(path[i].from, path[i].to)) {
                    start = i;
                    break;
                }
            }
        }
    }
    Path r;
    r.reserve(n);
    Point2d l;
    bool arcMet = false;
    Point2d arcCenter;
    Segment::Type arcType = Segment::Type::arcCcw;
    bool carry = false;
    std::size_t i = start;
    do {
        const Segment& s = path[i];
        if (s.isArc() && !arcMet) {
            arcMet = true;
            arcCenter = s.center;
            arcType = s.type;
        }
        if (!carry) {
            l = s.from;
        }
        i = (i + 1) % n;
        const Point2d& next = path[i].from;
        // l stays at the start of the run while carry is set, and the first arc met in the run
        // supplies centre and type for the segment that closes it.
        if (coincide(l, next)) {
            carry = true;
        } else {
            r.push_back(arcMet ? Segment(l, next, arcCenter, arcType) : Segment(l, next));
            carry = false;
            arcMet = false;
        }
    } while (i != start);
    return r;
}

// Ends stay in place and starts move, so changing the first segment's start last cannot open a
// joint already made. A single line cannot be closed and gives an empty path.
Path connected(const Path& path, bool closed)
{
    if (path.empty() || (closed && path.size() == 1 && path.front().isLine())) {
        return {};
    }
    Path r;
    r.reserve(path.size());
    r.push_back(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        r.push_back(startingAt(r.back().to, path[i]));
    }
    if (closed && r.front().from != r.back().to) {
        r.front() = startingAt(r.back().to, r.front());
    }
    return r;
}

std::vector<Point2d> polylinePoints(const Path& path, unsigned k)
{
    // A step of 0 would never get through the samples.
    if (k == 0) {
        k = 1;
    }
    std::vector<Point2d> points;
    for (const auto& s : path) {
        if (s.isLine()) {
            points.push_back(s.from);
        } else if (s.isArc()) {
            const auto d = s.discretize();
            const std::size_t n = d.size();
            Point2d last = d[0];
            points.push_back(last);
            // The arc's last sample is left out, since the next segment starts there; the path's
            // final end is therefore not among the points. With 9 samples and k = 2, those at 0,
            // 2, 4 and 6 are tried.
            for (std::size_t i = k; i + k < n; i += k) {
                if (nkgeo::squaredDistance(d[i], last) >= coincidenceSquaredDistance) {
                    points.push_back(d[i]);
                    last = d[i];
                }
            }
        } else {
            return points;
        }
    }
    points.shrink_to_fit();
    return points;
}

Path zigzag(const Segment& s, double pitch, double h, double r, bool& side)
{
    const double n = s.length / pitch;
    // Written as a negation so that a NaN count also returns the segment as it is. side is then
    // left alone.
    if ((s.isLine() && !(std::trunc(n) >= 1)) || (!s.isLine() && !(std::trunc(n) >= 3))) {
        return Path { s };
    }
    // Bounded like every sample count: absurd pitches must not exhaust memory.
    const std::size_t count = static_cast<std::size_t>(std::min(std::trunc(n), double(maxSampleCount)));
    // The pitch is stretched to fill the segment with whole teeth: length 10 and pitch 3 give
    // three teeth of 3.33. The radius can be at most half a tooth, and the height at least the
    // radius.
    const double d = s.length / static_cast<double>(count);
    r = std::min(r, d / 2);
    h = std::max(h, r);
    const auto points = s.samplePoints(count + 1);
    const Vector2d u = s.startDirection();
    const double delta = s.isArc() ? s.sweepAngle() / static_cast<double>(count) : 0.0;
    // The angle between flank and base: the atan leads from the base corner to the centre of the
    // tip's circle, at height h - r, and the asin adds what makes the flank touch that circle.
    // With d = 2, h = 1 and r = 0 it is 45 degrees.
    const double theta = std::asin(r / std::sqrt(d * d / 4 + (h - r) * (h - r))) + std::atan(2 * (h - r) / d);
    Path result;
    result.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const Point2d& a = points[i];
        const Point2d& b = points[i + 1];
        // The chord under tooth i points along the tangent at its middle: three teeth on a sweep
        // of 90 degrees have theirs at 15, 45 and 75 degrees from the start direction.
        const double m = (static_cast<double>(i) + 0.5) * delta;
        const Vector2d d1 = rotated(u, side ? m - theta : m + theta);
        const Vector2d d2 = rotated(u, side ? m + theta : m - theta);
        const Segment::Type tip = side ? Segment::Type::arcCcw : Segment::Type::arcCw;
        const Point2d apex = lineIntersectionPoint(Segment(a, a + d1), Segment(b, b + d2));
        if (r == 0) {
            result.push_back(Segment(a, apex));
            result.push_back(Segment(apex, b));
        } else {
            Point2d t1;
            Point2d t2;
            Point2d c;
            // The flanks become parallel when r is half a tooth, and then have no usable apex; the
            // tip is a half circle on top of them.
            if (std::abs(cross(d1, d2)) >= 1e-6) {
                const Point2d mid = midPoint(a, b);
                // The centre lies r divided by the sine of half the apex angle below the apex. For
                // a base of 2, an apex 1 high and r = 0.5, that is 0.71.
                const double dist
                    = std::sqrt(4 * r * r * nkgeo::squaredDistance(apex, a) / nkgeo::squaredDistance(a, b));
                c = apex + normalized(mid - apex) * dist;
                // The foot of the perpendicular from the centre to a flank is where the tip's arc
                // touches it.
                const auto project = [&](const Point2d& from) {
                    const Vector2d f = apex - from;
                    const double t = std::clamp(dot(c - from, f) / squaredNorm(f), 0.0, 1.0);
                    return from + f * t;
                };
                t1 = project(a);
                t2 = project(b);
            } else {
                t1 = a + d1 * (h - r);
                t2 = b - d2 * (h - r);
                c = midPoint(t1, t2);
            }
            if (nkgeo::squaredDistance(a, t1) >= coincidenceSquaredDistance) {
                result.push_back(Segment(a, t1));
            }
            result.push_back(Segment(t1, t2, c, tip));
            if (nkgeo::squaredDistance(t2, b) >= coincidenceSquaredDistance) {
                result.push_back(Segment(t2, b));
            }
        }
        // side is the caller's variable, so the next segment's first tooth points the other way
        // from this one's last.
        side = !side;
    }
    return result;
}

Path zigzag(const Path& path, double pitch, double height, double cornerRadius)
{
    bool side = true;
    Path result;
    for (const auto& s : path) {
        const Path teeth = zigzag(s, pitch, height, cornerRadius, side);
        result.insert(result.end(), teeth.begin(), teeth.end());
    }
    return result;
}

} // namespace nkgeo::d2
