/*
 * Builds the flat area of one flange and the outlines of the features on it, both in a frame of
 * the flange's faces. The area starts from the face loops without the pocket rims, and
 * countersinks are then closed down to their measured radius by adding rings. The outlines are
 * gathered separately, per feature, and only for features recorded on the requested side. Vertex
 * numbers mean something only within one side's graph, so a vertex must be used together with its
 * side.
 */
#include <nkcad/bendgraph/flangearea.h>
#include <nkcad/features/featurerims.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3tod2/facearea.h>
#include <nkgeo/d3tod2/looppolygon.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace nkcad::bendgraph {

namespace {

constexpr double polygonTolerance = 1e-4;

nkgeo::d2::Polygon loopPolygon(
    const nkgeo::d3::Brep& brep, nkgeo::d3::LoopUseDescriptor loopUse, const nkgeo::CoordinateSystem3d& frame)
{
    return nkgeo::d3tod2::createPolygon(nullptr, brep, loopUse, polygonTolerance, polygonTolerance, frame, -1);
}

// Halves the sweep in the arc's own direction. Counter-clockwise from 170 to -170 degrees the raw
// difference is -340; adding a full turn gives 20 and the middle at 180. Equal end points count as
// a full circle.
nkgeo::Point2d arcMiddle(const nkgeo::d2::Segment& s)
{
    const double a0 = std::atan2(s.from[1] - s.center[1], s.from[0] - s.center[0]);
    double a1 = std::atan2(s.to[1] - s.center[1], s.to[0] - s.center[0]);
    const bool ccw = s.type == nkgeo::d2::Segment::Type::arcCcw;
    double sweep = a1 - a0;
    if (ccw && sweep <= 0) {
        sweep += 2 * std::numbers::pi;
    } else if (!ccw && sweep >= 0) {
        sweep -= 2 * std::numbers::pi;
    }
    const double mid = a0 + sweep / 2;
    return { s.center[0] + s.radius * std::cos(mid), s.center[1] + s.radius * std::sin(mid) };
}

} // namespace

// Arc middles are added to the corners so that a circle made of two arcs gives four points. One
// full arc gives only two, too few for the fit, and its own centre is used.
nkgeo::Point2d circleCentre(const nkgeo::d2::Polygon& polygon)
{
    std::vector<nkgeo::Point2d> points;
    for (const auto& s : polygon.segments) {
        points.push_back(s.from);
        if (s.isArc()) {
            points.push_back(arcMiddle(s));
        }
    }
    // Kasa fit: x^2 + y^2 + D x + E y + F = 0 by least squares, about the mean.
    double mx = 0;
    double my = 0;
    for (const auto& p : points) {
        mx += p[0];
        my += p[1];
    }
    const double n = static_cast<double>(points.size());
    if (points.size() >= 3) {
        mx /= n;
        my /= n;
        double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
        for (const auto& p : points) {
            // Measured from the mean, the linear sums vanish and a two by two system remains. For
            // (1, 0), (0, 1) and (-1, 0) the mean is (0, 1/3), the solution is (0, -1/3), and the
            // centre comes out as (0, 0).
            const double u = p[0] - mx;
            const double v = p[1] - my;
            suu += u * u;
            svv += v * v;
            suv += u * v;
            suuu += u * u * u;
            svvv += v * v * v;
            suvv += u * v * v;
            svuu += v * u * u;
        }
        const double det = suu * svv - suv * suv;
        // The determinant vanishes when the points lie on one line, where no circle is defined.
        if (std::abs(det) > 1e-18) {
            const double r1 = 0.5 * (suuu + suvv);
            const double r2 = 0.5 * (svvv + svuu);
            const double uc = (r1 * svv - r2 * suv) / det;
            const double vc = (suu * r2 - suv * r1) / det;
            return { mx + uc, my + vc };
        }
    }
    for (const auto& s : polygon.segments) {
        if (s.isArc()) {
            return s.center;
        }
    }
    return points.empty() ? nkgeo::Point2d {} : nkgeo::Point2d { mx / std::max(n, 1.0), my / std::max(n, 1.0) };
}

