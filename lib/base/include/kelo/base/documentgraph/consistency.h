#pragma once
// The gate for graphs from outside the handler's own processing: a graph read
// from a project file, handed over whole, or reshaped by a script.

#include <kelo/base/documentgraph/documentgraph.h>

namespace kelo {

// True when every rule holds; the first failing rule ends the check. Never
// throws on graph content and logs nothing.
bool isConsistent(const DocumentGraph& graph);
// Every node Finished; an empty graph is finished.
bool isFinished(const DocumentGraph& graph);
inline bool isGraphFinished(const DocumentGraph& graph)
{
    return isFinished(graph);
}

namespace detail {
// Whether the individual source contradicts the assemblies of the source
// and the target node. A Finished node whose assembly is missing
// contradicts every entry.
bool isIndividualSourceInconsistent(
    const DocumentGraph& graph, nkgraph::Vertex source, nkgraph::Vertex target, const cam::IndividualSource& entry);
} // namespace detail

} // namespace kelo
