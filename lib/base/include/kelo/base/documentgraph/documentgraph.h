#pragma once
// The document graph of a job: nodes at vertices, arcs from a source to the
// target that consumes it. A published graph is a shared_ptr<const
// DocumentGraph> and is read without locks; edits work on a private copy.

#include <kelo/base/cam/individualsource.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/sharedstructure.h>
#include <nkcore/nkstd/sharedchunkvector.h>
#include <nkcore/nkstd/vector.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelo {

struct ArcData {
    std::vector<cam::IndividualSource> individualSources;
};

// Same length and, position by position, the same assembly objects.
bool operator==(const ArcData& a, const ArcData& b);

class GraphData {
public:
    // The level of load-time migrations every graph made by this program has.
    static constexpr std::int32_t currentMigrationLevel = 2;

    GraphData() = default;
    explicit GraphData(UserData&& userData)
        : m_userData(std::move(userData))
    {
    }

    const UserData& userData() const { return m_userData; }
    UserData& userData() { return m_userData; }
    std::int32_t migrationLevel() const { return m_migrationLevel; }
    void setMigrationLevel(std::int32_t level) { m_migrationLevel = level; }

private:
    UserData m_userData;
    std::int32_t m_migrationLevel = currentMigrationLevel;
};

// Versions of a graph share what they have in common: a copy shares the
// structure (arcs, arc data, graph data) and the node pointers, held in
// chunks; changing a node copies only its chunk, changing the structure
// copies the structure once. So a version that changes a few nodes costs
// what it changes, not the graph's size.
class DocumentGraph : public nkgraph::DiGraph<nkgraph::SharedStructure, ArcData, GraphData> {
    using Base = nkgraph::DiGraph<nkgraph::SharedStructure, ArcData, GraphData>;

public:
    using VertexData = std::shared_ptr<const GraphNode>;

    DocumentGraph();
    DocumentGraph(const DocumentGraph& other);
    // What a view of graph shows, as a graph of its own (nkgraph::toGraph):
    // the shown vertices renumbered in ascending order with the same node
    // objects, the shown arcs with copies of their data, and the graph data.
    DocumentGraph(const DocumentGraph& graph, const View& view);
    DocumentGraph(DocumentGraph&&) = default;
    DocumentGraph& operator=(const DocumentGraph& other);
    DocumentGraph& operator=(DocumentGraph&&) = default;

    using Base::operator[];
    const VertexData& operator[](nkgraph::Vertex v) const { return m_nodes[v]; }
    VertexData& operator[](nkgraph::Vertex v) { return m_nodes[v]; }

    // The new vertex's index is the vertex count before the call.
    nkgraph::Vertex addVertex(VertexData node = VertexData());
    // Removes the vertices with all their arcs and renumbers the rest; each
    // listed at most once.
    void removeVertices(nkstd::vector<nkgraph::Vertex> vertices);

    // Pieces the node at v stands for.
    std::int32_t multiplicity(nkgraph::Vertex v) const;

    // A number no other graph object of this run carries; copies get their own.
    std::uint64_t serial() const { return m_serial; }

private:
    nkstd::SharedChunkVector<VertexData> m_nodes;
    std::uint64_t m_serial;
};

// Whether the node carries initial attributes (the graph is not used).
bool isInitial(const DocumentGraph& graph, const GraphNode& node);
// In-arc count of the vertex holding a node with node's id; 0 when none does.
std::size_t sourceCount(const DocumentGraph& graph, const GraphNode& node);

} // namespace kelo
