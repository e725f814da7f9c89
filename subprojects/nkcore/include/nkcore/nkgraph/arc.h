#pragma once
// Handle of a directed arc.

#include <nkcore/nkgraph/vertex.h>

#include <utility>

namespace nkgraph {

// Source, target and the position of the arc's data. The data position stays
// valid while the arc exists; the vertex indices go stale when a vertex at or
// below one of them is removed.
class Arc {
public:
    Arc() = default;
    Arc(Vertex source, Vertex target, void* dataPosition = nullptr) noexcept
        : m_source(source)
        , m_target(target)
        , m_data(dataPosition)
    {
    }

    Vertex source() const noexcept { return m_source; }
    Vertex target() const noexcept { return m_target; }
    // Empty for an arc that was read back from a stored form.
    void* dataPosition() const noexcept { return m_data; }

    // Direction counts; the data position does not.
    friend bool operator==(const Arc& a, const Arc& b) noexcept
    {
        return a.m_source == b.m_source && a.m_target == b.m_target;
    }

private:
    Vertex m_source = 0;
    Vertex m_target = 0;
    void* m_data = nullptr;
};

// Arcs order by source, then by target.
inline std::pair<Vertex, Vertex> orderKey(const Arc& arc) noexcept
{
    return { arc.source(), arc.target() };
}

} // namespace nkgraph
