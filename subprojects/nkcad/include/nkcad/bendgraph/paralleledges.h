#pragma once
// A bent sheet whose bends all run parallel is a prism. Its straight bend
// transitions (where a transition zone meets its target surface) are grouped
// into classes of mutually parallel edges; exactly one class means a prism,
// along the direction of that class's last edge.

#include <nkcad/sheet/sheet.h>
#include <nkgeo/vector.h>

#include <vector>

namespace nkcad {

using EdgeClass = std::vector<nkgeo::d3::EdgeDescriptor>;

// Classes in the order they were opened, edges in the order they were added.
// Transitions without a counterpart on the other side, or whose first edge
// towards the target surface is curved, take no part.
std::vector<EdgeClass> parallelEdgeClasses(const Sheet& sheet);
// The same classes, under the names the packaging and the graph nodes use for
// the groups of parallel bends.
inline std::vector<EdgeClass> parallelBendGroups(const Sheet& sheet)
{
    return parallelEdgeClasses(sheet);
}
inline std::vector<EdgeClass> parallelBendEdgeGroups(const Sheet& sheet)
{
    return parallelEdgeClasses(sheet);
}
// Some member of the class is parallel (or opposite) to the edge.
bool hasParallelEdge(nkgeo::d3::EdgeDescriptor edge, const Sheet& sheet, const EdgeClass& edgeClass);
// The unit tangent at the middle of the edge, in the edge's own direction.
// nkcad::Exception for a zero tangent.
nkgeo::Vector<double, 3> edgeDirectionAtMiddle(const Sheet& sheet, nkgeo::d3::EdgeDescriptor edge);

} // namespace nkcad
