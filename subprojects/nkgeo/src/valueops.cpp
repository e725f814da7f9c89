/*
 * Value operations on points, frames and matrices, followed by frames fitted to boxes, the
 * smallest enclosing circle and convex hull chains. The box frames for double and int share one
 * template and differ in the origin used for an empty box. The circle solver passes results
 * between its stack frames through a single variable, and both hull directions run the same chain
 * builder over forward or reverse iterators. Most inputs are taken as valid: unit vectors, an
 * invertible matrix and sorted points are up to the caller.
 */
#include <nkgeo/pointio.h>
#include <nkgeo/valueops.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <ostream>

namespace nkgeo {

std::uint64_t hash(const Point2d& p)
{
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
    // 0.0 and -0.0 compare equal but differ in their bits, so zeros are hashed as 0 whatever their
    // sign. Both (0, 0) and (-0.0, -0.0) give 0xe6546b64.
    std::uint64_t h = p.x() == 0.0 ? 0 : std::bit_cast<std::uint64_t>(p.x());
    if (p.y() != 0.0) {
        std::uint64_t k = std::bit_cast<std::uint64_t>(p.y()) * m;
        // Mixing y before combining it with x keeps (a, b) and (b, a) from cancelling into the
        // same value, as a plain exclusive-or would.
        k ^= k >> 47;
        k *= m;
        h ^= k;
    }
    return h * m + 0xe6546b64ULL;
}

Point3d operator*(const CoordinateSystem3d& frame, const Point3d& p)
{
    return apply(frame, p);
}

CoordinateSystem2d operator*(const CoordinateSystem2d& a, const CoordinateSystem2d& b)
{
    return compose(a, b);
}

// Builds the rotation from an axis k, a sine s and a cosine c. Both vectors must have unit length,
// because the lengths of their cross and dot products are used directly as s and c.
Matrix<double, 3, 3> rotationBetween(const Vector3d& u, const Vector3d& v)
{
    const Vector3d w { u.y() * v.z() - u.z() * v.y(), u.z() * v.x() - u.x() * v.z(), u.x() * v.y() - u.y() * v.x() };
    const double w2 = w.x() * w.x() + w.y() * w.y() + w.z() * w.z();
    Vector3d k;
    double s = 0.0;
    if (w2 >= 1e-16) {
        s = std::sqrt(w2);
        k = w / s;
    } else {
        // Parallel or opposite vectors have no usable cross product. The axis is instead u crossed
        // with the coordinate axis of its smallest component, which cannot vanish for a unit u.
        const double ax = std::abs(u.x()), ay = std::abs(u.y()), az = std::abs(u.z());
        if (ax < ay && ax < az) {
            k = Vector3d { 0.0, u.z(), -u.y() };
        } else if (ay <= ax && ay < az) {
            k = Vector3d { -u.z(), 0.0, u.x() };
        } else {
            k = Vector3d { u.y(), -u.x(), 0.0 };
        }
        k = k / std::sqrt(k.x() * k.x() + k.y() * k.y() + k.z() * k.z());
    }
    // With s left at 0, c = 1 gives the identity and c = -1 a half turn about k. For u = (1,0,0)
    // and v = (-1,0,0), k is (0,-1,0) and the result is the diagonal matrix (-1, 1, -1).
    const double c = u.x() * v.x() + u.y() * v.y() + u.z() * v.z();
    Matrix<double, 3, 3> r;
    const double cross[3][3] = { { 0.0, -k.z(), k.y() }, { k.z(), 0.0, -k.x() }, { -k.y(), k.x(), 0.0 } };
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            r(i, j) = (1.0 - c) * k[i] * k[j] + (i == j ? c : 0.0) + s * cross[i][j];
        }
    }
    return r;
}

// Divides the matrix of transposed cofactors by the determinant. The determinant is not tested, so
// the matrix must be invertible. The same index formulas serve row and column storage, since
// transposing and inverting can be swapped.
Matrix<double, 4, 4> inverse(const Matrix<double, 4, 4>& matrix)
{
    const auto& m = matrix.entries;
    std::array<double, 16> inv {};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14]
        + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14]
        - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13]
        + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13]
        - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14]
        - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14]
        + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13]
        - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13]
        + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7]
        - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14]
        - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13]
        + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13]
        - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7]
        + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7]
        - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7]
        + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6]
        - m[8] * m[2] * m[5];
    // Reuses the four cofactors that belong to m[0] to m[3], so these must be in place before this
    // line.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Matrix<double, 4, 4> result;
    for (std::size_t i = 0; i < 16; ++i) {
        result.entries[i] = inv[i] / det;
    }
    return result;
}

