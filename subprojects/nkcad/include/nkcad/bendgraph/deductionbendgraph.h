#pragma once
// A bend graph as unfolded, with the graph in which its bend deductions are
// applied and that graph's flat pattern. The derived graph and the flat
// pattern are each computed once, by the first thread that reads them (other
// readers wait); an error of the computation reaches every reader.
// Readers must not wait with a timeout: a deferred computation only runs on
// an untimed wait.

#include <nkcad/bendgraph/bendgraph.h>

#include <future>
#include <memory>

namespace nkcad::bendgraph {

class DeductionBendGraph {
public:
    // An empty graph without flanges.
    DeductionBendGraph();
    DeductionBendGraph(BendGraph graph, bool improveShape);

    const std::shared_ptr<const BendGraph>& bendGraph() const noexcept { return m_bendGraph; }
    bool improveShape() const noexcept { return m_improveShape; }
    // Waits for (or runs) the derivation.
    std::shared_ptr<const BendGraph> deductedBendGraph() const { return m_deductedBendGraph.get(); }
    // The derived graph's flatBendGraph, made once and shared by every reader;
    // null when the derived graph has no flanges or cannot be laid flat.
    // Waits for (or runs) the derivation first.
    std::shared_ptr<const BendGraph> flatDeductedBendGraph() const { return m_flatBendGraph.get(); }

    template <class Archive> void save(Archive& archive, std::uint32_t version) const;
    template <class Archive> void load(Archive& archive, std::uint32_t version);

private:
    void armDerivation();

    std::shared_ptr<const BendGraph> m_bendGraph;
    bool m_improveShape = false;
    std::shared_future<std::shared_ptr<const BendGraph>> m_deductedBendGraph;
    std::shared_future<std::shared_ptr<const BendGraph>> m_flatBendGraph;
};

} // namespace nkcad::bendgraph
