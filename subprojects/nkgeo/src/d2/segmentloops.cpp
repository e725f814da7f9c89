/*
 * Turns a loose set of line and arc segments into closed polygons. polygonsFromSegments cuts the
 * segments where they meet, welds nearby end points, cuts again, and gives the directed graph
 * built by segmentGraph to LoopWalk. The walk follows edges from a start vertex, choosing among
 * several out edges by their turn from the edge it arrived on. When it returns to a vertex on its
 * stack, the edges walked since then become one polygon and leave the graph. At a dead end the
 * walk is dropped and the dead ends are pruned before the next start.
 */
#include "d2/detail/cellchains.h"

#include <nkgeo/d2/pathedit.h>
#include <nkgeo/d2/pointclusters.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentloops.h>
#include <nkgeo/d2/segmentnear.h>
#include <nkgeo/d2/turncomparator.h>

#include <queue>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace nkgeo::d2 {

namespace {

constexpr double snapDistance = 0.001;
constexpr double tolerance = 1e-4;
// The square of `tolerance`, for comparing with squaredDistance without a root; the two must
// change together.
constexpr double squaredTolerance = 1e-8;

bool lexLess(const Point2d& p, const Point2d& q)
{
    return p.x() != q.x() ? p.x() < q.x() : p.y() < q.y();
}

Segment reversedSegment(Segment s)
{
    // Swapping the ends of an arc alone would select the other part of its circle, so the sense of
    // rotation flips as well.
    std::swap(s.from, s.to);
    if (s.type == Segment::Type::arcCcw) {
        s.type = Segment::Type::arcCw;
    } else if (s.type == Segment::Type::arcCw) {
        s.type = Segment::Type::arcCcw;
    }
    return s;
}

// Segment k supplies entries 2k (from) and 2k + 1 (to). Both callers read the welded points back
// by these positions, so the order and the two entries per segment must stay.
std::vector<Point2d> endPoints(const Path& segments)
{
    std::vector<Point2d> points;
    points.reserve(2 * segments.size());
    for (const Segment& s : segments) {
        points.push_back(s.from);
        points.push_back(s.to);
    }
    return points;
}

Segment rebuilt(const Segment& s, const Point2d& from, const Point2d& to)
{
    return s.isLine() ? Segment(from, to) : Segment(from, to, s.center, s.type);
}

// The smallest of a changing set of entries, kept as a heap whose entries are
// checked when they reach the top: an entry that is no longer a member is
// dropped there. Cheaper than a balanced tree for the millions of changes of a
// large walk, and it yields the same smallest member.
template <class T> class LazyMinimum {
public:
    void push(const T& entry) { m_heap.push(entry); }

    // Drops stale entries from the top; true when no member is left.
    template <class IsMember> bool empty(IsMember&& isMember)
    {
        // A popped entry is gone for good, so whoever changes the membership must push again when
        // an entry becomes valid; `refresh` does this on every change of key.
        while (!m_heap.empty() && !isMember(m_heap.top())) {
            m_heap.pop();
        }
        return m_heap.empty();
    }

    // Only after `empty` returned false.
    const T& top() const { return m_heap.top(); }

private:
    std::priority_queue<T, std::vector<T>, std::greater<T>> m_heap;
};

// The walk over a working copy of the graph, with the bookkeeping that finds
// start vertices (fewest edges among those with edges in and out) and dead ends
// (edges in, none out) without scanning every vertex.
class LoopWalk {
public:
    explicit LoopWalk(SegmentGraph graph)
        : m_graph(std::move(graph))
        , m_key(m_graph.vertexCount(), none)
        , m_isSink(m_graph.vertexCount(), 0)
        , m_flag(m_graph.vertexCount(), 0)
        , m_position(m_graph.vertexCount(), 0)
    {
        // All keys start as `none` and all sink marks as 0, so this first refresh sees a change,
        // and makes an entry, for exactly the vertices that matter.
        for (std::size_t v = 0; v < m_graph.vertexCount(); ++v) {
            refresh(v);
        }
        m_stack.reserve(m_graph.edgeCount());
    }

