/*
 * Turns the draws of one caller-owned std::mt19937 into integer rings around the origin, so in one
 * build the same seed and the same sequence of calls give the same rings. randomRing picks the
 * generator for a class; most generators compute real points, round them to the grid and finish
 * with withoutRepeats and counterClockwise. twoOptRing works on grid points directly and throws a
 * ring away until isSimple accepts it. polygonWithHoles builds on these: it draws an outer ring,
 * moves candidate holes into place and keeps those that pass ringsMeet and strictlyInside. The
 * exact predicates rest on the sign of cross, not on floating point.
 */
#pragma once
// Seeded random integer rings of the kinds the nesting meets: convex, star
// shaped, gear-like, spiky, untangled random tours (2-opt) and polygons with
// holes. Every ring is simple and counter-clockwise; holes are clockwise and
// lie strictly inside their outer ring. Shared by the CGAL comparisons and the
// paired benchmark.

#include <nkgeo/nest/enclosingshapes.h>
#include <nkgeo/nest/inttypes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace nkgeo::d2::samples {

// The order matters: polygonWithHoles casts the numbers 0 to 4 to this type, which reaches convex
// to twoOpt and leaves out the last two.
enum class RingClass { convex, star, gear, spiky, twoOpt, withHoles, rectilinear };

inline const char* name(RingClass c)
{
    switch (c) {
    case RingClass::convex:
        return "convex";
    case RingClass::star:
        return "star";
    case RingClass::gear:
        return "gear";
    case RingClass::spiky:
        return "spiky";
    case RingClass::twoOpt:
        return "2-opt";
    case RingClass::withHoles:
        return "with holes";
    case RingClass::rectilinear:
        return "rectilinear";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// Kept by hand: a new class has to be added here as well as in name and randomRing.
inline constexpr RingClass allRingClasses[] = { RingClass::convex, RingClass::star, RingClass::gear, RingClass::spiky,
    RingClass::twoOpt, RingClass::withHoles, RingClass::rectilinear };

// A ring with orientation 0 is returned as it came.
inline IntRing counterClockwise(IntRing ring)
{
    if (orientation(ring) < 0) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

// std::unique drops only repeats next to each other, and the loop then handles the seam between
// last and first: A A B A becomes A B A, then A B. A point that returns later in the ring stays.
// If all points are equal, one is left.
inline IntRing withoutRepeats(IntRing ring)
{
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    while (ring.size() > 1 && ring.front() == ring.back()) {
        ring.pop_back();
    }
    return ring;
}

// Without points where the ring runs straight on (equal neighbouring towers).
inline IntRing removeStraight(IntRing ring)
{
    // Each erase gives two points new neighbours, so the scan starts again from the beginning
    // until a pass drops nothing. For (4, 5), (2, 5), (0, 5) the middle point goes. Three points
    // are left as they are, even on one line.
    for (bool dropped = true; dropped && ring.size() > 3;) {
        dropped = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::size_t n = ring.size();
            if (cross(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]) == 0) {
                ring.erase(ring.begin() + std::ptrdiff_t(i));
                dropped = true;
                break;
            }
        }
    }
    return ring;
}

// Reduces a cross product to -1, 0 or 1, so that the products of two signs in segmentsMeet cannot
// overflow.
inline int sign(std::int64_t v)
{
    return (v > 0) - (v < 0);
}

// Whether the closed segments pq and rs share a point.
inline bool segmentsMeet(const IntPoint& p, const IntPoint& q, const IntPoint& r, const IntPoint& s)
{
    // Strictly opposite signs on both sides mean a proper crossing. Every other contact puts an
    // end of one segment on the other, which the four tests at the end find. For (0, 0)-(4, 0) and
    // (2, 0)-(6, 0) all four signs are 0, and (2, 0) lies on the first segment, so they meet.
    const int d1 = sign(cross(p, q, r)), d2 = sign(cross(p, q, s));
    const int d3 = sign(cross(r, s, p)), d4 = sign(cross(r, s, q));
    if (d1 * d2 < 0 && d3 * d4 < 0) {
        return true;
    }
    // The range check is needed as well as the zero cross product, which alone would accept any
    // point on the endless line through a and b.
    const auto onSegment = [](const IntPoint& a, const IntPoint& b, const IntPoint& c) {
        return cross(a, b, c) == 0 && std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x)
            && std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
    };
    return onSegment(p, q, r) || onSegment(p, q, s) || onSegment(r, s, p) || onSegment(r, s, q);
}

