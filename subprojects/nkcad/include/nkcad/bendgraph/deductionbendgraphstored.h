#pragma once
// The stored form of the deduction bend graph: class version 2 holds the bend
// graph and the shape flag; versions 0 and 1 held a legacy graph (version 0
// without the flag), converted when read. The derived graph is not stored.

#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/legacyconversion.h>
#include <nkcore/nkexception.h>

namespace nkcad::bendgraph {

template <class Archive> void DeductionBendGraph::save(Archive& archive, std::uint32_t /*version*/) const
{
    archive(cereal::make_nvp("bendGraph", m_bendGraph), cereal::make_nvp("improveShape", m_improveShape));
}

template <class Archive> void DeductionBendGraph::load(Archive& archive, std::uint32_t version)
{
    if (version >= 2) {
        std::shared_ptr<BendGraph> graph;
        archive(cereal::make_nvp("bendGraph", graph), cereal::make_nvp("improveShape", m_improveShape));
        m_bendGraph = std::move(graph);
    } else {
        std::shared_ptr<LegacyBendGraph> legacy;
        archive(cereal::make_nvp("bendGraph", legacy));
        if (!legacy) {
            throw NKCerealException("DeductionBendGraph::serialize(): LegacyBendGraph invalid");
        }
        m_bendGraph = std::make_shared<const BendGraph>(deductionBendGraphFromLegacy(*legacy));
        m_improveShape = false;
        if (version == 1) {
            archive(cereal::make_nvp("improveShape", m_improveShape));
        }
    }
    armDerivation();
}

} // namespace nkcad::bendgraph

CEREAL_CLASS_VERSION(nkcad::bendgraph::DeductionBendGraph, 2)
