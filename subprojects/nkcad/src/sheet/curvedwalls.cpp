#include <nkcad/sheet/curvedwalls.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facesamples.h>
#include <nkgeo/d3/surfacebound.h>

#include <array>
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

// The normalised parameters that the curvature at (s, s) is taken from: the
// four neighbours of the central differences, then the point itself.
constexpr std::size_t perSample = 5;
std::array<nkgeo::Point2d, perSample> stencil(double s)
{
    return { nkgeo::Point2d(s + step, s), nkgeo::Point2d(s - step, s), nkgeo::Point2d(s, s + step),
        nkgeo::Point2d(s, s - step), nkgeo::Point2d(s, s) };
}

// K = ((Nu x Nv) . N) / ((Xu x Xv) . N): the change of the surface normal over
// the change of the surface, both in the same parameters, so that their scale
// cancels. x and n hold the points and normals of the stencil.
std::optional<double> gaussianCurvature(const Point3d* x, const Vector3d* n)
{
    const Vector3d xu = x[0] - x[1];
    const Vector3d xv = x[2] - x[3];
    const Vector3d nu = n[0] - n[1];
    const Vector3d nv = n[2] - n[3];
    const double area = dot(cross(xu, xv), n[4]);
    const double turn = dot(cross(nu, nv), n[4]);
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
    // All samples at once: the face's parameter box is then found once.
    std::vector<nkgeo::Point2d> uv;
    for (const double s : samples) {
        const auto at = stencil(s);
        uv.insert(uv.end(), at.begin(), at.end());
    }
    const std::vector<Point3d> points = nkgeo::d3::facePoints(brep, f, uv);
    const std::vector<Vector3d> normals = nkgeo::d3::faceNormals(brep, f, uv);
    for (std::size_t i = 0; i < std::size(samples); ++i) {
        const auto k = gaussianCurvature(&points[perSample * i], &normals[perSample * i]);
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
    const double within = acrossTolerance * thickness;
    // The exact search is the cost of this check; a face whose whole surface
    // stays farther than the tolerance from the point cannot be the one across.
    std::vector<nkgeo::kit::SurfaceBound> bounds;
    bounds.reserve(curved.size());
    for (const FaceDescriptor g : curved) {
        bounds.push_back(nkgeo::d3::surfaceBound(brep, g));
    }
    for (const FaceDescriptor f : curved) {
        const Point3d p = nkgeo::d3::facePoint(brep, f, 0.5, 0.5);
        const Vector3d n = nkgeo::d3::faceNormal(brep, f, 0.5, 0.5);
        if (!finite(p) || !finite(Point3d::fromVector(n))) {
            continue;
        }
        for (const double side : { 1.0, -1.0 }) {
            const Point3d q = p + (side * thickness) * n;
            for (std::size_t k = 0; k < curved.size(); ++k) {
                const FaceDescriptor g = curved[k];
                if (g == f) {
                    continue;
                }
                // The slack covers the rounding of the bound, far below any
                // tolerance of the body.
                const double slack = 1e-9 * (1.0 + norm(q.toVector()) + bounds[k].radius + bounds[k].tube);
                if (nkgeo::kit::distanceLowerBound(bounds[k], q) > within + slack) {
                    continue;
                }
                const Point3d c = nkgeo::d3::closestFacePoint(brep, g, q);
                if (c.x() == nkgeo::d3::undefinedValue || !finite(c)) {
                    continue;
                }
                if (norm(c - q) < within) {
                    return std::pair { f, g };
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace nkcad
