/*
 * Translates points, rings, polygons with holes and their rectilinear forms into Boost.Polygon
 * objects and back, copying coordinates without scaling or rounding. The general forms go point by
 * point through the two point overloads, while the rectilinear ones hand over their compact
 * coordinate lists directly. It also completes the Data structs that the two polygon set classes
 * declare, so code that reaches into their Boost sets needs this header.
 */
#pragma once
// Conversions between the integer polygon values and Boost.Polygon's own data
// types. Private to this library, so Boost.Polygon stays out of public headers.

#include <nkgeo/nest/intpolygonset.h>
#include <nkgeo/nest/inttypes.h>

#include <boost/polygon/polygon.hpp>

#include <vector>

namespace nkgeo::d2::bp {

using Point = boost::polygon::point_data<int>;
using Polygon = boost::polygon::polygon_data<int>;
using PolygonWithHoles = boost::polygon::polygon_with_holes_data<int>;
using Polygon90 = boost::polygon::polygon_90_data<int>;
using Polygon90WithHoles = boost::polygon::polygon_90_with_holes_data<int>;
using Segment = boost::polygon::segment_data<int>;

inline Point toBoost(const IntPoint& p)
{
    return Point(p.x, p.y);
}
inline IntPoint fromBoost(const Point& p)
{
    return { p.x(), p.y() };
}

inline Polygon toBoost(const IntRing& ring)
{
    std::vector<Point> points;
    points.reserve(ring.size());
    for (const IntPoint& p : ring) {
        points.push_back(toBoost(p));
    }
    return Polygon(points.begin(), points.end());
}

// Accepts a ring type whose iterators yield Boost points. A closed triangle (0,0), (4,0), (4,3),
// (0,0) comes back as three points, and an empty ring stays empty.
template <class Ring> IntRing fromBoostRing(const Ring& ring)
{
    IntRing result;
    for (auto it = ring.begin(); it != ring.end(); ++it) {
        result.push_back(fromBoost(*it));
    }
    // Boost.Polygon closes its rings by repeating the first point.
    if (result.size() > 1 && result.front() == result.back()) {
        result.pop_back();
    }
    return result;
}

inline PolygonWithHoles toBoost(const BoostPolygon<int>& polygon)
{
    PolygonWithHoles result;
    const Polygon outer = toBoost(polygon.outer);
    result.set(outer.begin(), outer.end());
    std::vector<Polygon> holes;
    holes.reserve(polygon.holes.size());
    for (const IntRing& h : polygon.holes) {
        holes.push_back(toBoost(h));
    }
    result.set_holes(holes.begin(), holes.end());
    return result;
}

// The compact list alternates x and y, each value after the first two changing one coordinate of
// the previous corner: 0, 0, 4, 3 stands for (0,0), (4,0), (4,3), (0,3).
inline Polygon90 toBoost(const RectilinearPolygon& polygon)
{
    Polygon90 result;
    result.set_compact(polygon.coordinates.begin(), polygon.coordinates.end());
    return result;
}

// The compact iterators yield no repeated closing corner, so nothing has to be dropped as in
// fromBoostRing.
inline RectilinearPolygon fromBoost(const Polygon90& polygon)
{
    return RectilinearPolygon(std::vector<std::int32_t>(polygon.begin_compact(), polygon.end_compact()));
}

inline Polygon90WithHoles toBoost(const RectilinearPolygonWithHoles& polygon)
{
    Polygon90WithHoles result;
    result.set_compact(polygon.outer.coordinates.begin(), polygon.outer.coordinates.end());
    std::vector<Polygon90> holes;
    for (const RectilinearPolygon& h : polygon.holes) {
        holes.push_back(toBoost(h));
    }
    result.set_holes(holes.begin(), holes.end());
    return result;
}

} // namespace nkgeo::d2::bp

namespace nkgeo::d2 {

struct IntPolygonSet::Data {
    boost::polygon::polygon_set_data<int> set;
};

struct RectilinearPolygonSet::Data {
    boost::polygon::polygon_90_set_data<int> set { boost::polygon::HORIZONTAL };
};

} // namespace nkgeo::d2
