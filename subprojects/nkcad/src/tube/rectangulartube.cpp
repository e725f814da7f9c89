#include <nkcad/tube/rectangulartube.h>
#include <nkcad/tube/tubedetection.h>
#include <nkcore/deadline.h>
#include <nkgeo/d3/brepgeometry.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <stdexcept>
#include <variant>
#include <vector>

namespace nkcad {
namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::CylinderShape;
using nkgeo::d3::FaceDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::PlaneShape;

// Directions within about 0.26 degrees are one; a normal this close to
// perpendicular to the axis runs along it.
constexpr double parallelCosine = 0.99999;
constexpr double perpendicularCosine = 1e-5;
// Two faces meeting along an edge with normals this close continue one surface.
constexpr double tangentCosine = 1.0 - 1e-6;
// The corners of a closed ring turn once around the axis, to this share of a turn.
constexpr double closureShare = 1e-3;
// Shapes are fitted within this share of the body's diagonal: the section of a
// small tube is not a plane at the tolerance of a large one.
constexpr double fitShare = 1e-5;

struct Fitted {
    FaceDescriptor face;
    nkgeo::d3::SurfaceShape shape;
};

Vector3d unitAxis(const CylinderShape& c)
{
    return normalized(c.axisPoint - c.center);
}

bool parallel(const Vector3d& a, const Vector3d& b)
{
    return std::abs(dot(a, b)) >= parallelCosine;
}

// The part of v across the axis.
Vector3d across(const Vector3d& v, const Vector3d& axis)
{
    return v - dot(v, axis) * axis;
}

double diagonal(const nkgeo::d3::Brep& brep)
{
    const nkgeo::Box3d box = nkgeo::d3::boundingBox(brep);
    return norm(box.upper - box.lower);
}

// Points along every edge of the face's loops.
std::vector<Point3d> edgePoints(const nkgeo::d3::Brep& brep, FaceDescriptor f)
{
    std::vector<Point3d> points;
    for (const auto e : edgesOfFaces(brep, { f })) {
        for (const double t : { 0.0, 0.25, 0.5, 0.75, 1.0 }) {
            points.push_back(nkgeo::d3::edgePoint(brep, e, t));
        }
    }
    return points;
}

// The angle the cylinder face spans about its axis, seen from its centre.
double angularSpan(const nkgeo::d3::Brep& brep, FaceDescriptor f, const CylinderShape& c)
{
    const Vector3d a = unitAxis(c);
    const Vector3d ref = normalized(across(nkgeo::d3::facePoint(brep, f, 0.5, 0.5) - c.center, a));
    const Vector3d side = cross(a, ref);
    double lo = 0.0, hi = 0.0;
    for (const Point3d& p : edgePoints(brep, f)) {
        const Vector3d v = across(p - c.center, a);
        const double angle = std::atan2(dot(side, v), dot(ref, v));
        lo = std::min(lo, angle);
        hi = std::max(hi, angle);
    }
    return hi - lo;
}

// Sleeve faces: their rulings run along the axis.
bool alongAxis(const nkgeo::d3::SurfaceShape& shape, const Vector3d& axis)
{
    if (!shape) {
        return false;
    }
    if (const auto* c = std::get_if<CylinderShape>(&*shape)) {
        return parallel(unitAxis(*c), axis);
    }
    return std::abs(dot(std::get<PlaneShape>(*shape).normal, axis)) <= perpendicularCosine;
}

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The sleeve faces joined into surfaces that run on smoothly across their
// common edges; a cut-out's wall meets them at an angle and stays apart.
std::vector<std::vector<std::size_t>> smoothSurfaces(const nkgeo::d3::Brep& brep, const std::vector<Fitted>& sleeve)
{
    std::map<nkgeo::d3::EdgeDescriptor, std::vector<std::size_t>> byEdge;
    for (std::size_t i = 0; i < sleeve.size(); ++i) {
        for (const auto e : edgesOfFaces(brep, { sleeve[i].face })) {
            byEdge[e].push_back(i);
        }
    }
    std::vector<std::size_t> parent(sleeve.size());
    std::iota(parent.begin(), parent.end(), std::size_t { 0 });
    for (const auto& [edge, faces] : byEdge) {
        if (faces.size() != 2 || faces[0] == faces[1]) {
            continue;
        }
        const Point3d m = nkgeo::d3::edgePoint(brep, edge, 0.5);
        const Vector3d n0 = nkgeo::d3::faceNormalAtClosestPoint(brep, sleeve[faces[0]].face, m);
        const Vector3d n1 = nkgeo::d3::faceNormalAtClosestPoint(brep, sleeve[faces[1]].face, m);
        if (std::abs(dot(n0, n1)) >= tangentCosine) {
            parent[findRoot(parent, faces[0])] = findRoot(parent, faces[1]);
        }
    }
    std::map<std::size_t, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < sleeve.size(); ++i) {
        groups[findRoot(parent, i)].push_back(i);
    }
    std::vector<std::vector<std::size_t>> result;
    for (auto& [root, members] : groups) {
        result.push_back(std::move(members));
    }
    return result;
}