std::ostream& operator<<(std::ostream& os, const CoordinateSystem2d& frame)
{
    const auto& m = frame.rotationMatrix;
    // The columns of the matrix, which are the axis directions, are printed as points after the
    // origin.
    return os << Point2d(frame.origin.x(), frame.origin.y()) << '(' << Point2d(m(0, 0), m(1, 0)) << ", "
              << Point2d(m(0, 1), m(1, 1)) << ')';
}

namespace d3 {
namespace {

// Makes the box's longest side the first axis and its second longest the second, then shifts the
// result so that the box starts at zero. A box from (1,2,3) to (2,6,5) has extents 1, 4, 2, so its
// axes become y, z, x and the origin is (-2,-3,-1).
template <class T> CoordinateSystem<T, 3> orderedFrame(const Box<T, 3>& box, T emptyOrigin)
{
    // Extents in double: an empty integer box spans more than int can hold.
    std::array<double, 3> e;
    for (std::size_t i = 0; i < 3; ++i) {
        e[i] = static_cast<double>(box.upper[i]) - static_cast<double>(box.lower[i]);
    }
    std::array<std::size_t, 3> order { 0, 1, 2 };
    // A stable sort keeps equal extents in x, y, z order, so a cube gets the identity rotation.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return e[a] > e[b]; });
    std::array<std::array<T, 3>, 3> axes {};
    axes[0][order[0]] = 1;
    axes[1][order[1]] = 1;
    // a2 = a0 x a1
    const auto& a0 = axes[0];
    const auto& a1 = axes[1];
    // The cross product keeps the frame right-handed and may point backwards: with the order y, x,
    // z it is (0,0,-1).
    axes[2] = { a0[1] * a1[2] - a0[2] * a1[1], a0[2] * a1[0] - a0[0] * a1[2], a0[0] * a1[1] - a0[1] * a1[0] };
    CoordinateSystem<T, 3> frame;
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t col = 0; col < 3; ++col) {
            // The axes go in as rows, so multiplying by a point reads off its coordinate along
            // each axis.
            frame.rotationMatrix(row, col) = axes[row][col];
        }
    }
    // Even one reversed side makes the box empty. The rotation stays set, and the early return
    // avoids fitting an origin to meaningless corners.
    if (box.upper[0] < box.lower[0] || box.upper[1] < box.lower[1] || box.upper[2] < box.lower[2]) {
        frame.origin = Vector<T, 3> { emptyOrigin, emptyOrigin, emptyOrigin };
        return frame;
    }
    std::array<T, 3> lowest { std::numeric_limits<T>::max(), std::numeric_limits<T>::max(),
        std::numeric_limits<T>::max() };
    // All eight corners are tried because a backward third axis turns the box's upper side into
    // its lowest. For a box from 0 to (2,4,1) the third coordinate runs from -1 to 0, so the
    // origin gets +1 there.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector<T, 3> c { (corner & 1) ? box.upper[0] : box.lower[0], (corner & 2) ? box.upper[1] : box.lower[1],
            (corner & 4) ? box.upper[2] : box.lower[2] };
        const Vector<T, 3> r = frame.rotationMatrix * c;
        for (std::size_t i = 0; i < 3; ++i) {
            lowest[i] = std::min(lowest[i], r[i]);
        }
    }
    frame.origin = Vector<T, 3> { -lowest[0], -lowest[1], -lowest[2] };
    return frame;
}

} // namespace

CoordinateSystem3d extentOrderedFrame(const Box3d& box)
{
    // The negated largest double, which is what the origin would be if no corner had lowered the
    // starting value.
    return orderedFrame<double>(box, -1.7976931348623157e308);
}

CoordinateSystem<int, 3> extentOrderedFrame(const Box<int, 3>& box)
{
    // The negated largest int, one above the smallest, so negating it again does not overflow.
    return orderedFrame<int>(box, -2147483647);
}

} // namespace d3

