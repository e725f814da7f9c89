#pragma once
// The process table as a forest: one vertex per distinct process row, an arc
// from each parent row to its child rows.

#include <kelo/base/data/processtree/processhierarchy.h>
#include <nkcore/nkgraph/digraph.h>

#include <QString>

#include <optional>

namespace kelo {

// Vertices are numbered in order of first mention, a parent before the child
// that first names it. Never changed once built.
using ProcessGraph = nkgraph::DiGraph<ProcessRow>;

// No graph when isValidProcessHierarchy rejects the rows, else buildProcessGraph.
std::optional<ProcessGraph> createProcessGraph(const ProcessRows& rows);

// A row's parent is the first row carrying its parentIdentifier, else none.
// Rows equal by row equality share a vertex. No graph when the parent links
// form a cycle or a vertex would get two parents.
std::optional<ProcessGraph> buildProcessGraph(const ProcessRows& rows);

// childrenActive on the first vertex with the identifier and on every vertex
// above it; false for an identifier no vertex carries. The active flag is the
// caller's to test.
bool isProcessActive(const QString& identifier, const ProcessGraph& graph);
inline bool processSubTreeActive(const QString& identifier, const ProcessGraph& graph)
{
    return isProcessActive(identifier, graph);
}

} // namespace kelo
