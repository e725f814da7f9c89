/*
 * Accepts a sheet only when its two surface graphs can stand across from each other: emptiness,
 * connectivity and counts are tested first, then the opposite of each upper vertex.
 */
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetfaceuseclasses.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkcore/nkgraph/isconnected.h>
#include <nkcore/nkgraph/istree.h>

#include <algorithm>

namespace nkcad {

bool isValidSheet(const Sheet& sheet)
{
    const auto& upper = sheet.surfaceGraph;
    const auto& lower = sheet.lowerSurfaceGraph;
    if (!sheet.brep || upper.numVertices() == 0) {
        return false;
    }
    if (!nkgraph::isConnected(upper) || !nkgraph::isConnected(lower)) {
        return false;
    }
    if (upper.numVertices() != lower.numVertices() || upper.numEdges() != lower.numEdges()) {
        return false;
    }
    for (nkgraph::Vertex v = 0; v < upper.numVertices(); ++v) {
        if (!oppositeVertex(sheet, v)) {
            return false;
        }
    }
    const auto all = classifiedSheetFaceUses(sheet);
    // Only equal neighbours are found here, so repeats must stand next to each other in the list.
    if (std::adjacent_find(all.begin(), all.end()) != all.end()) {
        return false;
    }
    // Both graphs are connected by now, so either both have a cycle or neither has.
    return nkgraph::isTree(upper) == nkgraph::isTree(lower);
}

} // namespace nkcad