// Without a given frame, that of the flange's first face is used, so the result's coordinates
// depend on the order of the face uses.
nkgeo::d2::Area flangeArea(const SurfaceGraph& surfaceGraph, nkgraph::Vertex v, const Part& part,
    const std::optional<nkgeo::CoordinateSystem3d>& frame)
{
    const auto& faceUses = vertexFaceUses(surfaceGraph, v);
    if (faceUses.empty()) {
        return {};
    }
    const nkgeo::d3::Brep& brep = *surfaceGraph.brep();
    const nkgeo::CoordinateSystem3d faceFrame = frame ? *frame : faceUseFrame(brep, faceUses.front());

    // Rims of all pockets of the part are collected, not just those on this flange; rims of other
    // faces simply match no loop below.
    std::vector<nkgeo::d3::LoopUseDescriptor> pocketLoops;
    for (std::uint32_t i = 0; i < part.featureCount(); ++i) {
        if (const auto* pocket = std::get_if<Pocket>(&part.feature(i))) {
            pocketLoops.insert(pocketLoops.end(), pocket->rim.begin(), pocket->rim.end());
        }
    }
    // The binary search further down must use this same ordering on the 32-bit value, or it would
    // miss rims.
    std::sort(pocketLoops.begin(), pocketLoops.end(),
        [](auto a, auto b) { return static_cast<std::uint32_t>(a.value()) < static_cast<std::uint32_t>(b.value()); });

    nkgeo::d2::Area result;
    for (const auto faceUse : faceUses) {
        std::vector<nkgeo::d3::LoopUseDescriptor> loops;
        for (const auto loop : brep.loopUses(faceUse)) {
            if (!std::binary_search(pocketLoops.begin(), pocketLoops.end(), loop, [](auto a, auto b) {
                    return static_cast<std::uint32_t>(a.value()) < static_cast<std::uint32_t>(b.value());
                })) {
                loops.push_back(loop);
            }
        }
        // A rim left out of the loops cuts no hole, so the flange stays filled where the pocket
        // lies.
        result.booleanOperation(nkgeo::d3tod2::loopsArea(brep, faceUse, faceFrame, true, loops), 0, 1);
    }

    for (std::uint32_t i = 0; i < part.featureCount(); ++i) {
        requireElementValue(part.feature(i));
    }
    if (!part.isSheet()) {
        return result;
    }
    const Sheet& sheet = part.sheet();
    // The side is told by address: the graph passed in must be the sheet's own member, since a
    // copy of the upper graph would be taken for the lower side.
    const bool firstSide = &surfaceGraph == &sheet.surfaceGraph;
    std::vector<nkgeo::d2::Area> rings;
    for (std::uint32_t i = 0; i < part.featureCount(); ++i) {
        const auto* countersink = std::get_if<Countersinking>(&part.feature(i));
        if (countersink == nullptr) {
            continue;
        }
        // The two sides number their surfaces independently: a countersink
        // sunk from the other side is found through its partner surface, so
        // that it is not closed into an unrelated flange of this side.
        std::optional<nkgraph::Vertex> vertex = countersink->vertex;
        if ((countersink->upperSurfaceGraphFlag != 0) != firstSide) {
            vertex = firstSide ? oppositeUpperVertex(sheet, countersink->vertex)
                               : oppositeVertex(sheet, countersink->vertex);
        }
        // A countersink without a partner surface on this side is passed over here.
        if (!vertex || *vertex != v) {
            continue;
        }
        const auto measures = countersinkingMeasures(*countersink, sheet);
        if (!measures) {
            continue;
        }
        nkgeo::d2::Polygon opening = loopPolygon(*sheet.brep, measures->loopUse, faceFrame);
        const nkgeo::Point2d c = circleCentre(opening);
        const double rho = std::abs(measures->radius);
        // The circle is one arc that starts and ends at the same point; the sign of the measured
        // radius is dropped first.
        const nkgeo::Point2d start { c[0] + rho, c[1] };
        nkgeo::d2::Polygon circle(
            nkgeo::d2::Path { nkgeo::d2::Segment(start, start, c, nkgeo::d2::Segment::Type::arcCw) });
        // The ring is the region between the opening and the circle. With an opening of radius 5
        // and a measured radius of 3 it covers 3 to 5, and the flange keeps a hole of radius 3.
        nkgeo::d2::InnerOuterPolygon ring;
        ring.outerPolygon = std::move(opening);
        ring.innerPolygons.push_back(std::move(circle));
        rings.push_back(nkgeo::d2::createArea(nkgeo::d2::normalized(std::move(ring))));
    }
    // Every union with the flange costs as much as the flange has holes: the
    // small rings are united among themselves first, in pairs, and meet the
    // flange once.
    while (rings.size() > 1) {
        std::vector<nkgeo::d2::Area> next;
        next.reserve((rings.size() + 1) / 2);
        for (std::size_t i = 0; i + 1 < rings.size(); i += 2) {
            rings[i].booleanOperation(std::move(rings[i + 1]), 0, 1);
            next.push_back(std::move(rings[i]));
        }
        // An odd ring moves on unpaired, so five rings become three, then two, then one.
        if (rings.size() % 2 == 1) {
            next.push_back(std::move(rings.back()));
        }
        rings = std::move(next);
    }
    if (!rings.empty()) {
        result.booleanOperation(std::move(rings.front()), 0, 1);
    }
    return result;
}

