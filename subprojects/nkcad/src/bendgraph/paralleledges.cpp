/*
 * Groups the straight body edges between neighbouring surfaces of a sheet by direction, and gives
 * the unit direction of a single edge. parallelEdgeClasses collects one body edge per usable
 * surface graph edge and sorts it into the first class where hasParallelEdge finds a partner.
 * Edges without an opposite, without boundary uses or with a curved body edge are left out.
 */
#include <nkcad/bendgraph/paralleledges.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>

#include <cmath>

namespace nkcad {

std::vector<EdgeClass> parallelEdgeClasses(const Sheet& sheet)
{
    const nkgeo::d3::Brep& brep = *sheet.brep;
    const auto& graph = sheet.surfaceGraph;
    std::vector<nkgeo::d3::EdgeDescriptor> collected;
    collected.reserve(graph.numEdges());
    for (const auto& edge : graph.edges()) {
        if (!oppositeEdge(sheet, edge)) {
            continue;
        }
        const auto& towardsTarget = graph[edge].boundaryEUsTo;
        if (towardsTarget.empty()) {
            continue;
        }
        const auto bodyEdge = brep.edgeOf(towardsTarget.front());
        if (nkgeo::d3::isLinear(brep, bodyEdge)) {
            collected.push_back(bodyEdge);
        }
    }
    std::vector<EdgeClass> classes;
    classes.reserve(collected.size());
    for (const auto edge : collected) {
        bool placed = false;
        for (auto& edgeClass : classes) {
            // The first match wins and classes are not merged later, so the grouping can depend on
            // edge order when directions are only nearly parallel.
            if (hasParallelEdge(edge, sheet, edgeClass)) {
                edgeClass.push_back(edge);
                placed = true;
                break;
            }
        }
        if (!placed) {
            classes.push_back({ edge });
        }
    }
    return classes;
}

bool hasParallelEdge(nkgeo::d3::EdgeDescriptor edge, const Sheet& sheet, const EdgeClass& edgeClass)
{
    const nkgeo::d3::Brep& brep = *sheet.brep;
    for (const auto member : edgeClass) {
        // One parallel member is enough; the edge is not compared with the rest of the class.
        if (nkgeo::d3::areEdgesParallel(nullptr, brep, member, nullptr, brep, edge)) {
            return true;
        }
    }
    return false;
}

nkgeo::Vector<double, 3> edgeDirectionAtMiddle(const Sheet& sheet, nkgeo::d3::EdgeDescriptor edge)
{
    const auto t = nkgeo::d3::edgeTangent(*sheet.brep, edge, 0.5);
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    // The negated comparison also catches NaN, and isfinite catches an overflowing sum of squares.
    // A tangent (0, 3, 4) passes with length 5 and gives (0, 0.6, 0.8).
    if (!(length > 0.0) || !std::isfinite(length)) {
        throw Exception("Edge without a direction at its middle");
    }
    const double s = 1.0 / length;
    return { t[0] * s, t[1] * s, t[2] * s };
}

} // namespace nkcad
