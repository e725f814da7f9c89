#pragma once
// The face adjacency graph of a body: a vertex per group of face uses, an edge
// per connection between two groups, with the face uses of the connection and
// the edge uses along which it touches either group.

#include <nkcore/classversions.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkgraph/stored/graph.h>
#include <nkcore/nkstd/vector.h>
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
class Brep;
} // namespace nkgeo::d3

namespace nkgeo::d3::graph {

using FaceGraphBase = nkgraph::Graph<NodeBlock, EdgeBlock, nkgraph::detail::Empty>;

// Single-thread value type; copies share only the immutable body.
class FaceGraph : public FaceGraphBase {
public:
    FaceGraph() = default;
    explicit FaceGraph(std::shared_ptr<const Brep> brep);
    FaceGraph(const FaceGraph& other);
    // The source keeps its vertices and edges but loses its body and both maps.
    FaceGraph(FaceGraph&& other);
    FaceGraph& operator=(const FaceGraph& other);
    FaceGraph& operator=(FaceGraph&& other);
    ~FaceGraph() = default;

    const std::shared_ptr<const Brep>& brep() const noexcept { return m_brep; }

    // The vertex of the first face use when that one is known already (the
    // further face uses are then ignored), else a new vertex holding all of
    // them, each mapped to it.
    nkgraph::Vertex addVertex(nkstd::vector<FaceUseDescriptor> faces);

    // Adds the edge a-b, or extends the existing one: `from` goes to the side
    // of the vertex that holds its face use. The body must be set to extend an
    // existing edge. The result names a first.
    nkgraph::Edge addEdge(nkgraph::Vertex a, nkgraph::Vertex b, const nkstd::vector<FaceUseDescriptor>& faces,
        EdgeUseDescriptor from, EdgeUseDescriptor to);
    // As above with the block's first pair of edge uses; the further edge uses
    // go to the stored list of the same name. Both boundary lists must be
    // non-empty (std::invalid_argument, graph unchanged).
    nkgraph::Edge addEdge(nkgraph::Vertex a, nkgraph::Vertex b, const EdgeBlock& block);

    void removeEdge(const nkgraph::Edge& edge);
    // Vertices above v move down by one; the maps follow them.
    void removeVertex(nkgraph::Vertex v);

    // The vertex that holds the front or else the back use of the face.
    std::optional<nkgraph::Vertex> vertex(FaceDescriptor face) const;
    // The vertex the face use is mapped to, if any.
    std::optional<nkgraph::Vertex> vertex(FaceUseDescriptor use) const
    {
        const auto it = m_faceUseToVertex.find(use);
        return it == m_faceUseToVertex.end() ? std::nullopt : std::optional<nkgraph::Vertex>(it->second);
    }

    // Both maps anew from the graph; where several vertices or edges list a
    // face use, the first one wins.
    void rebuildIndex();

    const std::map<FaceUseDescriptor, nkgraph::Vertex>& faceUseToVertex() const noexcept { return m_faceUseToVertex; }
    const std::map<FaceUseDescriptor, nkgraph::Edge>& faceUseToEdge() const noexcept { return m_faceUseToEdge; }

    // Same counts and a one-to-one matching of edges with equal blocks whose
    // end vertices agree (face uses and degree) in either orientation. Maps
    // and bodies take no part.
    friend bool operator==(const FaceGraph& a, const FaceGraph& b);

    template <class Archive> void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::make_nvp("basegraph", cereal::base_class<FaceGraphBase>(this)),
            cereal::make_nvp("faceUseToVertex", m_faceUseToVertex));
    }

    // The edge map is not stored; it is made from the loaded edges so that it
    // never holds handles of another graph. Of repeated face uses the first
    // entry stays; an entry naming no vertex of the graph is refused, since
    // lookups index the graph with it.
    template <class Archive> void load(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkgeo::d3::graph::FaceGraph", version);
        m_faceUseToEdge.clear();
        archive(cereal::make_nvp("basegraph", cereal::base_class<FaceGraphBase>(this)),
            cereal::make_nvp("faceUseToVertex", m_faceUseToVertex));
        for (const auto& [face, v] : m_faceUseToVertex) {
            if (v >= numVertices()) {
                m_faceUseToVertex.clear();
                throw NKCerealException("deserializing incorrect graph");
            }
        }
        indexEdges();
    }

    // The owner of a loaded graph knows its body.
    void setBrep(std::shared_ptr<const Brep> brep) { m_brep = std::move(brep); }

private:
    void indexEdges();
    void takeEdgeMap(const FaceGraph& from);

    std::shared_ptr<const Brep> m_brep;
    std::map<FaceUseDescriptor, nkgraph::Vertex> m_faceUseToVertex;
    std::map<FaceUseDescriptor, nkgraph::Edge> m_faceUseToEdge;
};

} // namespace nkgeo::d3::graph

CEREAL_CLASS_VERSION(nkgeo::d3::graph::FaceGraph, 0)
