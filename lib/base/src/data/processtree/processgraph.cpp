#include "data/processtree/processrowcomparison.h"

#include <kelo/base/data/processtree/processgraph.h>

#include <QHash>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace kelo {

namespace {

// Hash consistent with row equality, so costCenter stays out of it.
struct ProcessRowHash {
    std::size_t operator()(const ProcessRow& row) const noexcept
    {
        std::size_t seed = qHash(row.identifier);
        const auto mix
            = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        mix(qHash(row.parentIdentifier));
        mix(static_cast<std::size_t>(row.type));
        mix(qHash(row.name));
        mix(qHash(row.description));
        mix((row.active ? 1U : 0U) | (row.childrenActive ? 2U : 0U));
        return seed;
    }
};

struct ArcHash {
    std::size_t operator()(const std::pair<nkgraph::Vertex, nkgraph::Vertex>& arc) const noexcept
    {
        return std::hash<std::size_t>()(
            static_cast<std::size_t>(arc.first) * 0x9e3779b97f4a7c15ULL ^ static_cast<std::size_t>(arc.second));
    }
};

} // namespace

namespace detail {
namespace {

// The parent of a row: the first row carrying its parentIdentifier, else the
// row itself. The lookup goes through a hash table, so that building a graph
// stays linear in the number of rows.
class ParentGetter {
public:
    explicit ParentGetter(const ProcessRows& rows)
        : m_rows(rows)
    {
        m_firstOfIdentifier.reserve(static_cast<int>(rows.size()));
        for (std::size_t i = rows.size(); i-- > 0;) {
            m_firstOfIdentifier.insert(rows[i].identifier, i);
        }
    }

    const ProcessRow& operator()(const ProcessRow& row) const
    {
        const auto found = m_firstOfIdentifier.find(row.parentIdentifier);
        return found != m_firstOfIdentifier.end() ? m_rows[found.value()] : row;
    }

private:
    const ProcessRows& m_rows;
    QHash<QString, std::size_t> m_firstOfIdentifier;
};

} // namespace
} // namespace detail

std::optional<ProcessGraph> createProcessGraph(const ProcessRows& rows)
{
    if (!isValidProcessHierarchy(rows)) {
        return std::nullopt;
    }
    return buildProcessGraph(rows);
}

std::optional<ProcessGraph> buildProcessGraph(const ProcessRows& rows)
{
    // Every lookup goes through a hash table, so building stays linear in the
    // number of rows. Vertices are only added when no equal row has one, so a
    // lookup never finds two.
    const detail::ParentGetter parentOf(rows);

    ProcessGraph graph;
    std::unordered_map<ProcessRow, nkgraph::Vertex, ProcessRowHash> vertexOfRow;
    std::unordered_set<std::pair<nkgraph::Vertex, nkgraph::Vertex>, ArcHash> arcs;
    const auto vertexFor = [&](const ProcessRow& row) {
        const auto [it, added] = vertexOfRow.try_emplace(row, nkgraph::Vertex {});
        if (added) {
            it->second = graph.addVertex(row);
        }
        return it->second;
    };

    for (const ProcessRow& row : rows) {
        const ProcessRow& parent = parentOf(row);
        const nkgraph::Vertex parentVertex = vertexFor(parent);
        if (row == parent) {
            continue;
        }
        const nkgraph::Vertex childVertex = vertexFor(row);
        if (arcs.emplace(parentVertex, childVertex).second) {
            graph.addArc(parentVertex, childVertex);
        }
    }

    if (!graph.isAcyclic()) {
        return std::nullopt;
    }
    for (const nkgraph::Vertex v : graph.vertices()) {
        std::size_t inDegree = 0;
        for ([[maybe_unused]] const auto arc : graph.inArcs(v)) {
            ++inDegree;
        }
        if (inDegree > 1) {
            return std::nullopt;
        }
    }
    return graph;
}

bool isProcessActive(const QString& identifier, const ProcessGraph& graph)
{
    std::optional<nkgraph::Vertex> vertex;
    for (const nkgraph::Vertex v : graph.vertices()) {
        if (graph[v].identifier == identifier) {
            vertex = v;
            break;
        }
    }
    // Each step goes up one in-arc. A graph built here is a forest; the step
    // limit only keeps a hand-made graph with a cycle from looping.
    for (std::size_t steps = 0; vertex && steps <= graph.numVertices(); ++steps) {
        if (!graph[*vertex].childrenActive) {
            return false;
        }
        std::optional<nkgraph::Vertex> parent;
        std::size_t inDegree = 0;
        for (const auto arc : graph.inArcs(*vertex)) {
            parent = arc.source();
            ++inDegree;
        }
        if (inDegree > 1) {
            return false;
        }
        if (!parent) {
            return true;
        }
        vertex = parent;
    }
    return false;
}

} // namespace kelo
