/*
 * Keeps positions and displacements apart by type: the difference of two points is a Vector, and a
 * Vector moves a point to another point. No operator adds two points. Distances and rotation are
 * worked out on vectors, with toVector and fromVector as the explicit ways across.
 */
#pragma once
// Fixed-size points: positions, distinct from the vectors between them.

#include <nkgeo/vector.h>

namespace nkgeo {

template <class T, std::size_t N> struct Point {
    // Zeroed by default, so a default-made point is the origin.
    std::array<T, N> entries {};

    constexpr Point() = default;
    template <class... U>
    requires(sizeof...(U) == N && (std::convertible_to<U, T> && ...)) constexpr Point(U... values)
        : entries { static_cast<T>(values)... }
    {
    }

    constexpr T& operator[](std::size_t i) { return entries[i]; }
    constexpr const T& operator[](std::size_t i) const { return entries[i]; }
    constexpr T x() const { return entries[0]; }
    constexpr T y() const { return entries[1]; }
    constexpr T z() const requires(N >= 3) { return entries[2]; }

    // The vector from the origin to this point.
    constexpr Vector<T, N> toVector() const
    {
        Vector<T, N> v;
        v.entries = entries;
        return v;
    }
    static constexpr Point fromVector(const Vector<T, N>& v)
    {
        Point p;
        p.entries = v.entries;
        return p;
    }

    // Exact comparison by component; points that differ only by rounding need coincide instead.
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

using Point2d = Point<double, 2>;
using Point3d = Point<double, 3>;

template <class T, std::size_t N> constexpr Vector<T, N> operator-(const Point<T, N>& a, const Point<T, N>& b)
{
    Vector<T, N> v;
    for (std::size_t i = 0; i < N; ++i) {
        v.entries[i] = a.entries[i] - b.entries[i];
    }
    return v;
}

// The point is taken by value, so the sum is formed in a copy and the caller's point stays as it
// was.
template <class T, std::size_t N> constexpr Point<T, N> operator+(Point<T, N> p, const Vector<T, N>& v)
{
    for (std::size_t i = 0; i < N; ++i) {
        p.entries[i] += v.entries[i];
    }
    return p;
}

template <class T, std::size_t N> constexpr Point<T, N> operator-(Point<T, N> p, const Vector<T, N>& v)
{
    for (std::size_t i = 0; i < N; ++i) {
        p.entries[i] -= v.entries[i];
    }
    return p;
}

template <class T, std::size_t N> constexpr Point<T, N>& operator+=(Point<T, N>& p, const Vector<T, N>& v)
{
    return p = p + v;
}

template <class T, std::size_t N> constexpr Point<T, N>& operator-=(Point<T, N>& p, const Vector<T, N>& v)
{
    return p = p - v;
}

template <class T, std::size_t N> constexpr T squaredDistance(const Point<T, N>& a, const Point<T, N>& b)
{
    return squaredNorm(a - b);
}

template <class T, std::size_t N> T distance(const Point<T, N>& a, const Point<T, N>& b)
{
    return norm(a - b);
}

// (p + q) * 0.5
template <class T, std::size_t N> constexpr Point<T, N> midPoint(const Point<T, N>& p, const Point<T, N>& q)
{
    Point<T, N> m;
    for (std::size_t i = 0; i < N; ++i) {
        // T has to be a floating-point type, since T(0.5) is 0 for an integer.
        m.entries[i] = (p.entries[i] + q.entries[i]) * T(0.5);
    }
    return m;
}

// Rotation about the origin by theta radians, counter-clockwise.
template <class T> Point<T, 2> rotated(const Point<T, 2>& p, T theta)
{
    // This turns about the origin only; for another centre c, use c + rotated(p - c, theta).
    return Point<T, 2>::fromVector(rotated(p.toVector(), theta));
}

// The fixed coincidence test of all 2D code: squared distance below 1e-8, strict.
inline constexpr double coincidenceSquaredDistance = 1e-8;

// The limit amounts to a distance of 1e-4. The relation is not transitive: for x = 0, 0.00008 and
// 0.00016, neighbours coincide (6.4e-9) but the ends do not (2.56e-8), so chains of coinciding
// points can drift apart.
template <class T, std::size_t N> constexpr bool coincide(const Point<T, N>& a, const Point<T, N>& b)
{
    return squaredDistance(a, b) < T(coincidenceSquaredDistance);
}

} // namespace nkgeo
