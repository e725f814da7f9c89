/*
 * Holds a bend graph together with two results computed on demand: the graph with deductions
 * applied and its flat layout. Both are deferred shared futures, so the work runs in the thread
 * that first asks and is then kept.
 */
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/derivebendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>

namespace nkcad::bendgraph {

namespace {

std::shared_ptr<const BendGraph> flatOf(const std::shared_future<std::shared_ptr<const BendGraph>>& derivation)
{
    // Waiting here runs the derivation if nobody has asked for it yet.
    const auto derived = derivation.get();
    if (!derived || derived->numVertices() == 0) {
        return nullptr;
    }
    auto flat = flatBendGraph(*derived);
    if (!flat) {
        return nullptr;
    }
    return std::make_shared<const BendGraph>(std::move(*flat));
}

} // namespace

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
    // This future must be set first, because the flat one receives a copy of it.
    m_deductedBendGraph = std::async(std::launch::deferred, &deriveBendGraph, m_bendGraph, m_improveShape).share();
    // A new graph (a graph read in) starts a new flat pattern as well.
    m_flatBendGraph = std::async(std::launch::deferred, &flatOf, m_deductedBendGraph).share();
}

} // namespace nkcad::bendgraph
