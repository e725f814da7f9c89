#include <nkcad/sheet/curvedwalls.h>
#include <nkgeo/d3/brepgeometry.h>

#include <cmath>

namespace nkcad {
namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::FaceDescriptor;

// Steps of the central differences, in the face's normalised parameters.
constexpr double step = 1e-3;
// Where the curvature is sampled: away from the boundary, where parameters
// may degenerate (the poles of a sphere).
constexpr double samples[] = { 0.25, 0.5, 0.75 };
// Curvature radii beyond a thousand units count as flat: the rounding of the
// differences stays far below.
constexpr double flatCurvature = 1e-6;
// A point across the material lies this share of the thickness off the face it should meet.
constexpr double acrossTolerance = 0.05;

bool finite(const Point3d& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// K = ((Nu x Nv) . N) / ((Xu x Xv) . N): the change of the surface normal over
// the change of the surface, both in the same parameters, so that their scale cancels.
std::optional<double> gaussianCurvature(const nkgeo::d3::Brep& brep, FaceDescriptor f, double u, double v)
{
    const auto point = [&](double a, double b) { return nkgeo::d3::facePoint(brep, f, a, b); };
    const auto normal = [&](double a, double b) { return nkgeo::d3::faceNormal(brep, f, a, b); };
    const Vector3d xu = point(u + step, v) - point(u - step, v);
    const Vector3d xv = point(u, v + step) - point(u, v - step);
    const Vector3d nu = normal(u + step, v) - normal(u - step, v);
    const Vector3d nv = normal(u, v + step) - normal(u, v - step);
    const Vector3d n = normal(u, v);
    const double area = dot(cross(xu, xv), n);
    const double turn = dot(cross(nu, nv), n);
    if (!std::isfinite(area) || !std::isfinite(turn) || std::abs(area) < 1e-300) {
        return std::nullopt;
    }
    return turn / area;
}

bool isDoublyCurved(const nkgeo::d3::Brep& brep, FaceDescriptor f)
{
    if (nkgeo::d3::isPlanar(brep, f)) {
        return false;
    }
    for (const double s : samples) {
        const auto k = gaussianCurvature(brep, f, s, s);
        if (k && std::abs(*k) > flatCurvature) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<FaceDescriptor> doublyCurvedFaces(const nkgeo::d3::Brep& brep)
{
    std::vector<FaceDescriptor> faces;
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        if (isDoublyCurved(brep, FaceDescriptor(f))) {
            faces.push_back(FaceDescriptor(f));
        }
    }
    return faces;
}

std::optional<std::pair<FaceDescriptor, FaceDescriptor>> doublyCurvedWall(
    const nkgeo::d3::Brep& brep, const std::vector<FaceDescriptor>& curved, double thickness)
{
    if (!(thickness > 0.0)) {
        return std::nullopt;
    }
    for (const FaceDescriptor f : curved) {
        const Point3d p = nkgeo::d3::facePoint(brep, f, 0.5, 0.5);
        const Vector3d n = nkgeo::d3::faceNormal(brep, f, 0.5, 0.5);
        if (!finite(p) || !finite(Point3d::fromVector(n))) {
            continue;
        }
        for (const double side : { 1.0, -1.0 }) {
            const Point3d q = p + (side * thickness) * n;
            for (const FaceDescriptor g : curved) {
                if (g == f) {
                    continue;
                }
                const Point3d c = nkgeo::d3::closestFacePoint(brep, g, q);
                if (c.x() == nkgeo::d3::undefinedValue || !finite(c)) {
                    continue;
                }
                if (norm(c - q) < acrossTolerance * thickness) {
                    return std::pair { f, g };
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace nkcad
