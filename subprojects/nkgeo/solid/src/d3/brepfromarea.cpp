/*
 * Builds solids by having the kit sweep a planar area along a vector and wrapping the resulting
 * body in a Brep; a sheet is such a sweep along negative z.
 */
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/sheetassembly.h>
#include <nkgeo/kit/primitives.h>

#include <cmath>

namespace nkgeo::d3 {

std::shared_ptr<Brep> Brep::fromKitBody(kit::Body body)
{
    return Brep::create(std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(std::move(body))));
}

std::shared_ptr<Brep> Brep::fromArea(const d2::Area& area, const Vector3d& vector)
{
    const double s = vector.x() * vector.x() + vector.y() * vector.y() + vector.z() * vector.z();
    const double length = std::sqrt(s);
    Vector3d direction = vector;
    // A vector shorter than 1e-12 has no usable direction, so z stands in while the tiny length is
    // kept. (0, 0, -2) gives direction (0, 0, -1) and length 2.
    if (s < 1e-24) {
        direction = Vector3d(0, 0, 1);
    } else if (std::abs(s - 1.0) > 1e-24) {
        direction = Vector3d(vector.x() / length, vector.y() / length, vector.z() / length);
    }
    const kit::Body* faces = area.body();
    // An area without a body yields the same body as a default-constructed Brep.
    return fromKitBody(faces ? kit::makePrism(*faces, direction, length) : kit::Body(1e-4));
}

std::shared_ptr<Assembly> createSheetAssembly(
    const d2::InnerOuterPolygon& polygon, double thickness, const std::string& name)
{
    auto node = Assembly::create();
    node->setBrep(Brep::fromArea(d2::createArea(polygon), Vector3d(0, 0, -thickness)));
    node->name = name;
    return node;
}

} // namespace nkgeo::d3