    std::vector<Polygon> run()
    {
        std::vector<Polygon> loops;
        for (;;) {
            clearWalk();
            if (noCandidate()) {
                return loops;
            }
            if (!walk(m_candidates.top().second, loops)) {
                return loops;
            }
            prune();
        }
    }

private:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    struct Entry {
        std::size_t vertex;
        std::size_t target;
        std::size_t edge;
    };

    // Must run for both ends of an edge after its removal. With one edge out and two in, the key
    // is 3; losing an in edge pushes (2, v), and the old (3, v) is recognised as stale because it
    // no longer equals m_key[v].
    void refresh(std::size_t v)
    {
        const std::size_t out = m_graph.outEdges(v).size();
        const std::size_t in = m_graph.inEdges(v).size();
        const std::size_t key = out > 0 && in > 0 ? out + in : none;
        if (key != m_key[v]) {
            if (key != none) {
                m_candidates.push({ key, v });
            }
            m_key[v] = key;
        }
        const bool sink = out == 0 && in > 0;
        if (sink != static_cast<bool>(m_isSink[v])) {
            if (sink) {
                m_sinks.push(v);
            }
            m_isSink[v] = sink ? 1 : 0;
        }
    }

    bool noCandidate()
    {
        return m_candidates.empty(
            [this](const std::pair<std::size_t, std::size_t>& c) { return m_key[c.second] == c.first; });
    }

    void remove(std::size_t e)
    {
        const std::size_t s = m_graph.edge(e).source;
        const std::size_t t = m_graph.edge(e).target;
        m_graph.removeEdge(e);
        refresh(s);
        refresh(t);
    }

    void clearWalk()
    {
        for (const Entry& entry : m_stack) {
            m_flag[entry.vertex] = 0;
            m_flag[entry.target] = 0;
        }
        m_stack.clear();
    }

    // The edge the walk arrived on. At a start the stack is empty and an in edge of v stands in
    // for it; start vertices have at least one, which is what makes `front` valid here.
    const Segment& incoming(std::size_t v) const
    {
        if (!m_stack.empty()) {
            return m_graph.edge(m_stack.back().edge).segment;
        }
        const std::size_t u = m_graph.edge(m_graph.inEdges(v).front()).source;
        for (const std::size_t e : m_graph.outEdges(u)) {
            if (m_graph.edge(e).target == v) {
                return m_graph.edge(e).segment;
            }
        }
        return m_graph.edge(m_graph.inEdges(v).front()).segment;
    }

    std::size_t chooseOutEdge(std::size_t v) const
    {
        const auto& out = m_graph.outEdges(v);
        // Reversing the arrival edge makes it leave v as the candidates do, so all directions are
        // compared from the same vertex.
        const TurnComparator firstTurn(reversedSegment(incoming(v)), tolerance);
        std::size_t best = out.front();
        for (std::size_t k = 1; k < out.size(); ++k) {
            const std::size_t c = out[k];
            const Segment& cs = m_graph.edge(c).segment;
            const Segment& bs = m_graph.edge(best).segment;
            const bool almostEqual = isAlmostEqual(cs, bs, tolerance);
            // Near copies leading to the same vertex have no meaningful turn between them; the
            // earlier one is kept.
            if (m_graph.edge(c).target == m_graph.edge(best).target && almostEqual) {
                continue;
            }
            std::optional<Point2d> base;
            if (!almostEqual) {
                const IntersectionPoints hits = intersections(cs, bs, tolerance);
                if (hits.count() == 2) {
                    // Two edges that leave v together and meet again are compared from their
                    // second meeting point. With v at (0, 0) and hits at (0, 0) and (3, 0), the
                    // first hit is the shared start, so the base is (3, 0). A base at the end of
                    // either edge is discarded, since that edge has no course left to probe beyond
                    // it.
                    base = squaredDistance(*hits.first, cs.from) < squaredTolerance ? *hits.second : *hits.first;
                    if (squaredDistance(*base, cs.to) < squaredTolerance
                        || squaredDistance(*base, bs.to) < squaredTolerance) {
                        base.reset();
                    }
                }
            }
            const Segment pc(cs.from, probePoint(cs, base));
            const Segment pb(bs.from, probePoint(bs, base));
            // The comparison runs from the best edge to the candidate, so a candidate that does
            // not rank after the best leaves the earlier edge in place.
            if (firstTurn(pb, pc)) {
                best = c;
            }
        }
        return best;
    }

