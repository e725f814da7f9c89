/*
 * Boxes are built by starting from the inverted box and widening it with points or other boxes.
 * The first point then sets both corners without a special case. The queries compare component by
 * component and treat the boundary as part of the box.
 */
#pragma once
// Axis-parallel boxes. The empty box is the inverted box (lower = largest
// finite value, upper = its negative), the neutral start of every union.

#include <nkgeo/point.h>

#include <algorithm>
#include <limits>
#include <span>

namespace nkgeo {

template <class T, std::size_t N> struct Box {
    Point<T, N> lower = filled(std::numeric_limits<T>::max());
    Point<T, N> upper = filled(-std::numeric_limits<T>::max());

    static constexpr Box empty() { return Box {}; }

    friend constexpr bool operator==(const Box&, const Box&) = default;

private:
    static constexpr Point<T, N> filled(T value)
    {
        Point<T, N> p;
        p.entries.fill(value);
        return p;
    }
};

using Box2d = Box<double, 2>;
using Box3d = Box<double, 3>;

// True when some lower component exceeds its upper one (the inverted box among others).
template <class T, std::size_t N> constexpr bool isEmpty(const Box<T, N>& b)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Written as a negated <= so that a NaN bound also counts as empty. A box of a single
        // point, such as 3 to 3, is not empty.
        if (!(b.lower.entries[i] <= b.upper.entries[i])) {
            return true;
        }
    }
    return false;
}

template <class T, std::size_t N> constexpr void extend(Box<T, N>& b, const Point<T, N>& p)
{
    // Adding 5 to the inverted box gives min(max, 5) = 5 and max(-max, 5) = 5. The old bound comes
    // first in min and max, so a NaN coordinate leaves it unchanged.
    for (std::size_t i = 0; i < N; ++i) {
        b.lower.entries[i] = std::min(b.lower.entries[i], p.entries[i]);
        b.upper.entries[i] = std::max(b.upper.entries[i], p.entries[i]);
    }
}

template <class T, std::size_t N> constexpr void extend(Box<T, N>& b, const Box<T, N>& other)
{
    // Only the full inverted box is neutral here: another empty box, say 5 to 3, still moves the
    // bounds.
    for (std::size_t i = 0; i < N; ++i) {
        b.lower.entries[i] = std::min(b.lower.entries[i], other.lower.entries[i]);
        b.upper.entries[i] = std::max(b.upper.entries[i], other.upper.entries[i]);
    }
}

template <class T, std::size_t N> constexpr Box<T, N> united(Box<T, N> a, const Box<T, N>& b)
{
    extend(a, b);
    return a;
}

template <class T, std::size_t N> constexpr Box<T, N> boundingBox(std::span<const Point<T, N>> points)
{
    // Without points the result stays the inverted box.
    Box<T, N> b;
    for (const auto& p : points) {
        extend(b, p);
    }
    return b;
}

template <class T, std::size_t N> constexpr Vector<T, N> size(const Box<T, N>& b)
{
    // Test isEmpty first: for the inverted double box the difference overflows to -infinity.
    return b.upper - b.lower;
}

// Closed boxes that share at least a boundary point.
template <class T, std::size_t N> constexpr bool overlaps(const Box<T, N>& a, const Box<T, N>& b)
{
    for (std::size_t i = 0; i < N; ++i) {
        // One separating axis is enough. Boxes 0 to 1 and 1 to 2 overlap, since 1 < 1 is false.
        if (a.upper.entries[i] < b.lower.entries[i] || b.upper.entries[i] < a.lower.entries[i]) {
            return false;
        }
    }
    return true;
}

template <class T, std::size_t N> constexpr bool contains(const Box<T, N>& b, const Point<T, N>& p)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (p.entries[i] < b.lower.entries[i] || b.upper.entries[i] < p.entries[i]) {
            return false;
        }
    }
    return true;
}

} // namespace nkgeo
