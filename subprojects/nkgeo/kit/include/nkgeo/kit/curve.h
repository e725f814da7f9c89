#pragma once
// A curve of the geometry kit, shared by reference count: copies of a handle
// share the curve, so ownership never has to be handed over.

#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <memory>

namespace nkgeo::d2 {
class Segment;
}

namespace nkgeo::kit {

class Curve {
public:
    struct Impl;

    Curve() = default;
    explicit Curve(std::shared_ptr<const Impl> impl)
        : m_impl(std::move(impl))
    {
    }

    bool isNull() const { return m_impl == nullptr; }
    explicit operator bool() const { return !isNull(); }
    const Impl& impl() const { return *m_impl; }

private:
    std::shared_ptr<const Impl> m_impl;
};

// The straight line from a to b; null when the points coincide.
Curve lineCurve(const Point3d& a, const Point3d& b);
// The arc about `center` in the plane z = center.z from angle a0 to a1 (degrees,
// counter-clockwise); 0 to 360 is the full circle. Null for a radius below 1e-12.
Curve arcCurve(const Point3d& center, double radius, double a0, double a1);
// The curve of a segment in the plane z = 0: a line, or an arc from the angle of
// its start to the angle of its end (a clockwise arc runs from its end to its
// start); an arc whose ends are closer than 1e-4 is the full circle.
Curve segmentCurve(const d2::Segment& segment);
// Rebinds the handle to a copy of its curve mapped by p -> origin + p.x X + p.y Y
// + p.z (X x Y), X made unit and Y unit and perpendicular to it. Other handles
// to the old curve keep it unchanged. False (handle unchanged) on failure.
bool transformCurve(Curve& curve, const Point3d& origin, const Vector3d& xAxis, const Vector3d& yAxis);
// Point at the normalised parameter t in [0, 1] of the curve's range.
Point3d curvePoint(const Curve& curve, double t);

} // namespace nkgeo::kit
