/*
 * Applies each bend's extra length to the graph, widening or narrowing the bend zone and moving
 * the target side's frame to match. The input is never changed: a copy is made at the first bend
 * that needs it, and if there is none the very same pointer is returned. Shape improvement
 * therefore runs only on a graph that was altered.
 */
#include <nkcad/bendgraph/bendlength.h>
#include <nkcad/bendgraph/derivebendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/shapeimprovement.h>
#include <nkcad/nkcadexception.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <vector>

namespace nkcad::bendgraph {

std::shared_ptr<const BendGraph> deriveBendGraph(const std::shared_ptr<const BendGraph>& graph, bool improveShape)
{
    if (graph->numEdges() == 0) {
        return graph;
    }
    std::shared_ptr<BendGraph> copy;
    std::vector<nkgraph::Edge> copyEdges;
    std::size_t index = 0;
    for (const auto& edge : graph->edges()) {
        // Counted before any bend is skipped, so that the position stays in step with copyEdges,
        // which lists the copy's edges in the same order.
        const std::size_t position = index++;
        const Bend& bend = (*graph)[edge];
        const BendDataStandard& data = standardData(bend);
        if (std::abs(data.extraLength) < 1e-4) {
            continue;
        }
        // The thickness matters only for positive angles, so it is not looked up for the others.
        const double thickness = data.angle > 0.0 ? sheetThickness(*graph) : 0.0;
        const double width = developedWidth(data, thickness);
        // Written as a negation so that NaN is caught too; the width is the divisor when the zone
        // is scaled.
        if (!(width > 0.0) || !std::isfinite(width)) {
            spdlog::warn("Bend deduction of a bend with developed width {} skipped", width);
            continue;
        }
        if (!copy) {
            copy = std::make_shared<BendGraph>(*graph);
            for (const auto& copied : copy->edges()) {
                copyEdges.push_back(copied);
            }
        }
        const VertexBendData* sourceSide = sideOf(bend, edge.source());
        const VertexBendData* targetSide = sideOf(bend, edge.target());
        if (sourceSide == nullptr || targetSide == nullptr) {
            throw Exception("Invalid bend encountered");
        }
        Bend derived;
        derived.data = BendDataStandard(data.radius, data.angle,
            scaleBendZone(nkgeo::d2::Area(data.area), width, width + data.extraLength), data.extraLength);
        derived.vertexBendData[0] = { edge.source(), sourceSide->bendFrame };
        // The frame slides against its own x axis by the extra length: with x axis (1, 0) and
        // extra length -0.5 the origin moves by +0.5 in x. The y axis is then rebuilt as the x
        // axis turned by a quarter.
        Frame2d moved = targetSide->bendFrame;
        const double xx = moved.rotationMatrix.entries[0];
        const double xy = moved.rotationMatrix.entries[1];
        moved.origin[0] -= data.extraLength * xx;
        moved.origin[1] -= data.extraLength * xy;
        moved.rotationMatrix.entries[2] = -xy;
        moved.rotationMatrix.entries[3] = xx;
        derived.vertexBendData[1] = { edge.target(), moved };
        (*copy)[copyEdges[position]] = std::move(derived);
    }
    if (!copy) {
        return graph;
    }
    if (improveShape) {
        *copy = bendgraph::improveShape(*copy);
    }
    return copy;
}

} // namespace nkcad::bendgraph
