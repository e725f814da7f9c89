/*
 * Counts a bend graph as connected when it has exactly one component.
 */
#include <nkcad/bendgraph/connectivity.h>

namespace nkcad::bendgraph {

bool isConnected(const BendGraph& graph)
{
    return graph.componentSubGraphs().size() == 1;
}

} // namespace nkcad::bendgraph
