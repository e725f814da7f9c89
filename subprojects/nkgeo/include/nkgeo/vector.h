/*
 * Keeps N numbers in one array and builds the arithmetic from small function templates, most of
 * them usable in constant expressions. The longer operations rest on the shorter ones: compound
 * assignment on the binary operators, and normalized on norm, squaredNorm and dot in turn.
 * Operators that change entries work on a by-value copy of their left operand, so the caller's
 * vector stays as it was. A scalar factor or divisor must have exactly the entry type, since T is
 * deduced from both operands: a Vector3d times 2 does not compile, times 2.0 does.
 */
#pragma once
// Fixed-size vectors over a number type: displacements, directions and colours.

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>

namespace nkgeo {

template <class T, std::size_t N> struct Vector {
    // The empty braces zero every entry, so a default-constructed vector is the zero vector.
    std::array<T, N> entries {};

    constexpr Vector() = default;
    // Takes exactly N values. The cast permits narrowing, so a Vector<int, 2> made from 1.9 and
    // 2.0 holds (1, 2).
    template <class... U>
    requires(sizeof...(U) == N && (std::convertible_to<U, T> && ...)) constexpr Vector(U... values)
        : entries { static_cast<T>(values)... }
    {
    }

    constexpr T& operator[](std::size_t i) { return entries[i]; }
    constexpr const T& operator[](std::size_t i) const { return entries[i]; }
    constexpr T x() const { return entries[0]; }
    constexpr T y() const { return entries[1]; }
    constexpr T z() const requires(N >= 3) { return entries[2]; }

    // Compares entry by entry without a tolerance; a NaN entry makes a vector unequal to itself.
    friend constexpr bool operator==(const Vector&, const Vector&) = default;
};

using Vector2d = Vector<double, 2>;
using Vector3d = Vector<double, 3>;
using Vector4d = Vector<double, 4>;

template <class T, std::size_t N> constexpr Vector<T, N> operator+(Vector<T, N> a, const Vector<T, N>& b)
{
    for (std::size_t i = 0; i < N; ++i) {
        a.entries[i] += b.entries[i];
    }
    return a;
}

template <class T, std::size_t N> constexpr Vector<T, N> operator-(Vector<T, N> a, const Vector<T, N>& b)
{
    for (std::size_t i = 0; i < N; ++i) {
        a.entries[i] -= b.entries[i];
    }
    return a;
}

template <class T, std::size_t N> constexpr Vector<T, N> operator-(Vector<T, N> a)
{
    for (auto& e : a.entries) {
        e = -e;
    }
    return a;
}

template <class T, std::size_t N> constexpr Vector<T, N> operator*(Vector<T, N> a, T s)
{
    for (auto& e : a.entries) {
        e *= s;
    }
    return a;
}

template <class T, std::size_t N> constexpr Vector<T, N> operator*(T s, const Vector<T, N>& a)
{
    return a * s;
}

// With an integer T each quotient is cut toward zero: (7, -7) / 2 gives (3, -3).
template <class T, std::size_t N> constexpr Vector<T, N> operator/(Vector<T, N> a, T s)
{
    for (auto& e : a.entries) {
        e /= s;
    }
    return a;
}

template <class T, std::size_t N> constexpr Vector<T, N>& operator+=(Vector<T, N>& a, const Vector<T, N>& b)
{
    // The sum is complete before a is assigned, so a += a doubles the vector.
    return a = a + b;
}

template <class T, std::size_t N> constexpr Vector<T, N>& operator-=(Vector<T, N>& a, const Vector<T, N>& b)
{
    return a = a - b;
}

template <class T, std::size_t N> constexpr T dot(const Vector<T, N>& a, const Vector<T, N>& b)
{
    T sum {};
    for (std::size_t i = 0; i < N; ++i) {
        sum += a.entries[i] * b.entries[i];
    }
    return sum;
}

// The z component of the spatial cross product: positive when b lies
// counter-clockwise of a within half a turn.
template <class T> constexpr T cross(const Vector<T, 2>& a, const Vector<T, 2>& b)
{
    // (1, 0) and (0, 1) give 1, swapped they give -1; parallel vectors give 0.
    return a.entries[0] * b.entries[1] - a.entries[1] * b.entries[0];
}

template <class T> constexpr Vector<T, 3> cross(const Vector<T, 3>& a, const Vector<T, 3>& b)
{
    // Right-handed: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and swapping the operands flips the
    // sign.
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

// Avoids the square root where lengths are only compared: (3, 4) gives 25, where norm gives 5.
template <class T, std::size_t N> constexpr T squaredNorm(const Vector<T, N>& v)
{
    return dot(v, v);
}

template <class T, std::size_t N> T norm(const Vector<T, N>& v)
{
    return std::sqrt(squaredNorm(v));
}

// The caller guarantees a non-zero vector.
template <class T, std::size_t N> Vector<T, N> normalized(const Vector<T, N>& v)
{
    return v / norm(v);
}

// atan2(y, x), in (-pi, pi].
template <class T> T angle(const Vector<T, 2>& v)
{
    return std::atan2(v.entries[1], v.entries[0]);
}

// Rotation about the origin by theta radians, counter-clockwise.
template <class T> Vector<T, 2> rotated(const Vector<T, 2>& v, T theta)
{
    const T c = std::cos(theta);
    const T s = std::sin(theta);
    // Both entries are computed from the unrotated v; a quarter turn takes (1, 0) to (0, 1) up to
    // rounding.
    return { v[0] * c - v[1] * s, v[0] * s + v[1] * c };
}

} // namespace nkgeo