    // False when no start vertex is left (the routine ends); true after a dead end.
    bool walk(std::size_t v, std::vector<Polygon>& loops)
    {
        for (;;) {
            if (m_flag[v]) {
                closeLoop(v, loops);
                if (m_stack.empty()) {
                    if (noCandidate()) {
                        return false;
                    }
                    v = m_candidates.top().second;
                } else {
                    v = m_stack.back().target;
                }
                continue;
            }
            // A start vertex has edges out, so this v was reached over the last edge on the stack.
            // It is therefore a sink, and `prune` removes at least that edge, which guarantees
            // that `run` makes progress.
            if (m_graph.outEdges(v).empty()) {
                return true;
            }
            const std::size_t e = chooseOutEdge(v);
            m_flag[v] = 1;
            m_position[v] = m_stack.size();
            m_stack.push_back({ v, m_graph.edge(e).target, e });
            v = m_graph.edge(e).target;
        }
    }

    // Cuts the loop off the end of the stack. With A-B, B-C, C-D and D-B stacked and v = B,
    // m_position is 1: the last three edges form the polygon, A-B stays, and the walk goes on from
    // B, whose flag is cleared again.
    void closeLoop(std::size_t v, std::vector<Polygon>& loops)
    {
        const std::size_t k = m_position[v];
        Path chain;
        chain.reserve(m_stack.size() - k + 1);
        for (std::size_t i = k; i < m_stack.size(); ++i) {
            chain.push_back(m_graph.edge(m_stack[i].edge).segment);
        }
        // The reserve above leaves room for this closing line, needed only when the ends are at
        // least the tolerance apart.
        if (squaredDistance(chain.front().from, chain.back().to) >= squaredTolerance) {
            chain.push_back(Segment(chain.back().to, chain.front().from));
        }
        loops.emplace_back(mergeSegments(chain, tolerance));
        for (std::size_t i = k; i < m_stack.size(); ++i) {
            m_flag[m_stack[i].vertex] = 0;
            m_flag[m_stack[i].target] = 0;
            remove(m_stack[i].edge);
        }
        m_stack.resize(k);
    }

    // Dead ends are cut back to where they branch off, lowest vertex first.
    void prune()
    {
        while (!m_sinks.empty([this](std::size_t v) { return m_isSink[v] != 0; })) {
            const std::size_t v = m_sinks.top();
            // A copy, because `remove` erases from the graph's own list during the loop. Removing
            // an edge can turn its source into a sink, which `refresh` queues, so a dead branch is
            // taken back edge by edge.
            const std::vector<std::size_t> in = m_graph.inEdges(v);
            for (const std::size_t e : in) {
                remove(e);
            }
        }
    }

    // Must stay the first member: the constructor sizes the vectors below from it after moving the
    // argument in.
    SegmentGraph m_graph;
    std::vector<std::size_t> m_key;
    // Start vertices by (edge count, vertex): a vertex's entry holds while its count is unchanged.
    LazyMinimum<std::pair<std::size_t, std::size_t>> m_candidates;
    std::vector<char> m_isSink;
    LazyMinimum<std::size_t> m_sinks;
    // Set while a vertex is the source of an edge on the stack; only then does m_position hold the
    // index of that stack entry.
    std::vector<char> m_flag;
    std::vector<std::size_t> m_position;
    std::vector<Entry> m_stack;
};

} // namespace

std::size_t SegmentGraph::addVertex(const Point2d& position)
{
    // The three arrays grow together, so one index names a vertex in all of them.
    m_positions.push_back(position);
    m_out.emplace_back();
    m_in.emplace_back();
    return m_positions.size() - 1;
}

std::size_t SegmentGraph::addEdge(std::size_t source, std::size_t target, Segment segment)
{
    m_edges.push_back({ source, target, std::move(segment), false });
    m_out[source].push_back(m_edges.size() - 1);
    m_in[target].push_back(m_edges.size() - 1);
    return m_edges.size() - 1;
}

