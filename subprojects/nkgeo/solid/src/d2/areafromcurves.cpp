/*
 * Builds areas by handing loose curves to the kit, which finds the faces they bound. The other two
 * functions go back to the same step: they read the edge curves of an existing area and build from
 * them anew, either all together or one area for each face. The tolerance of the source area is
 * passed along and clamped again on the way.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/indexedbody.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace nkgeo::d2 {
namespace {

constexpr const char* inaccuracyWarning = "Large inaccuracy in smlib functionality during area creation.";

double clampedTolerance(double t)
{
    if (t > 1e-3) {
        t = 1e-3;
    }
    // Written as a negation so that NaN also becomes 1e-4. Thus 5e-3 gives 1e-3, 5e-4 stays, and 0
    // gives 1e-4.
    if (!(t >= 1e-4)) {
        t = 1e-4;
    }
    return t;
}

} // namespace

Area createAreaFromCurves(std::vector<kit::Curve> curves, double tolerance)
{
    // Empty entries stand for segments the kit refused, which createArea passes on as they are.
    std::erase_if(curves, [](const kit::Curve& c) { return c.isNull(); });
    Area result(clampedTolerance(tolerance));
    kit::Body& body = *result.body();
    const kit::FacesFromCurves made = kit::addFacesFromCurves(body, curves, body.tolerance());
    if (made.planeFound) {
        const Vector3d n = made.planeNormal;
        // Compares the squared cosine of the tilt with 0.99999 squared, which needs no unit normal
        // and accepts normals pointing up or down. The warning starts at a tilt of about 0.26
        // degrees; the area is returned all the same.
        if (n.z() * n.z() < 0.9999800001000001 * (n.x() * n.x() + n.y() * n.y() + n.z() * n.z())) {
            spdlog::warn(inaccuracyWarning);
        }
        if (std::abs(made.planePoint.z()) >= 1e-4) {
            spdlog::warn(inaccuracyWarning);
        }
    }
    // Curves that close no loop leave the area without faces; that is the
    // answer, not a fault worth a log line.
    return result;
}

Area rebuildFromEdgeCurves(const Area& area)
{
    const kit::Body* body = area.body();
    if (!body) {
        return Area();
    }
    const kit::IndexedBody indexed(*body);
    std::vector<kit::Curve> curves;
    for (const auto& face : indexed.topology().faces) {
        for (const auto& loop : face.loops) {
            for (const auto& use : loop.coedges) {
                // One curve is added per use, so an edge used twice goes in twice;
                // splitIntoFaceAreas removes such repeats within a face.
                curves.push_back(kit::edgeBSplineCurve(indexed, use.edge));
            }
        }
    }
    return createAreaFromCurves(std::move(curves), area.tolerance());
}

std::vector<Area> splitIntoFaceAreas(const Area& area)
{
    const kit::Body* body = area.body();
    if (!body) {
        return {};
    }
    const kit::IndexedBody indexed(*body);
    const auto& faces = indexed.topology().faces;
    if (faces.empty()) {
        const Box2d box = area.tightBoundingBox();
        // No faces and yet an extent means that the body holds geometry bounding no region, which
        // is reported instead of being returned as an empty list.
        if (box.lower.x() <= box.upper.x() && box.lower.y() <= box.upper.y()) {
            throw NKexception("Broken area encountered.");
        }
        return {};
    }
    std::vector<Area> result;
    result.reserve(faces.size());
    for (const auto& face : faces) {
        std::vector<std::uint32_t> edges;
        for (const auto& loop : face.loops) {
            for (const auto& use : loop.coedges) {
                if (std::find(edges.begin(), edges.end(), use.edge) == edges.end()) {
                    edges.push_back(use.edge);
                }
            }
        }
        std::vector<kit::Curve> curves;
        curves.reserve(edges.size());
        for (const auto e : edges) {
            curves.push_back(kit::edgeBSplineCurve(indexed, e));
        }
        // Each face is built from its own curves only, so its holes are found again from the
        // curves of its inner loops.
        result.push_back(createAreaFromCurves(std::move(curves), area.tolerance()));
    }
    return result;
}

} // namespace nkgeo::d2
