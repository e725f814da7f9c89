#pragma once
// Where a view looks from and how it is turned: a centre, a viewing direction
// and an up vector, with the side vector direction x up that viewers use.
// Nothing is normalised and the vectors need not be orthogonal.

#include <nkgeo/point.h>
#include <nkgeo/vector.h>

namespace nkgeo::d3 {

template <class T> struct CameraOrientation {
    Point<T, 3> center;
    Vector<T, 3> direction;
    Vector<T, 3> up;
    // Always direction x up; stored forms leave it out and loads recompute it.
    Vector<T, 3> side;

    static CameraOrientation make(const Point<T, 3>& center, const Vector<T, 3>& direction, const Vector<T, 3>& up)
    {
        return CameraOrientation { center, direction, up, cross(direction, up) };
    }

    friend bool operator==(const CameraOrientation&, const CameraOrientation&) = default;
};

} // namespace nkgeo::d3
