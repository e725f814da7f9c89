#pragma once
// Directed graphs of integer points and the extraction of the closed rings
// their edges form: the walk takes the rightmost turn and closes a ring as
// soon as it returns to a vertex it passed, so rings that touch at a vertex
// come out separately. Dead-end edges are pruned and the walk retried.

#include <nkgeo/nest/inttypes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace nkalgorithm::graph {

// Vertices are never removed, so indices stay valid; out- and in-edge lists
// keep insertion order, and removing an edge keeps the order of the rest.
class PointGraph {
public:
    struct Vertex {
        nkgeo::d2::IntPoint point;
        std::vector<std::size_t> out;
        std::vector<std::size_t> in;
    };
    struct Edge {
        std::size_t source;
        std::size_t target;
    };

    std::size_t addVertex(const nkgeo::d2::IntPoint& p);
    std::size_t addEdge(std::size_t source, std::size_t target);
    void removeEdge(std::size_t edge);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const Edge& edge(std::size_t e) const { return edges_[e]; }
    std::size_t edgeCount() const { return edgeCount_; }

private:
    std::vector<Vertex> vertices_;
    std::vector<Edge> edges_;
    std::size_t edgeCount_ = 0;
};

struct WalkStep {
    std::size_t from;
    std::size_t to;
    std::size_t edge;
};

using RingVisitor = std::function<void(const PointGraph&, const std::vector<WalkStep>&)>;

// One run: true when it stopped at a dead end, false when no start vertex was left.
bool visitRings(PointGraph& graph, const RingVisitor& visitor);
// Rings with repeated and collinear points removed.
bool extractRings(PointGraph& graph, std::vector<nkgeo::d2::IntRing>& rings);
void pruneDeadEnds(PointGraph& graph);
void extractRingsWithPruning(PointGraph& graph, std::vector<nkgeo::d2::IntRing>& rings);

// Visitor for visitRings: appends each ring, repeated and collinear points
// removed, in compact rectilinear form.
struct RingCollector {
    std::vector<std::vector<std::int32_t>>* rings;
    void operator()(const PointGraph& graph, const std::vector<WalkStep>& steps) const;
};

} // namespace nkalgorithm::graph
