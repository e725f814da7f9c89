/*
 * Builds, applies and multiplies matrices whose sizes are template arguments, so a mismatch of
 * sizes fails to compile. Element access goes through the call operator, which turns row and
 * column into a storage index, while the 2x2 functions use that layout directly. Products collect
 * their result in a new object, so the operands stay readable throughout.
 */
#pragma once
// Square matrices held as the images of the unit axes, one after the other
// (column-major): the stored forms write the entries in this order.

#include <nkgeo/point.h>

namespace nkgeo {

template <class T, std::size_t R, std::size_t C> struct Matrix {
    std::array<T, R * C> entries {};

    constexpr Matrix() = default;
    // Values come in storage order, column by column: Matrix2d(1, 2, 3, 4) has 1, 3 as its first
    // row, and m(0, 1) is 3.
    template <class... U>
    requires(sizeof...(U) == R * C && (std::convertible_to<U, T> && ...)) constexpr Matrix(U... values)
        : entries { static_cast<T>(values)... }
    {
    }

    static constexpr Matrix identity() requires(R == C)
    {
        Matrix m;
        for (std::size_t i = 0; i < R; ++i) {
            m.entries[i * R + i] = T(1);
        }
        return m;
    }

    constexpr T& operator()(std::size_t row, std::size_t col) { return entries[col * R + row]; }
    constexpr const T& operator()(std::size_t row, std::size_t col) const { return entries[col * R + row]; }

    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

using Matrix2d = Matrix<double, 2, 2>;
using Matrix3d = Matrix<double, 3, 3>;
using Matrix4d = Matrix<double, 4, 4>;

template <class T, std::size_t R, std::size_t C>
constexpr Vector<T, R> operator*(const Matrix<T, R, C>& m, const Vector<T, C>& v)
{
    Vector<T, R> r;
    for (std::size_t row = 0; row < R; ++row) {
        T sum {};
        for (std::size_t col = 0; col < C; ++col) {
            sum += m(row, col) * v.entries[col];
        }
        r.entries[row] = sum;
    }
    return r;
}

// The right factor acts first: (a * b) * v applies b to v and then a, up to rounding.
template <class T, std::size_t R, std::size_t K, std::size_t C>
constexpr Matrix<T, R, C> operator*(const Matrix<T, R, K>& a, const Matrix<T, K, C>& b)
{
    Matrix<T, R, C> r;
    for (std::size_t row = 0; row < R; ++row) {
        for (std::size_t col = 0; col < C; ++col) {
            T sum {};
            for (std::size_t k = 0; k < K; ++k) {
                sum += a(row, k) * b(k, col);
            }
            r(row, col) = sum;
        }
    }
    return r;
}

// e0*e3 - e2*e1; negative when the map mirrors the plane.
template <class T> constexpr T determinant(const Matrix<T, 2, 2>& m)
{
    return m.entries[0] * m.entries[3] - m.entries[2] * m.entries[1];
}

template <class T> constexpr T determinant(const Matrix<T, 3, 3>& m)
{
    // Expansion along the first row; negative when the map mirrors space, as -1 for the identity
    // with two columns swapped.
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0))
        + m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// The rotation of the plane by theta radians, counter-clockwise.
template <class T = double> Matrix<T, 2, 2> rotationMatrix(T theta)
{
    const T c = std::cos(theta);
    const T s = std::sin(theta);
    // Listed by column: a quarter turn gives about {0, 1, -1, 0}, which takes (1, 0) to (0, 1).
    return { c, s, -s, c };
}

} // namespace nkgeo
