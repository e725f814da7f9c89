// Construction, parameters, copies and identity of the unbend volume.
#include <nkgeo/volume/unbendvolume.h>

#include <cmath>
#include <numbers>

namespace nkgeo::volume {
namespace {

// Below this the angle between axis and mid direction counts as exactly 90 or 0 degrees.
constexpr double angleTolerance = 1.7453292519943296e-6;

// Unit length unless (nearly) zero; `zero` tells which.
Vector3d normalizedOrZero(const Vector3d& v, bool& zero)
{
    const double n2 = squaredNorm(v);
    zero = n2 < 1e-24;
    if (zero) {
        return v;
    }
    if (std::abs(n2 - 1.0) > 1e-24) {
        return v / std::sqrt(n2);
    }
    return v;
}

// A unit vector orthogonal to the unit vector n.
Vector3d completion(const Vector3d& n)
{
    Vector3d c { -n.z(), 0.0, n.x() };
    if (norm(c) < 1e-12) {
        c = Vector3d { n.y(), -n.x(), 0.0 };
    }
    return normalized(c);
}

// acos of the normalised dot product when it is small, asin of the normalised
// cross product otherwise, where acos loses precision.
double vectorAngle(const Vector3d& a, const Vector3d& b)
{
    const double la = norm(a), lb = norm(b);
    const double d = dot(a, b) / (la * lb);
    if (std::abs(d) < 0.8) {
        return std::acos(d);
    }
    const double s = std::min(1.0, norm(cross(a, b)) / (la * lb));
    const double angle = std::asin(s);
    return d < 0.0 ? std::numbers::pi - angle : angle;
}

} // namespace

IwUnbendVolume::IwUnbendVolume(
    const Point3d& origin, const Vector3d& axis, const Vector3d& midDir, double neutralDist, double singularityTol)
{
    m_singularityTol = std::max(singularityTol, IW_ZONE_TOL_3D);
    m_neutralDist = neutralDist < m_singularityTol ? 1.0 : neutralDist;

    bool axisZero = false, midZero = false;
    Vector3d a = normalizedOrZero(axis, axisZero);
    if (axisZero) {
        a = Vector3d { 0.0, 0.0, 1.0 };
    }
    Vector3d m = normalizedOrZero(midDir, midZero);
    if (midZero || axisZero) {
        m = cross(completion(a), a);
    }
    const double alpha = vectorAngle(a, m);
    if (std::abs(alpha - std::numbers::pi / 2.0) < angleTolerance) {
        // taken as orthogonal as it is
    } else if (std::min(alpha, std::numbers::pi - alpha) < angleTolerance) {
        a = completion(m);
    } else {
        m = normalized(cross(a, cross(m, a)));
    }
    setFrame(origin, m, cross(a, m), a);
}

int IwUnbendVolume::CreateUnbendVolume(const Point3d& origin, const Vector3d& axis, const Vector3d& midDir,
    double neutralDist, double singularityTol, std::unique_ptr<IwUnbendVolume>& out)
{
    out = std::make_unique<IwUnbendVolume>(origin, axis, midDir, neutralDist, singularityTol);
    return IW_SUCCESS;
}

void IwUnbendVolume::setFrame(const Point3d& origin, const Vector3d& x, const Vector3d& y, const Vector3d& z)
{
    m_origin = origin;
    m_x = x;
    m_y = y;
    m_z = z;
    // The inverse of the matrix with columns x, y, z: its rows are the cross
    // products of the other two columns over the determinant.
    const double det = dot(x, cross(y, z));
    if (det != 0.0 && std::isfinite(det)) {
        m_inv[0] = cross(y, z) / det;
        m_inv[1] = cross(z, x) / det;
        m_inv[2] = cross(x, y) / det;
    } else {
        m_inv[0] = m_inv[1] = m_inv[2] = Vector3d {};
    }
}

int IwUnbendVolume::GetUnbendParameters(
    Point3d& origin, Vector3d& axis, Vector3d& midDir, double& neutralDist, double& singularityTol) const
{
    origin = m_origin;
    axis = m_z;
    midDir = m_x;
    neutralDist = m_neutralDist;
    singularityTol = m_singularityTol;
    return IW_SUCCESS;
}

int IwUnbendVolume::SetUnbendParameters(
    const Point3d& origin, const Vector3d& axis, const Vector3d& midDir, double neutralDist, double singularityTol)
{
    setFrame(origin, midDir, cross(axis, midDir), axis);
    m_singularityTol = std::max(singularityTol, IW_ZONE_TOL_3D);
    m_neutralDist = neutralDist < m_singularityTol ? 1.0 : neutralDist;
    return IW_SUCCESS;
}

int IwUnbendVolume::MakeCopy(std::unique_ptr<IwUnbendVolume>& out) const
{
    out = std::make_unique<IwUnbendVolume>(*this);
    return IW_SUCCESS;
}

bool IwUnbendVolume::IsEqual(const IwUnbendVolume& other) const
{
    if (this == &other) {
        return true;
    }
    return m_origin == other.m_origin && m_x == other.m_x && m_y == other.m_y && m_z == other.m_z
        && m_neutralDist == other.m_neutralDist && std::abs(m_singularityTol - other.m_singularityTol) <= 1e-12;
}

} // namespace nkgeo::volume
