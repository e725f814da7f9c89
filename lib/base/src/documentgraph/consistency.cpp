/*
 * Decides whether a document graph obeys a set of structural rules, and whether all its nodes are
 * finished. isConsistent runs one small predicate per rule and stops at the first that fails. The
 * presence of nodes is tested before anything else, and the rules about articles share one list of
 * them. The graph is not changed, and the result does not say which rule was broken.
 */
#include "documentgraph/assemblytree.h"

#include <kelo/base/cam/twodimrepresentationqueries.h>
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkcad/bendgraph/bendgraph.h>

#include <algorithm>
#include <set>

namespace kelo {

using cam::WorkStepType;
using nkgraph::Vertex;

namespace {

// Sorting the raw addresses puts a node held by two vertices next to itself, so one pass over
// neighbours finds it. This must run before the other checks, which dereference graph[v] without
// testing it.
bool nodesPresentAndDistinct(const DocumentGraph& graph)
{
    std::vector<const GraphNode*> nodes;
    for (const Vertex v : graph.vertices()) {
        if (!graph[v]) {
            return false;
        }
        nodes.push_back(graph[v].get());
    }
    std::sort(nodes.begin(), nodes.end());
    return std::adjacent_find(nodes.begin(), nodes.end()) == nodes.end();
}

bool hasInArcs(const DocumentGraph& graph, Vertex v)
{
    const auto range = graph.inArcs(v);
    return range.begin() != range.end();
}
std::size_t inDegree(const DocumentGraph& graph, Vertex v)
{
    const auto range = graph.inArcs(v);
    return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
}

// Only nodes past CreateSources are judged: a raw material node in that state or an earlier one
// may still have incoming arcs.
bool rawMaterialHasNoSourcesOnceSourced(const DocumentGraph& graph)
{
    for (const Vertex v : graph.vertices()) {
        const auto& node = *graph[v];
        const auto t = node.workStep.type;
        const bool raw = t == WorkStepType::sheet || t == WorkStepType::userDefinedBase || t == WorkStepType::tube;
        if (raw && node.processingState > GraphNodeProcessingState::CreateSources && hasInArcs(graph, v)) {
            return false;
        }
    }
    return true;
}

// Attributes are compared by address, not by content. Every vertex of an article must hold the
// same object, and no two articles may share one; since a null pointer enters the set like any
// other, two articles without attributes fail as well.
bool articleAttributesPerArticle(const DocumentGraph& graph, const nkstd::vector<Article>& all)
{
    std::set<const ArticleAttributes*> seen;
    for (const auto& a : all) {
        const auto* attributes = graph[a.front()]->articleAttributes.get();
        if (!seen.insert(attributes).second) {
            return false;
        }
        for (const Vertex v : a) {
            if (graph[v]->articleAttributes.get() != attributes) {
                return false;
            }
        }
    }
    return true;
}

// An article without initial attributes passes; only a second carrier is refused.
bool oneInitialPerArticle(const DocumentGraph& graph, const nkstd::vector<Article>& all)
{
    for (const auto& a : all) {
        const auto initial
            = std::count_if(a.begin(), a.end(), [&](Vertex v) { return graph[v]->initialAttributes.has_value(); });
        if (initial > 1) {
            return false;
        }
    }
    return true;
}

// A sheet needs at least one outgoing arc, whatever its processing state. A cutting step may have
// no source, but not two.
bool sheetsFeedAndCutsHaveOneSource(const DocumentGraph& graph)
{
    for (const Vertex v : graph.vertices()) {
        const auto t = graph[v]->workStep.type;
        if (t == WorkStepType::sheet) {
            const auto range = graph.outArcs(v);
            if (range.begin() == range.end()) {
                return false;
            }
        }
    }
    for (const Vertex v : graph.vertices()) {
        if (graph[v]->workStep.type == WorkStepType::sheetCutting && inDegree(graph, v) > 1) {
            return false;
        }
    }
    return true;
}

bool individualSourcesMatch(const DocumentGraph& graph)
{
    for (const Vertex t : graph.vertices()) {
        for (const auto& arc : graph.inArcs(t)) {
            for (const auto& entry : graph[arc].individualSources) {
                if (detail::isIndividualSourceInconsistent(graph, arc.source(), t, entry)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Addresses are compared per arc, because an occurrence listed twice on one arc would count twice
// in arcWeight. The same address on two different arcs is accepted here, while two null entries on
// one arc are duplicates.
bool individualSourcesDistinct(const DocumentGraph& graph)
{
    for (const Vertex t : graph.vertices()) {
        for (const auto& arc : graph.inArcs(t)) {
            std::vector<const nkgeo::d3::Assembly*> seen;
            for (const auto& entry : graph[arc].individualSources) {
                seen.push_back(entry.assembly.get());
            }
            std::sort(seen.begin(), seen.end());
            if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) {
                return false;
            }
        }
    }
    return true;
}

// A step with a bend graph has one bend line and one bend zone per bend.
bool representationsValid(const DocumentGraph& graph)
{
    for (const Vertex v : graph.vertices()) {
        const auto& step = graph[v]->workStep;
        const auto& rep = step.twoDimRep;
        // A step without a representation passes, even when it has a bend graph.
        if (!rep) {
            continue;
        }
        if (!cam::hasValidContent(*rep)) {
            return false;
        }
        if (const auto& bendGraph = step.internalDetails.bendGraph) {
            const auto bends = bendGraph->numEdges();
            if (rep->bendLines.size() != bends || rep->bendZones.size() != bends) {
                return false;
            }
        }
    }
    return true;
}

// Compares each finished bending step with the finished cutting, user-defined and transform steps
// of its article. Unfinished steps are passed over, so a graph in the middle of processing is not
// refused on their account.
bool bentPartsAgreeWithFlatSteps(const DocumentGraph& graph)
{
    const auto finished = [&](Vertex v) { return graph[v]->processingState == GraphNodeProcessingState::Finished; };
    for (const Vertex v : graph.vertices()) {
        const auto& bending = graph[v]->workStep;
        if (bending.type != WorkStepType::sheetBending || !finished(v)) {
            continue;
        }
        for (const Vertex w : article(graph, v)) {
            const auto& flat = graph[w]->workStep;
            const bool tested = flat.type == WorkStepType::sheetCutting || flat.type == WorkStepType::userDefined
                || flat.type == WorkStepType::transform;
            if (w == v || !tested || !finished(w)) {
                continue;
            }
            if (!flat.twoDimRep || !bending.twoDimRep || !cam::isEquivalent(*flat.twoDimRep, *bending.twoDimRep)
                || flat.internalDetails.bendGraph != bending.internalDetails.bendGraph
                || flat.internalDetails.deductionBendGraph != bending.internalDetails.deductionBendGraph) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Looks at the entry from both ends of the arc. A finished source must have an input assembly
// isomorphic to the entry's; a finished target must contain the entry's very object, by address,
// among its nested sub-assemblies. An end that is not finished imposes nothing, so between two
// unfinished nodes even a null entry is consistent.
bool detail::isIndividualSourceInconsistent(
    const DocumentGraph& graph, Vertex source, Vertex target, const cam::IndividualSource& entry)
{
    const auto& s = *graph[source];
    if (s.processingState == GraphNodeProcessingState::Finished) {
        const auto& input = s.workStep.inputAssembly;
        if (!input || !entry.assembly || !isIsomorphic(*input, *entry.assembly)) {
            return true;
        }
    }
    const auto& t = *graph[target];
    if (t.processingState != GraphNodeProcessingState::Finished) {
        return false;
    }
    const auto& reference = t.workStep.inputAssembly ? t.workStep.inputAssembly : t.workStep.assembly;
    if (!reference || !entry.assembly) {
        return true;
    }
    const auto all = reference->recursiveSubAssemblies();
    return std::none_of(all.begin(), all.end(), [&](const auto& a) { return a.get() == entry.assembly.get(); });
}

bool isConsistent(const DocumentGraph& graph)
{
    if (!nodesPresentAndDistinct(graph) || !graph.isAcyclic() || !rawMaterialHasNoSourcesOnceSourced(graph)) {
        return false;
    }
    // Computing articles follows arcs recursively, so it may run only after the acyclicity test
    // above; on a cycle the recursion need not end.
    const auto all = articles(graph);
    return articleAttributesPerArticle(graph, all) && oneInitialPerArticle(graph, all)
        && sheetsFeedAndCutsHaveOneSource(graph) && individualSourcesMatch(graph) && individualSourcesDistinct(graph)
        && representationsValid(graph) && bentPartsAgreeWithFlatSteps(graph);
}

// A graph without vertices counts as finished.
bool isFinished(const DocumentGraph& graph)
{
    for (const Vertex v : graph.vertices()) {
        if (graph[v]->processingState != GraphNodeProcessingState::Finished) {
            return false;
        }
    }
    return true;
}

} // namespace kelo
