#include <kelo/base/cam/stored/legacybendgraphconversions.h>
#include <nkcad/bendgraph/legacyconversion.h>

namespace kelo::cam {

namespace {
thread_local LegacyBendGraphConversions* activeConversions = nullptr;
}

LegacyBendGraphConversions::LegacyBendGraphConversions()
    : m_enclosing(activeConversions)
{
    activeConversions = this;
}

LegacyBendGraphConversions::~LegacyBendGraphConversions()
{
    activeConversions = m_enclosing;
}

std::shared_ptr<const nkcad::bendgraph::BendGraph> LegacyBendGraphConversions::converted(
    const std::shared_ptr<const nkcad::bendgraph::LegacyBendGraph>& legacy)
{
    if (!legacy) {
        return nullptr;
    }
    auto* set = activeConversions;
    if (set) {
        const auto known = set->m_entries.find(legacy.get());
        if (known != set->m_entries.end()) {
            return known->second.second;
        }
    }
    auto graph
        = std::make_shared<const nkcad::bendgraph::BendGraph>(nkcad::bendgraph::deductionBendGraphFromLegacy(*legacy));
    if (set) {
        set->m_entries.emplace(legacy.get(), std::make_pair(legacy, graph));
    }
    return graph;
}

} // namespace kelo::cam
