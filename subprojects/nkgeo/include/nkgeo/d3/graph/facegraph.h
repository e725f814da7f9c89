#pragma once
// The face adjacency graph of a body: a vertex per surface region, an edge per
// connection between two regions.

#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkgraph/stored/graph.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/d3/graph/edgeblock.h>
#include <nkgeo/d3/graph/nodeblock.h>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/map.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace nkgeo::d3 {
// Defined with the kit-backed bodies; the graph only refers to its body.
class Brep;
} // namespace nkgeo::d3

namespace nkgeo::d3::graph {

using FaceGraphBase = nkgraph::Graph<NodeBlock, EdgeBlock, nkgraph::detail::Empty>;

class FaceGraph : public FaceGraphBase {
public:
    FaceGraph() = default;
    explicit FaceGraph(std::shared_ptr<const Brep> brep)
        : m_brep(std::move(brep))
    {
    }

    const std::shared_ptr<const Brep>& brep() const noexcept { return m_brep; }

    // Appends a vertex for a surface region and maps each of its face uses to it
    // (a face use listed by several vertices maps to the last one).
    nkgraph::Vertex addVertex(NodeBlock block)
    {
        const auto faces = block.upwardFaces;
        const auto v = FaceGraphBase::addVertex(std::move(block));
        for (const auto face : faces) {
            m_faceUseToVertex[face] = v;
        }
        return v;
    }

    const std::map<FaceUseDescriptor, nkgraph::Vertex>& faceUseToVertex() const noexcept { return m_faceUseToVertex; }
    // The vertex of a face use, if the graph holds one.
    std::optional<nkgraph::Vertex> vertex(FaceUseDescriptor face) const
    {
        const auto it = m_faceUseToVertex.find(face);
        return it == m_faceUseToVertex.end() ? std::nullopt : std::optional<nkgraph::Vertex>(it->second);
    }

    template <class Archive> void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::make_nvp("basegraph", cereal::base_class<FaceGraphBase>(this)),
            cereal::make_nvp("faceUseToVertex", m_faceUseToVertex));
    }

    template <class Archive> void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::make_nvp("basegraph", cereal::base_class<FaceGraphBase>(this)),
            cereal::make_nvp("faceUseToVertex", m_faceUseToVertex));
    }

private:
    std::shared_ptr<const Brep> m_brep;
    std::map<FaceUseDescriptor, nkgraph::Vertex> m_faceUseToVertex;
};

} // namespace nkgeo::d3::graph

CEREAL_CLASS_VERSION(nkgeo::d3::graph::FaceGraph, 0)
