#pragma once
// Handle of an undirected edge.

#include <nkcore/nkgraph/vertex.h>

#include <utility>

namespace nkgraph {

// The two end vertices as the edge was reached (source first) and the position
// of the edge's data. The data position stays valid while the edge exists.
class Edge {
public:
    Edge() = default;
    Edge(Vertex source, Vertex target, void* dataPosition = nullptr) noexcept
        : m_source(source)
        , m_target(target)
        , m_data(dataPosition)
    {
    }

    Vertex source() const noexcept { return m_source; }
    Vertex target() const noexcept { return m_target; }
    // Empty for an edge that was read back from a stored form.
    void* dataPosition() const noexcept { return m_data; }

    // Two edges are the same edge when their ends agree in either order; the
    // data position takes no part.
    friend bool operator==(const Edge& a, const Edge& b) noexcept
    {
        return (a.m_source == b.m_source && a.m_target == b.m_target)
            || (a.m_source == b.m_target && a.m_target == b.m_source);
    }

private:
    Vertex m_source = 0;
    Vertex m_target = 0;
    void* m_data = nullptr;
};

// Edges order by their smaller end vertex, then by their larger one, so that
// the edge 5-3 and the edge 3-5 have the same key.
inline std::pair<Vertex, Vertex> orderKey(const Edge& edge) noexcept
{
    return edge.source() <= edge.target() ? std::pair { edge.source(), edge.target() }
                                          : std::pair { edge.target(), edge.source() };
}

} // namespace nkgraph
