#include <nkcore/nkexception.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanecut.h>

#include <cmath>
#include <optional>

namespace nkgeo::d2 {
namespace {

struct Line {
    Vector2d u;
    Vector2d n;
};

Line lineOf(const Point2d& p0, const Point2d& p1)
{
    const Vector2d d = p1 - p0;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0.0) || !std::isfinite(len)) {
        // Outside the contract: a line needs two distinct points.
        throw NKexception("A line needs two distinct points");
    }
    const Vector2d u { d.x() / len, d.y() / len };
    return { u, Vector2d { -u.y(), u.x() } };
}

// The line frame at q: local x along u, local y along n.
CoordinateSystem2d lineFrame(const Line& l, const Point2d& q)
{
    CoordinateSystem2d cs;
    cs.origin = Vector2d { q.x(), q.y() };
    cs.rotationMatrix.entries = { l.u.x(), l.u.y(), l.n.x(), l.n.y() };
    return cs;
}

// Its inverse: expresses a region in the line frame at q.
CoordinateSystem2d intoLineFrame(const Line& l, const Point2d& q)
{
    const Vector2d u = l.u;
    CoordinateSystem2d cs;
    cs.origin = Vector2d { -(u.x() * q.x() + u.y() * q.y()), u.y() * q.x() - u.x() * q.y() };
    cs.rotationMatrix.entries = { u.x(), -u.y(), u.y(), u.x() };
    return cs;
}

Area moved(const Area& area, const CoordinateSystem2d& cs)
{
    Area copy(area);
    copy.transform(cs);
    return copy;
}

// Nothing for a region too small to split, the region whole where it lies on
// one side of the line, none where the line runs through it.
std::optional<std::pair<Area, Area>> oneSided(const Area& area, const Point2d& p0, const Point2d& p1)
{
    if (area.area() < 1e-4) {
        return std::pair<Area, Area> {};
    }
    const Line l = lineOf(p0, p1);
    const Box2d b = moved(area, intoLineFrame(l, p0)).tightBoundingBox();
    if (b.upper.y() < 0.0) {
        return std::pair<Area, Area> { Area(), Area(area) };
    }
    if (b.lower.y() > 0.0) {
        return std::pair<Area, Area> { Area(area), Area() };
    }
    return std::nullopt;
}

} // namespace

std::pair<Area, Area> splitAtLine(const Area& area, const Point2d& p0, const Point2d& p1)
{
    if (auto whole = oneSided(area, p0, p1)) {
        return std::move(*whole);
    }
    // Cut on the region's own loops where they allow it, else by the Booleans.
    auto left = cutLeftOfLines(area, { DirectedLine { p0, p1 } });
    auto right = left ? cutLeftOfLines(area, { DirectedLine { p1, p0 } }) : std::nullopt;
    if (!left || !right) {
        return splitAtLineByBooleans(area, p0, p1);
    }
    return { std::move(*left), std::move(*right) };
}

std::pair<Area, Area> splitAtLineByBooleans(const Area& area, const Point2d& p0, const Point2d& p1)
{
    if (auto whole = oneSided(area, p0, p1)) {
        return std::move(*whole);
    }
    const Line l = lineOf(p0, p1);
    Area local = moved(area, intoLineFrame(l, p0));
    const Box2d b = local.tightBoundingBox();
    const Area k = createArea(Box2d { Point2d(b.lower.x() - 1.0, 0.0), Point2d(b.upper.x() + 1.0, b.upper.y() + 1.0) });
    Area left(k);
    left.booleanOperation(Area(local), 1, 1);
    Area right = std::move(local);
    right.booleanOperation(Area(k), 2, 1);
    const CoordinateSystem2d back = lineFrame(l, p0);
    left.transform(back);
    right.transform(back);
    return { std::move(left), std::move(right) };
}

Area overlapAcrossLine(const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2)
{
    const Line l = lineOf(p0, p1);
    const double s = (d1 + d2) / 2.0;
    const Point2d qa = p0 + l.n * s;
    const Point2d qb = p0 + l.n * (-s);
    Area result = moved(a, intoLineFrame(l, qa));
    result.booleanOperation(moved(b, intoLineFrame(l, qb)), 1, 1);
    result.transform(lineFrame(l, p0));
    return result;
}

} // namespace nkgeo::d2
