/*
 * Works on regions made of one outer polygon and a list of holes: their winding, area and
 * centroid, their transforms and the tests of one region against another. The measures take
 * absolute areas, so they hold for either winding, while normalizeOrientation and isNormalized
 * share one sign rule: outer not negative, holes negative. The transforms go polygon by polygon
 * and keep the holes in their order, which isAlmostEqual relies on. The overlap tests combine the
 * flags that relation gives for pairs of polygons.
 */
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygonrelation.h>

#include <cmath>

namespace nkgeo::d2 {

namespace {

Polygon reversedPolygon(const Polygon& p)
{
    return Polygon(reversed(p.segments));
}

} // namespace

// An outer polygon of area 0 stays as it is, while a hole of area 0 is reversed.
void InnerOuterPolygon::normalizeOrientation()
{
    if (outerPolygon.signedArea() < 0) {
        outerPolygon = reversedPolygon(outerPolygon);
    }
    for (auto& inner : innerPolygons) {
        if (inner.signedArea() >= 0) {
            inner = reversedPolygon(inner);
        }
    }
}

// The holes must lie inside the outer polygon and apart from each other, since area shared by two
// holes is subtracted twice. An outer area of 100 with holes of 20 and 5 gives 75.
double InnerOuterPolygon::area() const
{
    double a = std::abs(outerPolygon.signedArea());
    for (const auto& inner : innerPolygons) {
        a -= std::abs(inner.signedArea());
    }
    return a;
}

// Area-weighted mean in which holes count as negative mass. An outer area of 100 centred at x = 5
// with a hole of 20 at x = 2 gives (500 - 40) / 80 = 5.75. The holes must not use up the whole
// outer area, or the divisor is 0.
Point2d InnerOuterPolygon::centroid() const
{
    const double ao = std::abs(outerPolygon.signedArea());
    Vector2d sum = outerPolygon.centroid().toVector() * ao;
    double divisor = ao;
    for (const auto& inner : innerPolygons) {
        const double ai = std::abs(inner.signedArea());
        sum -= inner.centroid().toVector() * ai;
        divisor -= ai;
    }
    return Point2d::fromVector(sum * (1.0 / divisor));
}

bool InnerOuterPolygon::isNormalized() const
{
    if (outerPolygon.signedArea() < 0) {
        return false;
    }
    for (const auto& inner : innerPolygons) {
        // The negated comparison also rejects a hole whose area is 0 or not a number.
        if (!(inner.signedArea() < 0)) {
            return false;
        }
    }
    return true;
}

InnerOuterPolygon normalized(InnerOuterPolygon value)
{
    value.normalizeOrientation();
    return value;
}

Polygon oriented(Polygon polygon, int orientation)
{
    if (polygon.orientation() == orientation) {
        return polygon;
    }
    return reversedPolygon(polygon);
}

InnerOuterPolygon oriented(const InnerOuterPolygon& value, int orientation)
{
    InnerOuterPolygon r;
    r.outerPolygon = oriented(Polygon(value.outerPolygon), orientation);
    r.innerPolygons.reserve(value.innerPolygons.size());
    for (const auto& inner : value.innerPolygons) {
        // Holes wind against the outer polygon, so they get the opposite sign: 1 for the outer
        // means -1 here.
        r.innerPolygons.push_back(oriented(Polygon(inner), -orientation));
    }
    return r;
}

std::optional<Polygon> scaled(double sx, double sy, const Polygon& polygon)
{
    const auto chain = scaled(sx, sy, polygon.segments);
    // A failed scaling and an empty result are treated alike, so a polygon is built only from a
    // chain that has segments.
    if (!chain || chain->empty()) {
        return std::nullopt;
    }
    return Polygon(rejoined(*chain));
}

std::optional<InnerOuterPolygon> scaled(double f, const InnerOuterPolygon& value)
{
    auto outer = scaled(f, f, value.outerPolygon);
    if (!outer) {
        return std::nullopt;
    }
    InnerOuterPolygon r;
    r.outerPolygon = std::move(*outer);
    r.innerPolygons.reserve(value.innerPolygons.size());
    for (const auto& inner : value.innerPolygons) {
        auto s = scaled(f, f, inner);
        if (!s) {
            // One hole that cannot be scaled fails the whole region; leaving it out would silently
            // fill the hole.
            return std::nullopt;
        }
        r.innerPolygons.push_back(std::move(*s));
    }
    return r;
}

InnerOuterPolygon translate(const Vector2d& v, const InnerOuterPolygon& value)
{
    InnerOuterPolygon r;
    r.outerPolygon = translate(v, value.outerPolygon);
    r.innerPolygons.reserve(value.innerPolygons.size());
    for (const auto& inner : value.innerPolygons) {
        r.innerPolygons.push_back(translate(v, inner));
    }
    return r;
}

InnerOuterPolygon rotate(double theta, const InnerOuterPolygon& value)
{
    InnerOuterPolygon r;
    r.outerPolygon = rotate(theta, value.outerPolygon);
    r.innerPolygons.reserve(value.innerPolygons.size());
    for (const auto& inner : value.innerPolygons) {
        r.innerPolygons.push_back(rotate(theta, inner));
    }
    return r;
}

// Winding is not normalized afterwards; a caller that needs the sign rule applies
// normalizeOrientation to the result.
InnerOuterPolygon transform(InnerOuterPolygon value, const CoordinateSystem2d& cs)
{
    for (auto& inner : value.innerPolygons) {
        inner = Polygon(transform(inner.segments, cs));
    }
    value.outerPolygon = Polygon(transform(value.outerPolygon.segments, cs));
    return value;
}

bool overlaps(const InnerOuterPolygon& a, const InnerOuterPolygon& b, double tol)
{
    using R = PolygonRelation;
    const auto f = relation(a.outerPolygon, b.outerPolygon, tol);
    if (!f.has(R::overlapping)) {
        return false;
    }
    // Decides for an outline lying within the other region's outer polygon. Inside a hole it
    // shares nothing with that region: a 2 x 2 square within a 4 x 4 hole gives false, and one
    // straddling the hole's edge gives true. Containment is tested before overlap because both
    // flags can be set together. The early true relies on holes being apart from each other.
    const auto walk = [&](const Polygon& contained, const std::vector<Polygon>& holes) {
        for (const auto& h : holes) {
            const auto g = relation(contained, h, tol);
            if (g.has(R::firstInSecond)) {
                return false;
            }
            if (g.has(R::overlapping)) {
                return true;
            }
        }
        return true;
    };
    if (f.has(R::firstInSecond)) {
        // Each outline within the other means they coincide, so the regions share area whatever
        // their holes.
        if (f.has(R::secondInFirst)) {
            return true;
        }
        return walk(a.outerPolygon, b.innerPolygons);
    }
    if (f.has(R::secondInFirst)) {
        return walk(b.outerPolygon, a.innerPolygons);
    }
    return true;
}

bool isInside(const Polygon& p, const InnerOuterPolygon& region, double tol)
{
    if (!relation(p, region.outerPolygon, tol).has(PolygonRelation::firstInSecond)) {
        return false;
    }
    for (const auto& h : region.innerPolygons) {
        if (relation(h, p, tol).has(PolygonRelation::overlapping)) {
            return false;
        }
    }
    return true;
}

bool isAlmostEqual(const InnerOuterPolygon& a, const InnerOuterPolygon& b, double tol)
{
    if (!isAlmostEqual(a.outerPolygon, b.outerPolygon, tol) || a.innerPolygons.size() != b.innerPolygons.size()) {
        return false;
    }
    // Holes are compared by position, so the same holes in another order count as different.
    for (std::size_t i = 0; i < a.innerPolygons.size(); ++i) {
        if (!isAlmostEqual(a.innerPolygons[i], b.innerPolygons[i], tol)) {
            return false;
        }
    }
    return true;
}

} // namespace nkgeo::d2