// No two edges meet except neighbours at their shared end, no point twice, some area.
inline bool isSimple(const IntRing& ring)
{
    const std::size_t n = ring.size();
    if (n < 3 || area(ring) == 0) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (ring[i] == ring[j]) {
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // The last edge and edge 0 are neighbours too, sharing point 0.
            const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
            const IntPoint &p = ring[i], &q = ring[(i + 1) % n], &r = ring[j], &s = ring[(j + 1) % n];
            if (neighbours) {
                // Neighbours share one end; they must not fold back onto each other.
                const IntPoint& shared = (j == i + 1) ? q : p;
                const IntPoint& a = (j == i + 1) ? p : q;
                const IntPoint& b = (j == i + 1) ? s : r;
                // A zero cross product puts the three points on one line; a positive dot product
                // then says both edges leave the shared point in the same direction. With shared
                // (4, 0), a (0, 0) and b (2, 0) the dot product is (-4) * (-2) = 8, a fold. With b
                // (6, 0) it is -8: the ring runs straight on, which is allowed.
                if (cross(a, shared, b) == 0
                    && (std::int64_t { a.x } - shared.x) * (std::int64_t { b.x } - shared.x)
                            + (std::int64_t { a.y } - shared.y) * (std::int64_t { b.y } - shared.y)
                        > 0) {
                    return false;
                }
                // Neighbours always share a point, so segmentsMeet would report every such pair.
                continue;
            }
            if (segmentsMeet(p, q, r, s)) {
                return false;
            }
        }
    }
    return true;
}

// The hull of random points in a square, or (every other draw) on an ellipse, so that large rings keep most points.
inline IntRing convexRing(std::mt19937& random, int n, int radius)
{
    // Here n is the number of points drawn, at least 3, and thus an upper limit for the hull. The
    // radius must leave room for three points that are not on one line, or the redraw at the end
    // never finishes.
    std::uniform_int_distribution<int> c(-radius, radius);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    std::uniform_real_distribution<double> squeeze(0.3, 1.0);
    const bool ellipse = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    const double ry = squeeze(random) * radius;
    std::vector<IntPoint> points;
    for (int i = 0; i < std::max(n, 3); ++i) {
        if (ellipse) {
            const double a = angle(random);
            points.push_back({ int(std::lround(radius * std::cos(a))), int(std::lround(ry * std::sin(a))) });
        } else {
            points.push_back({ c(random), c(random) });
        }
    }
    IntRing hull = counterClockwise(convexHullRing(IntRing(points)));
    // Points that drew the same spot leave a line: draw again.
    return hull.size() >= 3 ? hull : convexRing(random, n, radius);
}

// Random radii at jittered, increasing angles.
inline IntRing starRing(std::mt19937& random, int n, int radius, double innerShare = 0.25)
{
    std::uniform_real_distribution<double> r(innerShare * radius, radius);
    // Angles are jittered by at most 0.3 of a step, so neighbours stay at least 0.4 of a step
    // apart and keep their order around the origin. Rounding can still put two of them on the same
    // grid point, hence withoutRepeats.
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + jitter(random)) / n;
        const double l = r(random);
        ring.push_back({ int(std::lround(l * std::cos(a))), int(std::lround(l * std::sin(a))) });
    }
    return counterClockwise(withoutRepeats(ring));
}

// Square teeth on a circle: two points at the root, two at the tip of each tooth.
inline IntRing gearRing(std::mt19937& random, int teeth, int radius)
{
    std::uniform_real_distribution<double> depth(0.6, 0.85);
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    const double inner = depth(random) * radius, p = phase(random);
    IntRing ring;
    for (int t = 0; t < teeth; ++t) {
        // A tooth takes four equal steps. With 4 teeth and phase 0 the first has its root at 0
        // degrees, its tip at 22.5 and 45, and its root again at 67.5; the next tooth starts at
        // 90.
        const double a0 = p + 2 * M_PI * t / teeth, step = 2 * M_PI / teeth / 4;
        const double angles[] = { a0, a0 + step, a0 + 2 * step, a0 + 3 * step };
        const double radii[] = { inner, double(radius), double(radius), inner };
        for (int k = 0; k < 4; ++k) {
            ring.push_back(
                { int(std::lround(radii[k] * std::cos(angles[k]))), int(std::lround(radii[k] * std::sin(angles[k]))) });
        }
    }
    return counterClockwise(withoutRepeats(ring));
}

