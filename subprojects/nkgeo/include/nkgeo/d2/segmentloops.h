#pragma once
// Closed loops from an unordered list of directed boundary segments: the
// segments are cut at their crossings, near end points are snapped together,
// and a walk that always takes the rightmost turn cuts off every closed loop.
// For counter-clockwise regions the first loops trace the outline of their
// union; sorting loops into outlines and holes is left to the caller.

#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segmentsplit.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace nkgeo::d2 {

// A directed multigraph of end points and segments. Vertices are numbered in
// ascending (x, y) order of their positions; out-edges keep the order in which
// they were added, also while other edges are removed.
class SegmentGraph {
public:
    struct Edge {
        std::size_t source = 0;
        std::size_t target = 0;
        Segment segment;
        bool removed = false;
    };

    std::size_t addVertex(const Point2d& position);
    std::size_t addEdge(std::size_t source, std::size_t target, Segment segment);
    void removeEdge(std::size_t edge);

    std::size_t vertexCount() const { return m_positions.size(); }
    const Point2d& position(std::size_t vertex) const { return m_positions[vertex]; }
    const Edge& edge(std::size_t e) const { return m_edges[e]; }
    std::size_t edgeCount() const { return m_edges.size(); }
    const std::vector<std::size_t>& outEdges(std::size_t vertex) const { return m_out[vertex]; }
    const std::vector<std::size_t>& inEdges(std::size_t vertex) const { return m_in[vertex]; }

private:
    std::vector<Point2d> m_positions;
    std::vector<Edge> m_edges;
    std::vector<std::vector<std::size_t>> m_out;
    std::vector<std::vector<std::size_t>> m_in;
};

// The graph of the segments after their end points are snapped within 0.001;
// segments whose snapped ends coincide are left out.
SegmentGraph segmentGraph(const Path& segments);

// The point 0.001 along the segment from `start` (from its `from` without one);
// a walk past the segment's end stops there.
Point2d probePoint(const Segment& s, const std::optional<Point2d>& start = std::nullopt);

// The closed loops in the order found. Empty for a list with a malformed
// segment; throws NKexception for a list longer than `maxSegments`.
std::vector<Polygon> polygonsFromSegments(const Path& segments, std::size_t maxSegments = defaultSegmentLimit);

} // namespace nkgeo::d2
