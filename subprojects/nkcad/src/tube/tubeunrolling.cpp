#include <nkcad/bendgraph/facesurface.h>
#include <nkcad/tube/tubeunrolling.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/facearea.h>

#include <cmath>
#include <numbers>
#include <variant>

namespace nkcad {
namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;

Vector3d column(const nkgeo::CoordinateSystem3d& frame, std::size_t c)
{
    return Vector3d { frame.rotationMatrix(0, c), frame.rotationMatrix(1, c), frame.rotationMatrix(2, c) };
}

void setColumn(nkgeo::CoordinateSystem3d& frame, std::size_t c, const Vector3d& v)
{
    for (std::size_t r = 0; r < 3; ++r) {
        frame.rotationMatrix(r, c) = v[r];
    }
}

nkgeo::d3::CylinderShape cylinderOf(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor use)
{
    const auto shape = recognizeFaceUseSurface(brep, use);
    if (!shape) {
        throw std::bad_variant_access();
    }
    return std::get<nkgeo::d3::CylinderShape>(*shape);
}

} // namespace

nkgeo::CoordinateSystem3d tubeFaceFrame(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse)
{
    const auto cylinder = cylinderOf(brep, faceUse);
    const auto face = nkgeo::d3::Brep::faceOf(faceUse);
    const nkgeo::Box2d box = nkgeo::d3::faceParameterBox(brep, face);
    const Point3d p = nkgeo::d3::facePoint(
        brep, face, (box.lower.x() + box.upper.x()) / 2.0, (box.lower.y() + box.upper.y()) / 2.0);
    const Vector3d a = normalized(cylinder.axisPoint - cylinder.center);
    const Point3d foot = cylinder.center + dot(p - cylinder.center, a) * a;
    const Vector3d z = normalized(foot - p);
    const Vector3d x = normalized(cross(a, z));
    nkgeo::CoordinateSystem3d frame;
    frame.origin = p.toVector();
    setColumn(frame, 0, x);
    setColumn(frame, 1, a);
    setColumn(frame, 2, z);
    return frame;
}

std::optional<nkgeo::d2::InnerOuterPolygon> unrollCylinderFaces(
    const nkgeo::d3::Brep& brep, const std::vector<nkgeo::d3::FaceUseDescriptor>& faceUses)
{
    if (faceUses.empty()) {
        return std::nullopt;
    }
    const double r = std::sqrt(cylinderOf(brep, faceUses.front()).squaredRadius);
    const nkgeo::CoordinateSystem3d first = tubeFaceFrame(brep, faceUses.front());
    const Point3d p = Point3d::fromVector(first.origin);
    const Vector3d t = column(first, 0), a = column(first, 1), n = column(first, 2);
    const Point3d c = p + r * n;
    nkgeo::d2::Area band;
    try {
        for (std::size_t i = 0; i < faceUses.size(); ++i) {
            nkgeo::CoordinateSystem3d frame = tubeFaceFrame(brep, faceUses[i]);
            // The fitted axis of a face follows its parametrisation. A face whose
            // axis points the other way is developed in the frame turned half a
            // turn about its normal, or its cut-outs would land mirrored.
            if (dot(column(frame, 1), a) < 0.0) {
                setColumn(frame, 0, -1.0 * column(frame, 0));
                setColumn(frame, 1, -1.0 * column(frame, 1));
            }
            const Point3d q = Point3d::fromVector(frame.origin);
            const double angle = i == 0 ? -std::numbers::pi / 2.0 : std::atan2(dot(n, q - c), dot(t, q - c));
            const double axial = dot(a, q - p);
            nkgeo::d2::Area flat = nkgeo::d3tod2::unbentFaceArea(brep, nkgeo::d3::Brep::faceOf(faceUses[i]), frame, r);
            nkgeo::CoordinateSystem2d place;
            place.origin = nkgeo::Vector2d { angle * r, axial };
            flat.transform(place);
            band.booleanOperation(std::move(flat), 0, 1);
        }
    } catch (const NKexception&) {
        return std::nullopt;
    }
    auto polygons = nkgeo::d2::innerOuterPolygons(band, 1e-4, 1e-4, 1e-4);
    if (polygons.size() != 1) {
        return std::nullopt;
    }
    // (x, y) -> (-y, x): the axis along x, the circumference along y.
    nkgeo::CoordinateSystem2d quarterTurn;
    quarterTurn.rotationMatrix(0, 0) = 0.0;
    quarterTurn.rotationMatrix(1, 0) = 1.0;
    quarterTurn.rotationMatrix(0, 1) = -1.0;
    quarterTurn.rotationMatrix(1, 1) = 0.0;
    return nkgeo::d2::transform(std::move(polygons.front()), quarterTurn);
}

std::optional<nkgeo::d2::InnerOuterPolygon> unrollOuterFaces(const CircularTube& tube)
{
    const auto& uses = tube.outerFaceUses();
    return unrollCylinderFaces(*tube.brep(), std::vector<nkgeo::d3::FaceUseDescriptor>(uses.begin(), uses.end()));
}

std::optional<nkgeo::d2::InnerOuterPolygon> unrollInnerFaces(const CircularTube& tube)
{
    const auto& uses = tube.innerFaceUses();
    return unrollCylinderFaces(*tube.brep(), std::vector<nkgeo::d3::FaceUseDescriptor>(uses.begin(), uses.end()));
}

} // namespace nkcad