// Alternating long spikes and a small core.
inline IntRing spikyRing(std::mt19937& random, int n, int radius)
{
    std::uniform_real_distribution<double> tip(0.6 * radius, radius);
    std::uniform_real_distribution<double> core(0.05 * radius, 0.2 * radius);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    IntRing ring;
    // Always even and at least 6, so that tips and core points also alternate across the seam: n =
    // 9 gives 8 points, n = 4 gives 6.
    const int points = 2 * std::max(n / 2, 3);
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * (i + jitter(random)) / points;
        const double l = i % 2 == 0 ? tip(random) : core(random);
        ring.push_back({ int(std::lround(l * std::cos(a))), int(std::lround(l * std::sin(a))) });
    }
    return counterClockwise(withoutRepeats(ring));
}

// A random tour of random points, its crossings removed by 2-opt moves.
inline IntRing twoOptRing(std::mt19937& random, int n, int radius)
{
    std::uniform_int_distribution<int> c(-radius, radius);
    n = std::max(n, 3);
    while (true) {
        IntRing ring;
        // Draws until n different points are found, so the square must hold that many: radius 1
        // offers only 9.
        while (int(ring.size()) < n) {
            const IntPoint p { c(random), c(random) };
            if (std::find(ring.begin(), ring.end(), p) == ring.end()) {
                ring.push_back(p);
            }
        }
        bool changed = true;
        int moves = 0;
        // The limit on moves is needed because segmentsMeet also reports mere touching, where a
        // move need not shorten the tour and the loop might go on without end.
        while (changed && moves < 100 * n * n) {
            changed = false;
            for (int i = 0; i < n && !changed; ++i) {
                for (int j = i + 2; j < n && !changed; ++j) {
                    // Edge 0 and the last edge share point 0 and would always meet.
                    if (i == 0 && j == n - 1) {
                        continue;
                    }
                    const IntPoint &p = ring[i], &q = ring[i + 1], &r = ring[j], &s = ring[(j + 1) % n];
                    if (segmentsMeet(p, q, r, s)) {
                        // Reversing the points i + 1 to j replaces the edges pq and rs by pr and
                        // qs. With i = 0 and j = 2 the tour A B C D becomes A C B D. The scan then
                        // starts again, since other edges may now cross.
                        std::reverse(ring.begin() + i + 1, ring.begin() + j + 1);
                        changed = true;
                        ++moves;
                    }
                }
            }
        }
        // The loop above does not look at neighbouring edges, so folds are found only here, as are
        // meetings left when the limit was reached. Such a ring is dropped and new points are
        // drawn.
        if (isSimple(ring)) {
            return counterClockwise(ring);
        }
    }
}

// A skyline over a base line: axis-parallel, many parallel and collinear edges, pockets between the towers.
inline IntRing rectilinearRing(std::mt19937& random, int n, int radius)
{
    const int towers = std::max(2, n / 2);
    std::uniform_int_distribution<int> height(radius / 8 + 1, radius);
    // Whole units, at least 1. With n = 10 and radius 50 there are 5 towers of width 20 between
    // -50 and 50. With many towers on a small radius the width stays 1 and the skyline reaches
    // beyond the radius on the right.
    const int width = std::max(1, 2 * radius / towers);
    IntRing ring { { -radius, -radius }, { -radius + towers * width, -radius } };
    // The base runs left to right, so the tops go right to left to close the ring
    // counter-clockwise. Heights are at least 1 above the base, which keeps the tops off it. Two
    // neighbours of equal height produce the same point twice, and then a straight run.
    for (int t = towers - 1; t >= 0; --t) {
        const int h = -radius + height(random);
        ring.push_back({ -radius + (t + 1) * width, h });
        ring.push_back({ -radius + t * width, h });
    }
    return counterClockwise(removeStraight(withoutRepeats(ring)));
}

