/*
 * Develops the faces of one bend of a surface graph into a single flat area in the given frame.
 * The graph edge selects a block of faces and its boundary edges, and the block's radius drives
 * the unbending of each face before the results are united. An empty area is returned when there
 * are no faces, no frame, or a bend that is not handled, so callers cannot tell these cases apart
 * by the result.
 */
#include <nkcad/bendgraph/bendzonearea.h>
#include <nkcad/sheet/bendframes.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>
#include <nkgeo/d3tod2/facearea.h>

#include <spdlog/spdlog.h>

namespace nkcad::bendgraph {

nkgeo::d2::Area area(
    const nkgraph::Edge& edge, const SurfaceGraph& surfaceGraph, const std::optional<nkgeo::CoordinateSystem3d>& frame)
{
    const auto& block = edgeBlock(surfaceGraph, edge);
    if (block.upwardFaces.empty()) {
        return {};
    }
    if (!frame) {
        SPDLOG_WARN("Nonvalid coordinate system for Polygoncreation");
        return {};
    }
    const nkgeo::d3::Brep& brep = *surfaceGraph.brep();
    const auto first = brep.edgeOf(block.boundaryEUsFrom.front());
    // Both boundaries are compared with one reference edge, because unbending with a single radius
    // and frame presumes boundaries that run parallel.
    for (const auto* list : { &block.boundaryEUsFrom, &block.boundaryEUsTo }) {
        for (const auto edgeUse : *list) {
            if (!nkgeo::d3::areEdgesParallel(nullptr, brep, first, nullptr, brep, brep.edgeOf(edgeUse))) {
                SPDLOG_WARN("Tried to create bend polygon for invalid bend strcuture. Returning empty bendPolygon");
                return {};
            }
        }
    }
    const double radius = bendAngleAndRadius(edge, surfaceGraph).second;
    // A lone planar face is refused, but planar faces among several are unbent with the rest.
    if (block.upwardFaces.size() == 1) {
        const auto face = nkgeo::d3::Brep::faceOf(block.upwardFaces.front());
        if (nkgeo::d3::isPlanar(brep, face)) {
            SPDLOG_WARN("Given bend structure not yet supported");
            return {};
        }
        return nkgeo::d3tod2::unbendFace(brep, face, *frame, radius);
    }
    // Every zone face is unbent, whatever its shape.
    nkgeo::d2::Area result;
    for (const auto faceUse : block.upwardFaces) {
        result.booleanOperation(
            nkgeo::d3tod2::unbendFace(brep, nkgeo::d3::Brep::faceOf(faceUse), *frame, radius), 0, 1);
    }
    return result;
}

} // namespace nkcad::bendgraph
