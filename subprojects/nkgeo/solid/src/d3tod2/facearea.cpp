#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/facearea.h>
#include <nkgeo/elementary.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/kit/mappedcurve.h>
#include <nkgeo/valueops.h>
#include <nkgeo/volume/unbendvolume.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace nkgeo::d3tod2 {
namespace {

// The unbend volume seen by the kit as a map of space. Points on the seam
// half-plane, where the angle jumps from pi to -pi, take the side `branch` asks
// for (+1 or -1), or else the side of the curve's neighbouring point, or else
// (a curve that runs along the seam) `faceSide`, the side the face lies on.
class VolumeMap : public kit::SpaceMap {
public:
    explicit VolumeMap(const volume::IwUnbendVolume& v, int branch = 0, int faceSide = 0)
        : m_volume(v)
        , m_branch(branch)
        , m_faceSide(faceSide)
    {
    }

    bool evaluate(const Point3d& p, const Vector3d* d, int order, Point3d& image, Vector3d* imageDerivatives,
        const Point3d* inside) const override
    {
        if (m_volume.EvaluateAlongCurve(p, d, order, image, imageDerivatives) != volume::IW_SUCCESS) {
            return false;
        }
        const Point3d q = m_volume.toFrame(p);
        if (q.x() < 0.0 && onSeamLine(q)) {
            int side = m_branch;
            if (side == 0 && inside) {
                // Only a neighbour off the seam tells a side: one on it (within
                // the same rounding) may sit on either.
                const Point3d qi = m_volume.toFrame(*inside);
                side = qi.x() < 0.0 && !onSeamLine(qi) ? (qi.y() > 0.0 ? 1 : -1) : 0;
            }
            if (side == 0) {
                side = m_faceSide;
            }
            const int current = std::atan2(q.y(), q.x()) > 0.0 ? 1 : -1;
            if (side != 0 && side != current) {
                image += (2.0 * std::numbers::pi * m_volume.neutralDist() * side) * m_volume.binormal();
            }
        }
        return true;
    }

private:
    static bool onSeamLine(const Point3d& q) { return std::abs(q.y()) <= 1e-9 * std::max(1.0, std::abs(q.x())); }

    const volume::IwUnbendVolume& m_volume;
    int m_branch;
    int m_faceSide;
};

Vector3d column(const CoordinateSystem3d& frame, std::size_t c)
{
    return Vector3d { frame.rotationMatrix(0, c), frame.rotationMatrix(1, c), frame.rotationMatrix(2, c) };
}

// The edge's curve as a B-spline, moved into the frame's coordinates.
kit::Curve edgeCurveInFrame(const d3::Brep& brep, d3::EdgeDescriptor edge, const CoordinateSystem3d& frame)
{
    const kit::Curve curve = kit::edgeBSplineCurve(brep.topology().indexed(), edge);
    return kit::curveInFrame(
        curve, Point3d::fromVector(frame.origin), column(frame, 0), column(frame, 1), column(frame, 2));
}

} // namespace

d2::Area loopsArea(const d3::Brep& brep, d3::FaceUseDescriptor faceUse, const CoordinateSystem3d& frame,
    bool withOuterLoop, const std::optional<std::vector<d3::LoopUseDescriptor>>& selectedInnerLoops)
{
    std::vector<d3::LoopUseDescriptor> loops;
    if (withOuterLoop) {
        loops.push_back(brep.outerLoopUse(faceUse));
    }
    if (selectedInnerLoops) {
        loops.insert(loops.end(), selectedInnerLoops->begin(), selectedInnerLoops->end());
    } else {
        const auto inner = brep.loopUses(faceUse);
        loops.insert(loops.end(), inner.begin(), inner.end());
    }
    std::vector<d3::EdgeDescriptor> edges;
    for (const auto loop : loops) {
        for (const auto use : brep.edgeUses(loop)) {
            edges.push_back(brep.edgeOf(use));
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<kit::Curve> curves;
    curves.reserve(edges.size());
    for (const auto e : edges) {
        curves.push_back(edgeCurveInFrame(brep, e, frame));
    }
    return d2::createAreaFromCurves(std::move(curves), d3::tolerance(brep));
}

d2::Area unbendFace(const d3::Brep& brep, d3::FaceDescriptor face, const CoordinateSystem3d& frame, double signedRadius)
{
    const d3::FaceUseDescriptor front = d3::Brep::faceUses(face).first;
    std::vector<d3::EdgeUseDescriptor> uses = brep.edgeUses(brep.outerLoopUse(front));
    for (const auto loop : brep.loopUses(front)) {
        const auto inner = brep.edgeUses(loop);
        uses.insert(uses.end(), inner.begin(), inner.end());
    }
    const volume::IwUnbendVolume unbend(Point3d(0.0, 0.0, signedRadius), Vector3d { 0.0, 1.0, 0.0 },
        Vector3d { 0.0, 0.0, signedRadius > 0.0 ? -1.0 : 1.0 }, std::abs(signedRadius), 0.01);
    // A seam edge (used twice by the face) bounds a full-turn face on both sides:
    // its first use is developed onto one end of the flat face, its second onto the other.
    std::map<d3::EdgeDescriptor, int> seen;
    for (const auto use : uses) {
        ++seen[brep.edgeOf(use)];
    }
    // A face ending on the seam (a half-turn face) has edges that run along
    // it; they belong on the side of the rest of the face.
    const Point3d centre = unbend.toFrame(inverted(frame) * d3::facePoint(brep, face, 0.5, 0.5));
    const int faceSide = centre.y() > 1e-9 ? 1 : (centre.y() < -1e-9 ? -1 : 0);
    std::vector<kit::Curve> curves;
    curves.reserve(uses.size());
    for (const auto use : uses) {
        const d3::EdgeDescriptor edge = brep.edgeOf(use);
        int branch = 0;
        if (seen[edge] >= 2) {
            branch = seen[edge] == 2 ? 1 : -1;
            seen[edge] = 3;
        }
        const VolumeMap map(unbend, branch, faceSide);
        curves.push_back(kit::mappedCurve(edgeCurveInFrame(brep, edge, frame), map, mappedCurveTolerance));
    }
    return d2::createAreaFromCurves(std::move(curves), d3::tolerance(brep));
}

kit::Curve mappedCurve(const kit::Curve& curve, const volume::IwUnbendVolume& volume)
{
    const VolumeMap map(volume);
    return kit::mappedCurve(curve, map, mappedCurveTolerance);
}

} // namespace nkgeo::d3tod2
