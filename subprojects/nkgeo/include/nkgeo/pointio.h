#pragma once
// Points on text streams: "(" x ", " y ")" in the stream's number format.

#include <nkgeo/point.h>

#include <ostream>

namespace nkgeo {

template <class T, std::size_t N> std::ostream& operator<<(std::ostream& os, const Point<T, N>& p)
{
    os << '(';
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            os << ", ";
        }
        os << p.entries[i];
    }
    return os << ')';
}

} // namespace nkgeo
