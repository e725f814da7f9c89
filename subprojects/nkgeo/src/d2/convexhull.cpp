/*
 * Computes the convex hull of a point set and the smallest rectangle around a polygon. convexHull
 * sorts the points, splits them by the line from the leftmost to the rightmost, and scans each
 * group with a stack that keeps left turns, which gives a counterclockwise hull starting at the
 * rightmost point. minimalAreaRectangle tries a rectangle along each distinct edge direction;
 * since a smallest one shares a side with the hull, its input should be a hull in order.
 */
#include <nkgeo/d2/convexhull.h>

#include <algorithm>
#include <cmath>

namespace nkgeo {

namespace {

double turn(const Point2d& second, const Point2d& top, const Point2d& next)
{
    // Positive when the path second, top, next turns left, zero when the three are in line.
    return (top.x() - second.x()) * (next.y() - second.y()) - (top.y() - second.y()) * (next.x() - second.x());
}

// Pushes `next`, first dropping the tops that would not make a left turn.
void push(std::vector<Point2d>& stack, const Point2d& next)
{
    while (stack.size() >= 2 && turn(stack[stack.size() - 2], stack.back(), next) <= 0.0) {
        stack.pop_back();
    }
    stack.push_back(next);
}

// The hull from the last point of the upper group (sorted by x, ending with
// the rightmost point) back towards the leftmost point `a`, which is not kept.
std::vector<Point2d> upperHullChain(const std::vector<Point2d>& upper, const Point2d& a)
{
    if (upper.size() <= 2) {
        return std::vector<Point2d>(upper.rbegin(), upper.rend());
    }
    std::vector<Point2d> stack { upper.back(), upper[upper.size() - 2] };
    for (std::size_t i = upper.size() - 2; i-- > 0;) {
        push(stack, upper[i]);
    }
    // Pushing a drops the tops that it makes redundant; it is then removed because the lower chain
    // starts with it.
    push(stack, a);
    stack.pop_back();
    return stack;
}

// The mirror for the lower group (starting with the leftmost point) towards
// the rightmost point `b`, which is not kept.
std::vector<Point2d> lowerHullChain(const std::vector<Point2d>& lower, const Point2d& b)
{
    if (lower.size() <= 2) {
        return lower;
    }
    std::vector<Point2d> stack { lower[0], lower[1] };
    for (std::size_t i = 2; i < lower.size(); ++i) {
        push(stack, lower[i]);
    }
    push(stack, b);
    stack.pop_back();
    return stack;
}

} // namespace

std::vector<Point2d> convexHull(std::vector<Point2d> points)
{
    std::sort(points.begin(), points.end(),
        [](const Point2d& a, const Point2d& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    // Equal points are adjacent after the sort. Were they kept, the size check below could take
    // copies of one point for a real hull.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() <= 2) {
        return points;
    }
    const Point2d a = points.front();
    const Point2d b = points.back();
    const auto side
        = [&](const Point2d& p) { return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x()); };
    std::vector<Point2d> upper;
    std::vector<Point2d> lower;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point2d& p = points[i];
        // The rightmost point goes to the upper group and the leftmost to the lower, so each
        // appears once in the hull. Other points on the line between them join neither group: (0,
        // 0), (1, 0), (2, 0) give just (2, 0) and (0, 0).
        if (i + 1 == points.size() || side(p) > 0.0) {
            upper.push_back(p);
        } else if (i == 0 || side(p) < 0.0) {
            lower.push_back(p);
        }
    }

    std::vector<Point2d> hull = upperHullChain(upper, a);
    const std::vector<Point2d> lowerChain = lowerHullChain(lower, b);
    hull.insert(hull.end(), lowerChain.begin(), lowerChain.end());
    return hull;
}

std::array<Point2d, 4> minimalAreaRectangle(const std::vector<Point2d>& points)
{
    if (points.empty()) {
        return {};
    }
    if (points.size() == 1) {
        return { points[0], points[0], points[0], points[0] };
    }
    if (points.size() == 2) {
        return { points[0], points[1], points[1], points[0] };
    }
    std::vector<Vector2d> directions;
    directions.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vector2d d = points[(i + 1) % points.size()] - points[i];
        if (d.x() == 0.0 && d.y() == 0.0) {
            continue;
        }
        // Quarter turns bring the edge into the first quadrant, because directions 90 degrees
        // apart describe the same rectangle: (0, -2) becomes (2, 0). Parallel and perpendicular
        // edges can then be merged as duplicates.
        while (!(d.x() >= 0.0 && d.y() >= 0.0)) {
            d = Vector2d(-d.y(), d.x());
        }
        directions.push_back(d / norm(d));
    }
    std::stable_sort(
        directions.begin(), directions.end(), [](const Vector2d& a, const Vector2d& b) { return a.x() < b.x(); });
    directions.erase(std::unique(directions.begin(), directions.end()), directions.end());

    // Stays the answer when all points coincide and no direction is left to try.
    std::array<Point2d, 4> best { points[0], points[0], points[0], points[0] };
    double bestArea = -1.0;
    for (const Vector2d& d : directions) {
        const Vector2d n(-d.y(), d.x());
        double minD = 0.0;
        double maxD = 0.0;
        double minN = 0.0;
        double maxN = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Extents are measured along d and n from the coordinate origin, so the first point
            // has to set all four limits; the initial zeros may lie outside the polygon.
            const Vector2d p = points[i].toVector();
            const double pd = dot(p, d);
            const double pn = dot(p, n);
            if (i == 0 || pd < minD) {
                minD = pd;
            }
            if (i == 0 || pd >= maxD) {
                maxD = pd;
            }
            if (i == 0 || pn < minN) {
                minN = pn;
            }
            if (i == 0 || pn >= maxN) {
                maxN = pn;
            }
        }
        const auto corner = [&](double u, double v) { return Point2d::fromVector(d * u + n * v); };
        const std::array<Point2d, 4> corners { corner(minD, minN), corner(maxD, minN), corner(maxD, maxN),
            corner(minD, maxN) };
        // This is the square of the area, which orders rectangles the same way without a root:
        // sides 2 and 3 give 4 * 9 = 36. On a tie the earlier direction stays.
        const double area = squaredDistance(corners[2], corners[1]) * squaredDistance(corners[1], corners[0]);
        if (bestArea < 0.0 || area < bestArea) {
            bestArea = area;
            best = corners;
        }
    }
    return best;
}

} // namespace nkgeo