struct Ring {
    std::vector<FaceDescriptor> faces;
    std::vector<CylinderShape> corners;
    std::vector<FaceDescriptor> cornerFaces;
    double area = 0.0;
};

// A ring of walls and corners closed around the axis, with walls facing four
// ways in two perpendicular pairs; none otherwise.
std::optional<Ring> closedRing(
    const nkgeo::d3::Brep& brep, const std::vector<Fitted>& sleeve, const std::vector<std::size_t>& members)
{
    Ring ring;
    double turn = 0.0;
    std::vector<Vector3d> normals;
    for (const std::size_t i : members) {
        const Fitted& f = sleeve[i];
        ring.faces.push_back(f.face);
        ring.area += nkgeo::d3::polyFaceArea(brep, f.face);
        if (const auto* c = std::get_if<CylinderShape>(&*f.shape)) {
            turn += angularSpan(brep, f.face, *c);
            ring.corners.push_back(*c);
            ring.cornerFaces.push_back(f.face);
        } else {
            // Fitted normals face either way: walls are counted by the line of their normal.
            const Vector3d n = std::get<PlaneShape>(*f.shape).normal;
            if (std::none_of(normals.begin(), normals.end(), [&](const Vector3d& m) { return parallel(m, n); })) {
                normals.push_back(n);
            }
        }
    }
    if (ring.corners.empty() || !(std::abs(turn - 2.0 * std::numbers::pi) <= closureShare * 2.0 * std::numbers::pi)) {
        return std::nullopt;
    }
    // Walls across two perpendicular directions: a rectangle or a square.
    if (normals.size() != 2 || !(std::abs(dot(normals[0], normals[1])) <= perpendicularCosine)) {
        return std::nullopt;
    }
    std::sort(ring.faces.begin(), ring.faces.end());
    return ring;
}

// The candidate axis directions: those of the cylinders, each once.
std::vector<Vector3d> axisDirections(const std::vector<Fitted>& fitted)
{
    std::vector<Vector3d> directions;
    for (const Fitted& f : fitted) {
        if (const auto* c = f.shape ? std::get_if<CylinderShape>(&*f.shape) : nullptr) {
            const Vector3d a = unitAxis(*c);
            if (std::none_of(directions.begin(), directions.end(), [&](const Vector3d& d) { return parallel(d, a); })) {
                directions.push_back(a);
            }
        }
    }
    return directions;
}

bool finiteShape(const nkgeo::d3::SurfaceShape& shape)
{
    if (!shape) {
        return false;
    }
    const auto finite
        = [](const Point3d& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); };
    if (const auto* c = std::get_if<CylinderShape>(&*shape)) {
        return finite(c->center) && finite(c->axisPoint) && std::isfinite(c->squaredRadius) && c->squaredRadius > 0.0;
    }
    const auto& p = std::get<PlaneShape>(*shape);
    return finite(Point3d::fromVector(p.normal)) && std::isfinite(p.offset);
}

