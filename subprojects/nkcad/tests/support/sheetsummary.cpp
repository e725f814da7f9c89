/*
 * Reduces a detected sheet to a few numbers that tests can compare, and prints them on one line
 * for failure messages. Thickness and counts come from the upper surface graph alone, but the
 * radius search covers the upper and lower graphs, since a bend's inner face may lie on either
 * side.
 */
#include "sheetsummary.h"

#include <nkcad/bendgraph/facesurface.h>

#include <cmath>
#include <sstream>

namespace sheetbodies {

SheetSummary summarize(const nkcad::Sheet& sheet)
{
    SheetSummary s;
    s.thickness = sheet.thickness;
    const auto& graph = sheet.surfaceGraph;
    s.vertices = graph.numVertices();
    s.bends = graph.numEdges();
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        s.flanges += graph[v].upwardFaces.empty() ? 0 : 1;
    }
    double smallest = 0.0;
    for (const auto* side : { &sheet.surfaceGraph, &sheet.lowerSurfaceGraph }) {
        for (const auto e : side->edges()) {
            for (const auto u : (*side)[e].upwardFaces) {
                const auto shape = nkcad::recognizeFaceUseSurface(*sheet.brep, u);
                // Alternative 1 is the cylinder, so bend faces of other shapes are passed over; a
                // smallest of 0 means none found yet.
                if (shape && shape->index() == 1) {
                    const double r = std::sqrt(std::get<nkgeo::d3::CylinderShape>(*shape).squaredRadius);
                    if (smallest == 0.0 || r < smallest) {
                        smallest = r;
                    }
                }
            }
        }
    }
    s.innerRadius = smallest;
    return s;
}

std::string describe(const SheetSummary& s)
{
    std::ostringstream out;
    out << "t=" << s.thickness << " r=" << s.innerRadius << " flanges=" << s.flanges << " bends=" << s.bends
        << " vertices=" << s.vertices;
    return out.str();
}

} // namespace sheetbodies
