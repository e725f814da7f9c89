#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/derivebendgraph.h>

namespace nkcad::bendgraph {

DeductionBendGraph::DeductionBendGraph()
    : m_bendGraph(std::make_shared<const BendGraph>())
{
    armDerivation();
}

DeductionBendGraph::DeductionBendGraph(BendGraph graph, bool improveShape)
    : m_bendGraph(std::make_shared<const BendGraph>(std::move(graph)))
    , m_improveShape(improveShape)
{
    armDerivation();
}

void DeductionBendGraph::armDerivation()
{
    m_deductedBendGraph = std::async(std::launch::deferred, &deriveBendGraph, m_bendGraph, m_improveShape).share();
}

} // namespace nkcad::bendgraph
