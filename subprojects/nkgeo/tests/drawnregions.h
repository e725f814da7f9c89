#pragma once
// Small regions drawn from lines and arcs, and the lines they are cut at: the
// common cases of the tests that cut or measure an area at a line.

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanemeasure.h>

#include <utility>
#include <vector>

namespace nkgeo::testing {

// A closed loop of lines through the corners, in their order.
inline d2::Polygon loop(const std::vector<Point2d>& corners)
{
    d2::Path path;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        path.push_back(d2::Segment(corners[i], corners[(i + 1) % corners.size()]));
    }
    return d2::Polygon(path);
}

// A full circle of two half arcs.
inline d2::Polygon circle(const Point2d& c, double r, bool clockwise)
{
    const Point2d a(c.x() + r, c.y()), b(c.x() - r, c.y());
    const auto type = clockwise ? d2::Segment::Type::arcCw : d2::Segment::Type::arcCcw;
    return d2::Polygon(d2::Path { d2::Segment(a, b, c, type), d2::Segment(b, a, c, type) });
}

// A slot along x from (0, 0) to (6, 0) of half width 1: two lines and two half circles.
inline d2::Polygon slotLoop()
{
    using d2::Segment;
    return d2::Polygon(d2::Path { Segment(Point2d(0, -1), Point2d(6, -1)),
        Segment(Point2d(6, -1), Point2d(6, 1), Point2d(6, 0), Segment::Type::arcCcw),
        Segment(Point2d(6, 1), Point2d(0, 1)),
        Segment(Point2d(0, 1), Point2d(0, -1), Point2d(0, 0), Segment::Type::arcCcw) });
}

inline d2::Area region(d2::Polygon outer, std::vector<d2::Polygon> holes = {})
{
    d2::InnerOuterPolygon r;
    r.outerPolygon = std::move(outer);
    r.innerPolygons = std::move(holes);
    return d2::createArea(r);
}

inline d2::Area squareWithRoundHole()
{
    return region(loop({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }), { circle(Point2d(5, 5), 2, true) });
}

inline d2::Area slot()
{
    return region(slotLoop());
}

inline d2::Area ell()
{
    return region(loop({ { 0, 0 }, { 4, 0 }, { 4, 1 }, { 1, 1 }, { 1, 4 }, { 0, 4 } }));
}

// A square and a disc beside it: one area of two faces.
inline d2::Area twoPieces()
{
    d2::InnerOuterPolygon a;
    a.outerPolygon = loop({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } });
    d2::InnerOuterPolygon b;
    b.outerPolygon = circle(Point2d(6, 1), 1, false);
    return d2::createArea(std::vector<d2::InnerOuterPolygon> { a, b });
}

// The square with the round hole mirrored in x: a face whose frame turns the other way.
inline d2::Area mirrored()
{
    d2::Area area = squareWithRoundHole();
    CoordinateSystem2d cs;
    cs.rotationMatrix.entries = { -1.0, 0.0, 0.0, 1.0 };
    area.transform(cs);
    return area;
}

inline d2::DirectedLine ln(double x0, double y0, double x1, double y1)
{
    return { Point2d(x0, y0), Point2d(x1, y1) };
}

} // namespace nkgeo::testing