double areaOf(const nkgeo::d3::Brep& brep, const std::vector<FaceUseDescriptor>& uses)
{
    double sum = 0.0;
    for (const auto u : uses) {
        sum += nkgeo::d3::polyFaceArea(brep, nkgeo::d3::Brep::faceOf(u));
    }
    return sum;
}

std::optional<std::pair<Ring, Ring>> outerAndInner(const nkgeo::d3::Brep& brep, const std::vector<Fitted>& fitted)
{
    std::optional<std::pair<Ring, Ring>> best;
    double bestArea = 0.0;
    double total = 0.0;
    for (const Fitted& f : fitted) {
        total += nkgeo::d3::polyFaceArea(brep, f.face);
    }
    for (const Vector3d& axis : axisDirections(fitted)) {
        std::vector<Fitted> sleeve;
        double sleeveArea = 0.0;
        for (const Fitted& f : fitted) {
            if (alongAxis(f.shape, axis)) {
                sleeve.push_back(f);
                sleeveArea += nkgeo::d3::polyFaceArea(brep, f.face);
            }
        }
        // A tube is mostly its walls: faces across the axis (the ends, the
        // flanges of a bent sheet) that outweigh them make no tube.
        if (!(sleeveArea > 0.5 * total)) {
            continue;
        }
        std::vector<Ring> rings;
        for (const auto& members : smoothSurfaces(brep, sleeve)) {
            if (auto ring = closedRing(brep, sleeve, members)) {
                rings.push_back(std::move(*ring));
            }
        }
        if (rings.size() != 2) {
            continue;
        }
        if (rings[0].area < rings[1].area) {
            std::swap(rings[0], rings[1]);
        }
        const double area = rings[0].area + rings[1].area;
        if (!best || area > bestArea) {
            best = std::pair { std::move(rings[0]), std::move(rings[1]) };
            bestArea = area;
        }
    }
    return best;
}

// Brings the face to the front.
void toFront(std::vector<FaceDescriptor>& faces, FaceDescriptor face)
{
    const auto at = std::find(faces.begin(), faces.end(), face);
    if (at != faces.end()) {
        std::rotate(faces.begin(), at, at + 1);
    }
}

} // namespace

std::optional<CircularTube> detectRectangularTube(const nkgeo::d3::Brep& brep)
{
    const std::uint32_t faceCount = brep.faceCount();
    if (faceCount == 0 || brep.regionCount() == 0 || !nkgeo::d3::hasFiniteExtent(brep)) {
        return std::nullopt;
    }
    const double size = diagonal(brep);
    if (!std::isfinite(size) || !(size > 0.0)) {
        return std::nullopt;
    }
    std::vector<Fitted> fitted;
    fitted.reserve(faceCount);
    nkcore::DeadlineCheck deadline(64);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        deadline();
        auto shape = nkgeo::d3::surfaceShape(brep, FaceDescriptor(f), fitShare * size);
        if (!finiteShape(shape)) {
            shape.reset();
        }
        fitted.push_back({ FaceDescriptor(f), shape });
    }
    auto rings = outerAndInner(brep, fitted);
    if (!rings) {
        return std::nullopt;
    }
    Ring& outer = rings->first;
    Ring& inner = rings->second;
    // Every outer corner has its inner corner on the same axis, one wall
    // thickness closer to it; the first pair leads both lists.
    std::optional<std::pair<FaceDescriptor, FaceDescriptor>> lead;
    std::optional<double> wall;
    for (std::size_t i = 0; i < outer.corners.size(); ++i) {
        const CylinderShape& o = outer.corners[i];
        bool found = false;
        for (std::size_t j = 0; j < inner.corners.size(); ++j) {
            const CylinderShape& n = inner.corners[j];
            const double tolerance = fitShare * size;
            if (!nkgeo::d3::areCollinear(o.center, o.axisPoint, n.center, tolerance)
                || !nkgeo::d3::areCollinear(o.center, o.axisPoint, n.axisPoint, tolerance)) {
                continue;
            }
            const double t = std::sqrt(o.squaredRadius) - std::sqrt(n.squaredRadius);
            if (!(t > 0.0) || (wall && std::abs(t - *wall) > 1e-3 * *wall)) {
                return std::nullopt;
            }
            wall = t;
            if (!lead) {
                lead = std::pair { outer.cornerFaces[i], inner.cornerFaces[j] };
            }
            found = true;
            break;
        }
        if (!found) {
            return std::nullopt;
        }
    }
    if (!lead) {
        return std::nullopt;
    }
    toFront(outer.faces, lead->first);
    toFront(inner.faces, lead->second);

    std::vector<std::uint32_t> table(faceCount, noFaceUse);
    for (const auto shell : brep.regionShells(0)) {
        for (const auto use : brep.shellFaceUses(shell)) {
            table[use >> 1] = use;
        }
    }
    const auto outerUses = mapFacesToFaceUses(table, outer.faces);
    const auto innerUses = mapFacesToFaceUses(table, inner.faces);
    const CylinderFaceGroup outerGroup { outer.faces, outer.corners.front() };
    const CylinderFaceGroup innerGroup { inner.faces, inner.corners.front() };
    auto [connecting, others] = classifyAdjacentFaces(brep, innerGroup, outerGroup, table);
    const auto unused = [](const std::vector<FaceUseDescriptor>& uses) {
        return std::any_of(uses.begin(), uses.end(), [](FaceUseDescriptor u) { return u.value() == noFaceUse; });
    };
    if (unused(outerUses) || unused(innerUses) || unused(connecting) || connecting.empty()) {
        return std::nullopt;
    }
    std::erase_if(others, [](FaceUseDescriptor u) { return u.value() == noFaceUse; });
    if (areaOf(brep, others) > areaOf(brep, outerUses) + areaOf(brep, innerUses) + areaOf(brep, connecting)) {
        return std::nullopt;
    }
    return CircularTube(brep, { outerUses.begin(), outerUses.end() }, { innerUses.begin(), innerUses.end() },
        { connecting.begin(), connecting.end() });
}

