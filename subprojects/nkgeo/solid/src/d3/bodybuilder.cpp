/*
 * Assembles a kit body from boxes, cones and swept areas, combines builders by Boolean operations
 * and hands the result over as a Brep. New shapes pass through add, which joins them to what is
 * already there. A failure reported by the kit is logged and leaves an empty body, so callers see
 * it as a result without shape, while a merge index out of range throws.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <string>

namespace nkgeo::d3 {
namespace {

// Faces decide: a body without any counts as empty.
bool hasShape(const kit::Body& body)
{
    return kit::faceCount(body) > 0;
}

} // namespace

BodyBuilder::BodyBuilder()
    : m_body(std::make_unique<kit::Body>(1e-4))
{
}

// The first shape is taken as it is, and later ones are gathered in a compound without a Boolean
// operation. A shape without faces also discards everything added before it.
void BodyBuilder::add(kit::Body shape, const char* what)
{
    if (!hasShape(shape)) {
        spdlog::error("Body builder: the {} failed; the body is emptied", what);
        *m_body = kit::Body(1e-4);
        return;
    }
    *m_body = hasShape(*m_body) ? kit::makeCompound({ *m_body, shape }) : std::move(shape);
    // Set after either branch, since the body has just been replaced by one that came from the
    // kit.
    m_body->setTolerance(1e-4);
}

// Moves everything gathered so far, not just the last shape.
void BodyBuilder::placeAll(const BuilderFrame& frame)
{
    if (!kit::placeBody(*m_body, frame.origin, frame.xAxis, frame.yAxis)) {
        spdlog::error("Body builder: the placement failed; the body is emptied");
        *m_body = kit::Body(1e-4);
    }
}

// Splits the vector into a unit direction and a length for the prism. (0, 0, -5) has the square
// 25, so the length is 5 and the direction (0, 0, -1).
void BodyBuilder::addSweptArea(const d2::Area& area, const Vector3d& vector)
{
    const double s = vector.x() * vector.x() + vector.y() * vector.y() + vector.z() * vector.z();
    const double length = std::sqrt(s);
    Vector3d direction = vector;
    // The limit applies to the squared length, so it means a length below 1e-12. A fixed direction
    // avoids dividing by almost zero.
    if (s < 1e-24) {
        direction = Vector3d(0, 0, 1);
    } else if (std::abs(s - 1.0) > 1e-24) {
        direction = Vector3d(vector.x() / length, vector.y() / length, vector.z() / length);
    }
    const kit::Body* faces = area.body();
    // An area without a body becomes an empty shape, which add reports as a failed sweep.
    add(faces ? kit::makePrism(*faces, direction, length) : kit::Body(1e-4), "sweep");
}

// A positive thickness extends toward negative z: 5 sweeps along (0, 0, -5).
void BodyBuilder::addSweptArea(const d2::Area& area, double thickness)
{
    addSweptArea(area, Vector3d(0, 0, -thickness));
}

void BodyBuilder::addSweptArea(const d2::InnerOuterPolygon& polygon, double thickness)
{
    addSweptArea(d2::createArea(polygon), Vector3d(0, 0, -thickness));
}

void BodyBuilder::addSweptArea(const d2::InnerOuterPolygon& polygon, const Vector3d& vector)
{
    addSweptArea(d2::createArea(polygon), vector);
}

// The box is made at the origin and then moved into the frame. A failed placement is turned into
// an empty shape, so that add handles both failures in one place.
void BodyBuilder::addBox(double a, double b, double c, const BuilderFrame& frame)
{
    kit::Body shape = kit::makeBox(Point3d(0, 0, 0), a, b, c);
    if (hasShape(shape) && !kit::placeBody(shape, frame.origin, frame.xAxis, frame.yAxis)) {
        shape = kit::Body(1e-4);
    }
    add(std::move(shape), "box");
}

void BodyBuilder::addCone(double height, double baseRadius, double topRadius, const BuilderFrame& frame)
{
    kit::Body shape = kit::makeCone(Point3d(0, 0, 0), baseRadius, topRadius, height);
    if (hasShape(shape) && !kit::placeBody(shape, frame.origin, frame.xAxis, frame.yAxis)) {
        shape = kit::Body(1e-4);
    }
    add(std::move(shape), "cone");
}

// A cylinder is passed on as a cone with equal radii.
void BodyBuilder::addCone(double height, double radius, const BuilderFrame& frame)
{
    addCone(height, radius, radius, frame);
}

BodyBuilder BodyBuilder::box(double a, double b, double c, const BuilderFrame& frame)
{
    BodyBuilder builder;
    builder.addBox(a, b, c, frame);
    return builder;
}

BodyBuilder BodyBuilder::cylinder(double height, double radius, const BuilderFrame& frame)
{
    return cone(height, radius, radius, frame);
}

BodyBuilder BodyBuilder::cone(double height, double baseRadius, double topRadius, const BuilderFrame& frame)
{
    BodyBuilder builder;
    builder.addCone(height, baseRadius, topRadius, frame);
    return builder;
}

BodyBuilder BodyBuilder::sheet(const d2::Area& area, double thickness, const BuilderFrame& frame)
{
    return sheet(area, Vector3d(0, 0, -thickness), frame);
}

// The sweep takes place before the placement, so the vector is given in the coordinates of the
// area and turns with the frame.
BodyBuilder BodyBuilder::sheet(const d2::Area& area, const Vector3d& vector, const BuilderFrame& frame)
{
    BodyBuilder builder;
    builder.addSweptArea(area, vector);
    // After a failed sweep there is nothing to place, and the error has already been logged.
    if (hasShape(*builder.m_body)) {
        builder.placeAll(frame);
    }
    return builder;
}

BodyBuilder BodyBuilder::sheet(const d2::InnerOuterPolygon& polygon, double thickness, const BuilderFrame& frame)
{
    return sheet(d2::createArea(polygon), Vector3d(0, 0, -thickness), frame);
}

BodyBuilder BodyBuilder::sheet(const d2::InnerOuterPolygon& polygon, const Vector3d& vector, const BuilderFrame& frame)
{
    return sheet(d2::createArea(polygon), vector, frame);
}

namespace {

// The kit's merge codes: 1 union, 2 intersection, 3 the target less the tool,
// 4 the general fuse (the fourth kind, which keeps the other body where one of
// them is empty, as a union would), 6 the tool less the target and 0 the split
// of the target by the tool.
kit::MergeKind mergeKindOfCode(int code)
{
    switch (code) {
    case 0:
        return kit::MergeKind::split;
    case 1:
        return kit::MergeKind::unite;
    case 2:
        return kit::MergeKind::intersect;
    case 3:
        return kit::MergeKind::subtract;
    case 4:
        return kit::MergeKind::fuseKeepingPieces;
    // Of the codes mergeCode can return, only 6 arrives here.
    default:
        return kit::MergeKind::subtractFromOther;
    }
}

} // namespace

// Translates an operation index into a merge code: index 2 gives 3, a subtraction, and index 4
// gives 0, the split. Indices 3 and 6 share code 4, and indices 1 and 7 share code 2.
int BodyBuilder::mergeCode(int index)
{
    static constexpr int codes[] = { 1, 2, 3, 4, 0, 6, 4, 2 };
    if (index < 0 || index > 7) {
        throw NKexception("Body builder: merge operation " + std::to_string(index) + " is not one of 0 to 7");
    }
    return codes[index];
}

// The result replaces the target's body. The tool is passed as a copy, so its builder keeps its
// shape. A bad index throws before either body is touched.
void BodyBuilder::merge(int index, BodyBuilder& target, BodyBuilder& tool)
{
    const kit::MergeKind kind = mergeKindOfCode(mergeCode(index));
    if (!kit::mergeBodies(*target.m_body, kit::Body(*tool.m_body), kind)) {
        spdlog::error("Body builder: the Boolean merge failed; the body is emptied");
        *target.m_body = kit::Body(1e-4);
    }
}

std::shared_ptr<Brep> BodyBuilder::toBrep(BodyBuilder& builder)
{
    // The body is moved out, and the builder then gets a fresh empty one so that it stays usable.
    kit::Body body = std::move(*builder.m_body);
    *builder.m_body = kit::Body(1e-4);
    return Brep::fromKitBody(std::move(body));
}

} // namespace nkgeo::d3
