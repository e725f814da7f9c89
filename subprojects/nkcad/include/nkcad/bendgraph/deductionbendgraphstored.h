#pragma once
// The stored form of the deduction bend graph: class version 2 holds the bend
// graph and the shape flag; versions 0 and 1 held a legacy graph (version 0
// without the flag), converted when read. The derived graph is not stored.

#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/legacyconversion.h>
#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkgeo/stored/flag.h>

namespace nkcad::bendgraph {

template <class Archive> void DeductionBendGraph::save(Archive& archive, std::uint32_t /*version*/) const
{
    archive(cereal::make_nvp("bendGraph", m_bendGraph), cereal::make_nvp("improveShape", m_improveShape));
}

// The flag byte is read as a number, so a damaged byte cannot become a bool
// without a value. Nothing changes before the graph and flag are read.
template <class Archive> void DeductionBendGraph::load(Archive& archive, std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkcad::bendgraph::DeductionBendGraph", version);
    std::shared_ptr<const BendGraph> graph;
    bool improveShape = false;
    if (version >= 2) {
        std::shared_ptr<BendGraph> stored;
        archive(cereal::make_nvp("bendGraph", stored));
        improveShape = nkgeo::stored::loadFlag(archive);
        // The derivation reads the graph when first asked, far from the file.
        if (!stored) {
            throw NKCerealException("DeductionBendGraph::serialize(): BendGraph invalid");
        }
        graph = std::move(stored);
    } else {
        std::shared_ptr<LegacyBendGraph> legacy;
        archive(cereal::make_nvp("bendGraph", legacy));
        if (!legacy) {
            throw NKCerealException("DeductionBendGraph::serialize(): LegacyBendGraph invalid");
        }
        graph = std::make_shared<const BendGraph>(deductionBendGraphFromLegacy(*legacy));
        if (version == 1) {
            improveShape = nkgeo::stored::loadFlag(archive);
        }
    }
    m_bendGraph = std::move(graph);
    m_improveShape = improveShape;
    armDerivation();
}

} // namespace nkcad::bendgraph

NK_CLASS_VERSION(nkcad::bendgraph::DeductionBendGraph)