double sectionFitTolerance(const nkgeo::d3::Brep& brep)
{
    return fitShare * diagonal(brep);
}

TubeSection tubeSection(const CircularTube& tube)
{
    const auto& uses = tube.outerFaceUses();
    if (uses.empty() || !tube.brep()) {
        throw std::out_of_range("tube without outer faces");
    }
    const nkgeo::d3::Brep& brep = *tube.brep();
    const double radius = tube.outerRadius();
    std::vector<PlaneShape> walls;
    for (const auto u : uses) {
        const auto shape = nkgeo::d3::surfaceShape(brep, nkgeo::d3::Brep::faceOf(u), sectionFitTolerance(brep));
        if (shape && std::holds_alternative<PlaneShape>(*shape)) {
            walls.push_back(std::get<PlaneShape>(*shape));
        }
    }
    TubeSection section;
    section.outerRadius = radius;
    if (walls.empty()) {
        section.perimeter = 2.0 * std::numbers::pi * radius;
        return section;
    }
    // Opposite walls: the distance of their planes across the tube, once per
    // direction. Fitted normals face either way.
    std::vector<std::pair<Vector3d, double>> spans;
    for (const PlaneShape& w : walls) {
        auto known = std::find_if(
            spans.begin(), spans.end(), [&](const auto& span) { return parallel(span.first, w.normal); });
        if (known == spans.end()) {
            spans.emplace_back(w.normal, 0.0);
            known = spans.end() - 1;
        }
        for (const PlaneShape& v : walls) {
            const double c = dot(v.normal, w.normal);
            if (std::abs(c) >= parallelCosine) {
                const double distance = std::abs(w.offset - (c > 0.0 ? 1.0 : -1.0) * v.offset);
                known->second = std::max(known->second, distance);
            }
        }
    }
    if (spans.size() != 2) {
        throw std::out_of_range("tube section without two pairs of opposite walls");
    }
    const double a = std::max(spans[0].second, spans[1].second);
    const double b = std::min(spans[0].second, spans[1].second);
    section.sides = std::pair { a, b };
    // Four quarter arcs in place of the square corners they round.
    section.perimeter = 2.0 * (a + b) - (8.0 - 2.0 * std::numbers::pi) * radius;
    return section;
}

} // namespace nkcad
