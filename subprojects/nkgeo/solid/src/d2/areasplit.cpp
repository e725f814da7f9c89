#include <nkcore/nkexception.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/d2/planarfaces.h>

#include <algorithm>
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

namespace {

// The two regions brought together across the line, in the line frame.
std::pair<Area, Area> broughtTogether(
    const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2)
{
    const Line l = lineOf(p0, p1);
    const double s = (d1 + d2) / 2.0;
    return { moved(a, intoLineFrame(l, p0 + l.n * s)), moved(b, intoLineFrame(l, p0 + l.n * (-s))) };
}

Area intersected(Area a, Area b, const Point2d& p0, const Point2d& p1)
{
    a.booleanOperation(std::move(b), 1, 1);
    a.transform(lineFrame(lineOf(p0, p1), p0));
    return a;
}

// The part of the region in the box: cut on its loops (curves followed by
// chords within `chords` where that is not 0), the region whole where they
// cannot be cut.
Area boxed(Area region, const Box2d& box, double chords)
{
    const double xl = box.lower.x(), yl = box.lower.y(), xh = box.upper.x(), yh = box.upper.y();
    auto cut = cutLeftOfLines(PlanarFaces(region, chords),
        { { Point2d(xl, yl), Point2d(xh, yl) }, { Point2d(xh, yl), Point2d(xh, yh) },
            { Point2d(xh, yh), Point2d(xl, yh) }, { Point2d(xl, yh), Point2d(xl, yl) } });
    return cut ? std::move(*cut) : std::move(region);
}

Area overlapOnLoops(
    const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2, double chords)
{
    auto [ma, mb] = broughtTogether(a, b, p0, p1, d1, d2);
    if (ma.isEmptyOperand() || mb.isEmptyOperand()) {
        return intersected(std::move(ma), std::move(mb), p0, p1);
    }
    // The overlap lies in both regions' boxes: each region is first cut to
    // their common box (grown, so that no cut runs along an edge), which
    // leaves the Booleans the few edges near the overlap.
    constexpr double margin = 0.5;
    const Box2d ba = ma.boundingBox();
    const Box2d bb = mb.boundingBox();
    const Box2d common { Point2d(std::max(ba.lower.x(), bb.lower.x()) - margin,
                             std::max(ba.lower.y(), bb.lower.y()) - margin),
        Point2d(std::min(ba.upper.x(), bb.upper.x()) + margin, std::min(ba.upper.y(), bb.upper.y()) + margin) };
    const bool finite = std::isfinite(common.lower.x()) && std::isfinite(common.lower.y())
        && std::isfinite(common.upper.x()) && std::isfinite(common.upper.y());
    if (finite && common.upper.x() > common.lower.x() && common.upper.y() > common.lower.y()) {
        ma = boxed(std::move(ma), common, chords);
        mb = boxed(std::move(mb), common, chords);
    }
    // Where one of them is now a convex polygon, the overlap is the other cut
    // on the sides of it.
    for (const auto& [region, polygon] : { std::pair { &ma, &mb }, std::pair { &mb, &ma } }) {
        if (const auto sides = convexSides(*polygon)) {
            if (auto cut = cutLeftOfLines(PlanarFaces(*region, chords), *sides)) {
                cut->transform(lineFrame(lineOf(p0, p1), p0));
                return std::move(*cut);
            }
        }
    }
    return intersected(std::move(ma), std::move(mb), p0, p1);
}

} // namespace

Area overlapAcrossLine(const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2)
{
    return overlapOnLoops(a, b, p0, p1, d1, d2, 0.0);
}

Area overlapAcrossLineByChords(const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2)
{
    return overlapOnLoops(a, b, p0, p1, d1, d2, overlapChordDeviation);
}

Area overlapAcrossLineByBooleans(
    const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2)
{
    auto [ma, mb] = broughtTogether(a, b, p0, p1, d1, d2);
    return intersected(std::move(ma), std::move(mb), p0, p1);
}

} // namespace nkgeo::d2
