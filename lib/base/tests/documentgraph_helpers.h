/*
 * Turns short descriptions into graph content: addNode stores a node made from a NodeSpec and
 * returns the vertex that addArc then connects, source first. Nodes meant to form one article are
 * given the same pointer from newArticle.
 */
#pragma once
// Small builders of document graphs for the graph tests.

#include <kelo/base/documentgraph/documentgraph.h>

#include <memory>
#include <optional>

namespace kelo::testing {

struct NodeSpec {
    cam::WorkStepType type = cam::WorkStepType::undefined;
    GraphNodeProcessingState state = GraphNodeProcessingState::CreateWorkStep;
    std::optional<std::int32_t> importMultiplicity;
    std::shared_ptr<const ArticleAttributes> article;
    bool initial = false;
};

inline nkgraph::Vertex addNode(DocumentGraph& graph, const NodeSpec& spec)
{
    auto node = createGraphNode();
    node->workStep.type = spec.type;
    node->processingState = spec.state;
    // Left unset, the node has no import attributes at all, which differs from a multiplicity of
    // 0.
    if (spec.importMultiplicity) {
        node->importAttributes = ImportGraphNodeAttributes { *spec.importMultiplicity };
    }
    node->articleAttributes = spec.article;
    if (spec.initial) {
        node->initialAttributes = InitialGraphNodeAttributes {};
    }
    return graph.addVertex(std::move(node));
}

inline void addArc(DocumentGraph& graph, nkgraph::Vertex s, nkgraph::Vertex t, int individualSources = 0)
{
    ArcData data;
    // The entries name no assembly; only their number matters, as the weight of the arc.
    for (int i = 0; i < individualSources; ++i) {
        data.individualSources.push_back({ nullptr });
    }
    graph.addArc(s, t, std::move(data));
}

inline std::shared_ptr<const ArticleAttributes> newArticle()
{
    return std::make_shared<ArticleAttributes>();
}

} // namespace kelo::testing