// Unlike flangeArea, this does not look up partner surfaces: a feature appears only for the vertex
// and side it was recorded with. An empty result also stands for a part that is no sheet or a
// vertex without faces.
nkstd::vector<ProjectedFeature> projectFeatures(const Part& part, nkgraph::Vertex v, bool firstSide)
{
    nkstd::vector<ProjectedFeature> result;
    if (!part.isSheet()) {
        return result;
    }
    const Sheet& sheet = part.sheet();
    const SurfaceGraph& graph = firstSide ? sheet.surfaceGraph : sheet.lowerSurfaceGraph;
    const auto& faceUses = vertexFaceUses(graph, v);
    if (faceUses.empty()) {
        return result;
    }
    const nkgeo::d3::Brep& brep = *graph.brep();
    const nkgeo::CoordinateSystem3d frame = faceUseFrame(brep, faceUses.front());
    const std::int32_t side = firstSide ? 1 : 0;
    // The loops of one feature are strung together in a single segment list without a separator,
    // so the end of one segment need not be the start of the next.
    const auto append = [&](ProjectedFeature& feature, const nkgeo::d2::Polygon& polygon) {
        feature.outline.insert(feature.outline.end(), polygon.segments.begin(), polygon.segments.end());
    };
    for (std::uint32_t i = 0; i < part.featureCount(); ++i) {
        const Feature& feature = part.feature(i);
        requireElementValue(feature);
        if (const auto* pocket = std::get_if<Pocket>(&feature)) {
            // The flag is reduced to 0 or 1 before the comparison, so any nonzero value means the
            // upper side.
            if (pocket->protrusion.vertex != v || (pocket->protrusion.upperSurfaceGraphFlag != 0 ? 1 : 0) != side) {
                continue;
            }
            // The feature's index in the part is stored, which lets a result be traced back
            // although other features were skipped.
            ProjectedFeature projected { static_cast<std::int32_t>(i), {} };
            for (const auto loop : pocket->rim) {
                append(projected, loopPolygon(brep, loop, frame));
            }
            result.push_back(std::move(projected));
        } else if (const auto* countersink = std::get_if<Countersinking>(&feature)) {
            if (countersink->vertex != v || (countersink->upperSurfaceGraphFlag != 0 ? 1 : 0) != side) {
                continue;
            }
            ProjectedFeature projected { static_cast<std::int32_t>(i), {} };
            // A countersink without a flange loop is still reported, with an empty outline.
            if (const auto loop = Protrusion::flangeLoop(*countersink, sheet)) {
                append(projected, loopPolygon(*sheet.brep, *loop, frame));
            }
            result.push_back(std::move(projected));
        }
    }
    return result;
}

} // namespace nkcad::bendgraph
