#pragma once
// Placements of a local frame: matrix first, then translation.

#include <nkgeo/matrix.h>

#include <type_traits>

namespace nkgeo {

template <class T, std::size_t N> struct CoordinateSystem;
// The inverse of a rigid frame (orthonormal axes assumed, not tested).
CoordinateSystem<double, 3> inverted(const CoordinateSystem<double, 3>& frame);

template <class T, std::size_t N> struct CoordinateSystem {
    Vector<T, N> origin {};
    Matrix<T, N, N> rotationMatrix = Matrix<T, N, N>::identity();

    constexpr CoordinateSystem() = default;
    constexpr CoordinateSystem(
        const Vector<T, N>& origin_, const Matrix<T, N, N>& rotationMatrix_ = Matrix<T, N, N>::identity())
        : origin(origin_)
        , rotationMatrix(rotationMatrix_)
    {
    }
    // Origin, x axis and y axis taken over as they are (not normalised); a y
    // axis of exactly (0, 0) is replaced by the x axis turned left by 90 degrees.
    constexpr CoordinateSystem(
        const Point<T, 2>& origin_, const Vector<T, 2>& xAxis, const Vector<T, 2>& yAxis) requires(N == 2)
        : origin(origin_.toVector())
    {
        const bool noYAxis = yAxis.x() == T(0) && yAxis.y() == T(0);
        const Vector<T, 2> y = noYAxis ? Vector<T, 2> { -xAxis.y(), xAxis.x() } : yAxis;
        rotationMatrix.entries = { xAxis.x(), xAxis.y(), y.x(), y.y() };
    }

    CoordinateSystem inverted() const requires(std::is_same_v<T, double>&& N == 3) { return nkgeo::inverted(*this); }

    friend constexpr bool operator==(const CoordinateSystem&, const CoordinateSystem&) = default;
};

using CoordinateSystem2d = CoordinateSystem<double, 2>;
using CoordinateSystem3d = CoordinateSystem<double, 3>;

// rotationMatrix * p + origin
template <class T, std::size_t N> constexpr Point<T, N> apply(const CoordinateSystem<T, N>& cs, const Point<T, N>& p)
{
    return Point<T, N>::fromVector(cs.rotationMatrix * p.toVector() + cs.origin);
}

// Vectors are not translated.
template <class T, std::size_t N> constexpr Vector<T, N> apply(const CoordinateSystem<T, N>& cs, const Vector<T, N>& v)
{
    return cs.rotationMatrix * v;
}

// Applies b first, then a.
template <class T, std::size_t N>
constexpr CoordinateSystem<T, N> compose(const CoordinateSystem<T, N>& a, const CoordinateSystem<T, N>& b)
{
    return { a.rotationMatrix * b.origin + a.origin, a.rotationMatrix * b.rotationMatrix };
}

} // namespace nkgeo
