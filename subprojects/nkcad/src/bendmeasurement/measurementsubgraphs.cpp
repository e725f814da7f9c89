/*
 * Finds the chains of flanges that can be measured together and returns each as a filtered view of
 * the block graph. measurementSubGraphs starts a depth-first search at each vertex through
 * pathSubGraphs, and isValidStep decides whether a chain may grow over the next bend. The results
 * are then sorted by size and reduced to those not contained in a larger one.
 */
#include <nkcad/bendmeasurement/measurementsubgraphs.h>
#include <nkgeo/d3/facequeries.h>

#include <algorithm>

namespace nkcad {

namespace {

using Graph = MeasurementBlockGraph::Graph;

// Each pair of neighbours in path must be joined by an edge, because the lookup is dereferenced
// unchecked. Vertices and edges are sorted before they go into the filters, the edges by orderKey.
std::unique_ptr<MeasurementSubGraph> subGraphOf(const Graph& graph, const std::vector<nkgraph::Vertex>& path)
{
    nkstd::vector<nkgraph::Vertex> vertices(path.begin(), path.end());
    std::sort(vertices.begin(), vertices.end());
    nkstd::vector<nkgraph::Edge> edges;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        edges.push_back(*graph.edge(path[i], path[i + 1]));
    }
    std::sort(edges.begin(), edges.end(),
        [](const nkgraph::Edge& a, const nkgraph::Edge& b) { return nkgraph::orderKey(a) < nkgraph::orderKey(b); });
    return graph.filteredView(
        Graph::EdgeFilter(true, std::move(edges)), Graph::VertexFilter(true, std::move(vertices)));
}

void search(const MeasurementBlockGraph& graph, std::vector<nkgraph::Vertex>& path,
    const MeasurementEdgeBlock* previous, MeasurementSubGraphs& result)
{
    const nkgraph::Vertex x = path.back();
    for (const nkgraph::Edge& e : graph.graph.outEdges(x)) {
        const nkgraph::Vertex y = e.target();
        // No vertex may appear twice in a path, which also ends the recursion on cycles.
        if (std::find(path.begin(), path.end(), y) != path.end()) {
            continue;
        }
        const MeasurementEdgeBlock& block = graph.graph[e];
        if (!isValidStep(graph, block, previous)) {
            continue;
        }
        // Each valid extension is recorded before it is extended further, so a walk from A along
        // A, B, C yields A-B and then A-B-C. The pop restores the path for the next branch.
        path.push_back(y);
        result.push_back(subGraphOf(graph.graph, path));
        search(graph, path, &block, result);
        path.pop_back();
    }
}

} // namespace

bool isValidStep(
    const MeasurementBlockGraph& graph, const MeasurementEdgeBlock& e, const MeasurementEdgeBlock* previous)
{
    if (e.commonNeighbourFaces.empty() || !graph.brep) {
        return false;
    }
    const nkgeo::d3::Brep& brep = *graph.brep;
    // Each upper source edge must be parallel to each upper target edge; if either list is empty,
    // this check passes.
    for (const auto a : e.upperSourceEdgeUses) {
        for (const auto b : e.upperTargetEdgeUses) {
            if (!nkgeo::d3::areEdgesParallel(nullptr, brep, brep.edgeOf(a), nullptr, brep, brep.edgeOf(b))) {
                return false;
            }
        }
    }
    if (previous == nullptr) {
        return true;
    }
    if (e.upperTargetEdgeUses.empty() || previous->upperTargetEdgeUses.empty()) {
        return false;
    }
    const auto p = brep.edgeOf(previous->upperTargetEdgeUses.front());
    const auto q = brep.edgeOf(e.upperTargetEdgeUses.front());
    // Successive bends need parallel lines that do not coincide; two pieces of one and the same
    // line are refused.
    return nkgeo::d3::areEdgesParallel(nullptr, brep, p, nullptr, brep, q) && !nkgeo::d3::edgesCollinear(brep, p, q);
}

// Returns the valid extensions of the given path, not the path itself. An empty path, a repeated
// vertex, a missing edge or an invalid step gives an empty result.
MeasurementSubGraphs pathSubGraphs(const MeasurementBlockGraph& graph, const std::vector<nkgraph::Vertex>& path)
{
    MeasurementSubGraphs result;
    if (path.empty()) {
        return result;
    }
    // The walk so far must be a valid path; its last boundary is the one the
    // next must be parallel to.
    const MeasurementEdgeBlock* previous = nullptr;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const auto e = graph.graph.edge(path[i], path[i + 1]);
        if (!e || std::count(path.begin(), path.end(), path[i + 1]) != 1
            || !isValidStep(graph, graph.graph[*e], previous)) {
            return result;
        }
        previous = &graph.graph[*e];
    }
    std::vector<nkgraph::Vertex> walk = path;
    search(graph, walk, previous, result);
    return result;
}

MeasurementSubGraphs measurementSubGraphs(const MeasurementBlockGraph& graph)
{
    MeasurementSubGraphs all;
    for (const nkgraph::Vertex v : graph.graph.vertices()) {
        auto found = pathSubGraphs(graph, { v });
        std::move(found.begin(), found.end(), std::back_inserter(all));
    }
    // Larger graphs come first so that each later one needs comparing only with those already
    // kept. The sort is stable, so among equal sizes the first found wins.
    std::stable_sort(
        all.begin(), all.end(), [](const auto& a, const auto& b) { return a->numVertices() > b->numVertices(); });
    MeasurementSubGraphs kept;
    std::vector<std::vector<nkgraph::Vertex>> keptVertices;
    for (auto& g : all) {
        std::vector<nkgraph::Vertex> vertices(g->vertices().begin(), g->vertices().end());
        const bool contained = std::any_of(keptVertices.begin(), keptVertices.end(), [&](const auto& bigger) {
            // std::includes needs both vertex lists in ascending order. Once A-B-C is kept, A-B
            // and B-C are dropped, and so is another graph over the same three vertices, since
            // edges are not compared.
            return std::includes(bigger.begin(), bigger.end(), vertices.begin(), vertices.end());
        });
        if (!contained) {
            keptVertices.push_back(std::move(vertices));
            kept.push_back(std::move(g));
        }
    }
    return kept;
}

} // namespace nkcad