void SegmentGraph::removeEdge(std::size_t e)
{
    // The slot stays in m_edges and is only marked, so edge numbers held elsewhere remain valid.
    // The early return matters: a second removal would find no entry in the lists to erase.
    Edge& edge = m_edges[e];
    if (edge.removed) {
        return;
    }
    edge.removed = true;
    auto& out = m_out[edge.source];
    out.erase(std::find(out.begin(), out.end(), e));
    auto& in = m_in[edge.target];
    in.erase(std::find(in.begin(), in.end(), e));
}

SegmentGraph segmentGraph(const Path& segments)
{
    const std::vector<Point2d> snapped = weldedPoints(endPoints(segments), snapDistance);
    std::vector<Point2d> vertices = snapped;
    // Vertex numbers follow x, then y: (1, 5) comes before (2, 0). Among start vertices with equal
    // edge counts, LoopWalk therefore takes the leftmost.
    std::sort(vertices.begin(), vertices.end(), lexLess);
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    SegmentGraph graph;
    for (const Point2d& p : vertices) {
        graph.addVertex(p);
    }
    // The vertices are distinct under ==, so an exact lookup finds the one a
    // binary search over them would, without its scattered reads.
    const auto keyOf = [&](std::uint32_t v) { return std::pair { vertices[v].x(), vertices[v].y() }; };
    detail::CellChains index(vertices.size(), keyOf);
    // Added in vertex order, because the number the index returns is used as the vertex number.
    for (const Point2d& p : vertices) {
        index.add(p.x(), p.y());
    }
    const auto vertexOf = [&](const Point2d& p) {
        const std::uint32_t v = index.head(p.x(), p.y());
        if (v != index.none) {
            return static_cast<std::size_t>(v);
        }
        // Only a point equal to nothing (not a number) gets here.
        return static_cast<std::size_t>(
            std::lower_bound(vertices.begin(), vertices.end(), p, lexLess) - vertices.begin());
    };
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const std::size_t i = vertexOf(snapped[2 * k]);
        const std::size_t j = vertexOf(snapped[2 * k + 1]);
        // A segment with both ends on one vertex gives no edge, so no edge leads from a vertex
        // back to itself.
        if (i != j) {
            graph.addEdge(i, j, rebuilt(segments[k], vertices[i], vertices[j]));
        }
    }
    return graph;
}

// Without a start the probe begins at s.from. The small step keeps it close to the direction in
// which an arc sets out.
Point2d probePoint(const Segment& s, const std::optional<Point2d>& start)
{
    return movePointAlongPath(start.value_or(s.from), Path { s }, snapDistance, false, tolerance);
}

std::vector<Polygon> polygonsFromSegments(const Path& segments, std::size_t maxSegments)
{
    const Path first = splitAtIntersections(segments, maxSegments);
    // Happens for empty input, and also when a single segment is not well formed, since the split
    // then returns nothing at all. Exceeding maxSegments throws instead.
    if (first.empty()) {
        return {};
    }
    const std::vector<Point2d> snapped = weldedPoints(endPoints(first), snapDistance);
    Path joined;
    joined.reserve(first.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
        const Segment& s = first[k];
        const Point2d& f = snapped[2 * k];
        const Point2d& t = snapped[2 * k + 1];
        // A line that shrinks to a point is dropped. An arc is dropped only if its ends were apart
        // before welding: ends 0.0005 apart that become one point would otherwise read as a full
        // circle. An arc that was closed from the start is kept.
        const bool collapses = squaredDistance(f, t) < squaredTolerance;
        if (s.isLine()) {
            if (!collapses) {
                joined.push_back(Segment(f, t));
            }
        } else if (!(collapses && squaredDistance(s.from, s.to) >= squaredTolerance)) {
            joined.push_back(Segment(f, t, s.center, s.type));
        }
    }
    // Snapping can create new crossings. The pieces may outnumber the limit on the input.
    const Path second = splitAtIntersections(joined, std::max(maxSegments, joined.size()));
    return LoopWalk(segmentGraph(second)).run();
}

} // namespace nkgeo::d2
