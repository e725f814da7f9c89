/*
 * Derives a circular tube's radius, axis and wall thickness from cylinders fitted to the first
 * outer and first inner face use. The measurements need a body and a face use in each list they
 * read; an empty list throws.
 */
#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/sheet/circulartube.h>
#include <nkgeo/d3/brepgeometry.h>

#include <cmath>
#include <stdexcept>
#include <variant>

namespace nkcad {
namespace {

nkgeo::d3::FaceUseDescriptor first(const CircularTube::FaceUses& uses)
{
    if (uses.empty()) {
        throw std::out_of_range("circular tube without faces");
    }
    return uses.front();
}

nkgeo::d3::CylinderShape cylinder(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor use, double tolerance)
{
    const auto shape = nkgeo::d3::surfaceShape(brep, nkgeo::d3::Brep::faceOf(use), tolerance);
    if (!shape) {
        // The same exception std::get throws for a shape that is not a cylinder, so callers see
        // one type for both cases.
        throw std::bad_variant_access();
    }
    return std::get<nkgeo::d3::CylinderShape>(*shape);
}

// The axis of the cylinder fitted to the first outer face use: its end point
// less its start point.
nkgeo::Vector3d tubeAxisDirection(const nkgeo::d3::Brep& brep, const CircularTube::FaceUses& outer)
{
    const auto c = cylinder(brep, first(outer), surfaceFitTolerance);
    // Not normalised: from (0,0,1) to (0,0,5) the result is (0,0,4).
    return c.axisPoint - c.center;
}

} // namespace

CircularTube::FaceUses CircularTube::faceUses() const
{
    FaceUses all;
    all.reserve(m_outer.size() + m_inner.size() + m_connecting.size());
    all.insert(all.end(), m_outer.begin(), m_outer.end());
    all.insert(all.end(), m_inner.begin(), m_inner.end());
    all.insert(all.end(), m_connecting.begin(), m_connecting.end());
    return all;
}

double CircularTube::outerRadius() const
{
    return std::sqrt(cylinder(*m_brep, first(m_outer), surfaceFitTolerance).squaredRadius);
}

nkgeo::Vector3d CircularTube::axisDirection() const
{
    return tubeAxisDirection(*m_brep, m_outer);
}

double CircularTube::wallThickness() const
{
    const double outer = cylinder(*m_brep, first(m_outer), 1e-4).squaredRadius;
    const double inner = cylinder(*m_brep, first(m_inner), 1e-4).squaredRadius;
    // The roots are taken before subtracting: squared radii 25 and 16 give 5 - 4 = 1, not the root
    // of 9.
    return std::sqrt(outer) - std::sqrt(inner);
}

std::pair<nkgeo::Point3d, nkgeo::Point3d> CircularTube::axis() const
{
    const auto c = cylinder(*m_brep, first(m_outer), 1e-4);
    return { c.center, c.axisPoint };
}

} // namespace nkcad