// How n is read depends on the class: a gear gets n / 4 teeth of four points each. For withHoles
// only an outer ring is returned; the holes come from polygonWithHoles.
inline IntRing randomRing(std::mt19937& random, RingClass c, int n, int radius)
{
    switch (c) {
    case RingClass::convex:
        return convexRing(random, n, radius);
    case RingClass::star:
        return starRing(random, n, radius);
    case RingClass::gear:
        return gearRing(random, std::max(3, n / 4), radius);
    case RingClass::spiky:
        return spikyRing(random, n, radius);
    case RingClass::twoOpt:
    case RingClass::withHoles:
        return twoOptRing(random, n, radius);
    case RingClass::rectilinear:
        return rectilinearRing(random, n, radius);
    }
    return {};
}

inline IntRing moved(IntRing ring, int dx, int dy)
{
    for (IntPoint& p : ring) {
        p = { p.x + dx, p.y + dy };
    }
    return ring;
}

// Mirrors through the origin, which is a half turn, so the direction of the ring is kept.
inline IntRing reflected(IntRing ring)
{
    for (IntPoint& p : ring) {
        p = { -p.x, -p.y };
    }
    return ring;
}

// Tests the boundaries only: a ring lying wholly within the other does not meet it, which is why
// polygonWithHoles also asks strictlyInside.
inline bool ringsMeet(const IntRing& a, const IntRing& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (segmentsMeet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) {
                return true;
            }
        }
    }
    return false;
}

// Counts the edges crossed by a ray from p towards larger x; an odd count means inside. The answer
// is for points off the boundary, so polygonWithHoles rules out contact with ringsMeet first. An
// empty ring gives false.
inline bool strictlyInside(const IntPoint& p, const IntRing& ring)
{
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const IntPoint& a = ring[j];
        const IntPoint& b = ring[i];
        // Counting an end level with p on one side only makes a corner on the ray count once, and
        // skips horizontal edges.
        if ((a.y > p.y) != (b.y > p.y)) {
            const std::int64_t lhs = (std::int64_t { p.x } - a.x) * (std::int64_t { b.y } - a.y);
            const std::int64_t rhs = (std::int64_t { b.x } - a.x) * (std::int64_t { p.y } - a.y);
            // Compares p with the edge without a division, so the comparison turns round when the
            // edge runs down. For the edge (4, 0)-(4, 4) and p (1, 2), lhs is -12 and rhs 0: the
            // edge lies to the right and counts.
            if ((b.y > a.y) ? lhs < rhs : lhs > rhs) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// An outer ring of any class with up to `holes` holes of any class, each strictly inside it and apart from the others.
inline BoostPolygon<int> polygonWithHoles(std::mt19937& random, int n, int radius, int holes)
{
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> points(3, std::max(3, n));
    BoostPolygon<int> p;
    // Outer rings with room for holes: convex, star or gear.
    const RingClass outerClasses[] = { RingClass::convex, RingClass::star, RingClass::gear };
    // The remainder maps 0 to 4 onto 0, 1, 2, 0, 1, so a gear comes up half as often as the other
    // two.
    p.outer = randomRing(random, outerClasses[kind(random) % 3], std::max(n, 8), radius);
    std::uniform_real_distribution<double> size(0.15, 0.45);
    std::uniform_int_distribution<int> offset(-radius / 2, radius / 2);
    // After 40 tries the polygon is returned with the holes found so far, possibly none.
    for (int h = 0, tries = 0; h < holes && tries < 40; ++tries) {
        const int r = std::max(4, int(size(random) * radius));
        IntRing hole
            = moved(randomRing(random, RingClass(kind(random)), points(random), r), offset(random), offset(random));
        // Once the boundaries are known not to touch, one point decides for the whole ring.
        bool fits = !ringsMeet(hole, p.outer) && strictlyInside(hole[0], p.outer);
        for (const IntRing& other : p.holes) {
            // Asked both ways, since either hole could contain the other without their edges
            // meeting.
            fits
                = fits && !ringsMeet(hole, other) && !strictlyInside(hole[0], other) && !strictlyInside(other[0], hole);
        }
        if (!fits) {
            continue;
        }
        // Turned only now: randomRing delivers counter-clockwise rings, and holes are stored
        // clockwise.
        std::reverse(hole.begin(), hole.end());
        p.holes.push_back(std::move(hole));
        ++h;
    }
    return p;
}

} // namespace nkgeo::d2::samples