namespace d2 {
namespace {

Point3d circumcircle(const Point2d& r0, const Point2d& r1, const Point2d& r2)
{
    const double ax = r1.x() - r0.x(), ay = r1.y() - r0.y(), bx = r2.x() - r0.x(), by = r2.y() - r0.y();
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const double m = 0.5 / (ax * by - ay * bx);
    const double ox = (by * a2 - ay * b2) * m, oy = (ax * b2 - bx * a2) * m;
    return Point3d(r0.x() + ox, r0.y() + oy, std::sqrt(ox * ox + oy * oy));
}

Point3d trivial(const std::vector<Point2d>& r)
{
    switch (r.size()) {
    case 0:
        // A negative radius marks the circle of no points, which holds() rejects for any query.
        return Point3d(0.0, 0.0, -1.0);
    case 1:
        return Point3d(r[0].x(), r[0].y(), 0.0);
    case 2:
        return Point3d(0.5 * (r[0].x() + r[1].x()), 0.5 * (r[0].y() + r[1].y()),
            0.5 * std::hypot(r[1].x() - r[0].x(), r[1].y() - r[0].y()));
    default:
        return circumcircle(r[0], r[1], r[2]);
    }
}

bool holds(const Point3d& circle, const Point2d& q)
{
    if (circle.z() < 0.0) {
        return false;
    }
    const double dx = q.x() - circle.x(), dy = q.y() - circle.y();
    const double d2 = dx * dx + dy * dy, r2 = circle.z() * circle.z();
    // The slack on the squared distance keeps points on the rim inside despite rounding. Even a
    // circle of radius 0 holds points closer than 0.01.
    return std::abs(d2 - r2) < 1e-4 || d2 <= r2;
}

// The recursion of the classic algorithm, unrolled onto a heap stack: one frame
// per point left, so that large point sets cannot overflow a thread's stack.
Point3d solve(std::span<const Point2d> points, std::vector<Point2d> boundary)
{
    // One suspended call: the first n points are to be enclosed by a circle through the boundary
    // points. The stage tells which of its two inner calls has finished.
    struct Frame {
        std::size_t n;
        std::vector<Point2d> boundary;
        int stage = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({ points.size(), std::move(boundary) });
    Point3d result;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.stage == 0) {
            if (f.boundary.size() == 3 || f.n == 0) {
                result = trivial(f.boundary);
                stack.pop_back();
                continue;
            }
            // The stage is set before the push, which may move the frames and leave f dangling.
            f.stage = 1;
            Frame next { f.n - 1, f.boundary };
            stack.push_back(std::move(next));
            continue;
        }
        if (f.stage == 1) {
            // Here result is the circle of the first n - 1 points. If it misses q, then q must lie
            // on the rim, and the same points are solved again with q in the boundary. For (0,0)
            // and (2,0) this ends with the circle (1,0) of radius 1.
            const Point2d& q = points[f.n - 1];
            if (holds(result, q)) {
                stack.pop_back();
                continue;
            }
            f.stage = 2;
            std::vector<Point2d> extended = f.boundary;
            extended.push_back(q);
            Frame next { f.n - 1, std::move(extended) };
            stack.push_back(std::move(next));
            continue;
        }
        // In stage 2 the second inner call has already left the answer in result.
        stack.pop_back();
    }
    return result;
}

// Positive when q lies left of the line from s to l, zero when the three are collinear.
double turn(const Point2d& s, const Point2d& l, const Point2d& q)
{
    return (l.x() - s.x()) * (q.y() - s.y()) - (l.y() - s.y()) * (q.x() - s.x());
}

template <class It> std::vector<Point2d> chain(It first, It last, const Point2d& pivot)
{
    std::vector<Point2d> out;
    const auto n = std::distance(first, last);
    // Fewer than three points are returned unchanged, without the pivot.
    if (n < 3) {
        out.assign(first, last);
        return out;
    }
    out.push_back(*first);
    out.push_back(*std::next(first));
    const auto add = [&](const Point2d& q) {
        // Drops points until the chain turns left, so collinear points go too, while the first
        // point always stays. From (0,0), (1,0), (2,0) and the pivot (2,2) the chain becomes
        // (0,0), (2,0), (2,2).
        while (out.size() >= 2 && turn(out[out.size() - 2], out.back(), q) <= 0.0) {
            out.pop_back();
        }
        out.push_back(q);
    };
    for (auto it = std::next(first, 2); it != last; ++it) {
        add(*it);
    }
    add(pivot);
    return out;
}

} // namespace

// The points are taken from the last to the first without shuffling, so the caller's order affects
// the running time. Points passed in boundary are forced onto the rim.
Point3d smallestEnclosingCircle(std::span<const Point2d> points, std::vector<Point2d> boundary)
{
    return solve(points, std::move(boundary));
}

std::vector<Point2d> hullChainForward(std::span<const Point2d> sortedPoints, const Point2d& pivot)
{
    return chain(sortedPoints.begin(), sortedPoints.end(), pivot);
}

// Walking the sorted points in reverse with the same left-turn rule yields the opposite side of
// the hull.
std::vector<Point2d> hullChainBackward(std::span<const Point2d> sortedPoints, const Point2d& pivot)
{
    return chain(sortedPoints.rbegin(), sortedPoints.rend(), pivot);
}

} // namespace d2
} // namespace nkgeo
