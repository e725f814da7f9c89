/*
 * Takes a directed graph of integer points apart into closed rings. A walk starts at a vertex with
 * edges both in and out, takes the rightmost turn on offer at each step, and hands out a ring as
 * soon as it meets a vertex already on its path. The ring's edges then leave the graph and the
 * walk goes on with what remains. A walk that gets stuck returns true, so that the caller can
 * prune the dead ends and walk again. Extraction therefore uses up edges, while vertex and edge
 * indices stay valid.
 */
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/pointgraph.h>

#include <algorithm>

namespace nkalgorithm::graph {

using nkgeo::d2::IntPoint;
using nkgeo::d2::IntRing;

std::size_t PointGraph::addVertex(const IntPoint& p)
{
    vertices_.push_back({ p, {}, {} });
    return vertices_.size() - 1;
}

// Both vertices must exist already, as neither index is checked. Parallel edges are kept as
// separate entries.
std::size_t PointGraph::addEdge(std::size_t source, std::size_t target)
{
    edges_.push_back({ source, target });
    vertices_[source].out.push_back(edges_.size() - 1);
    vertices_[target].in.push_back(edges_.size() - 1);
    ++edgeCount_;
    return edges_.size() - 1;
}

// Detaches the edge from both adjacency lists but leaves its entry in edges_, so the indices of
// other edges do not shift. A second removal of the same edge finds nothing and leaves the count
// alone.
void PointGraph::removeEdge(std::size_t e)
{
    auto& out = vertices_[edges_[e].source].out;
    auto& in = vertices_[edges_[e].target].in;
    const auto o = std::find(out.begin(), out.end(), e);
    const auto i = std::find(in.begin(), in.end(), e);
    if (o == out.end() || i == in.end()) {
        return;
    }
    out.erase(o);
    in.erase(i);
    --edgeCount_;
}

namespace {

std::int64_t cross(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by)
{
    return ax * by - ay * bx;
}

enum class Turn { right, straight, left, reversal };

// Picks the vertex with the fewest edges among those that have both an incoming and an outgoing
// one, the lowest index on a tie; -1 means no walk can start.
std::ptrdiff_t startVertex(const PointGraph& g)
{
    std::ptrdiff_t best = -1;
    std::size_t degree = 0;
    for (std::size_t v = 0; v < g.vertices().size(); ++v) {
        const auto& vx = g.vertices()[v];
        if (vx.out.empty() || vx.in.empty()) {
            continue;
        }
        const std::size_t d = vx.out.size() + vx.in.size();
        if (best < 0 || d < degree) {
            best = static_cast<std::ptrdiff_t>(v);
            degree = d;
        }
    }
    return best;
}

// Prefers a right turn, then straight on, then left, and turns back only if nothing else leaves c.
// The vertex c needs at least one outgoing edge; among equals the earliest in the list stays.
std::size_t chooseEdge(const PointGraph& g, std::size_t c, std::size_t p)
{
    const IntPoint& here = g.vertices()[c].point;
    const IntPoint& from = g.vertices()[p].point;
    const std::int64_t dx = std::int64_t { here.x } - from.x, dy = std::int64_t { here.y } - from.y;
    struct Dir {
        std::int64_t x, y;
        Turn turn;
    };
    const auto dirOf = [&](std::size_t e) {
        const IntPoint& to = g.vertices()[g.edge(e).target].point;
        Dir v { std::int64_t { to.x } - here.x, std::int64_t { to.y } - here.y, Turn::straight };
        const std::int64_t cr = cross(dx, dy, v.x, v.y);
        const std::int64_t dot = dx * v.x + dy * v.y;
        v.turn = cr < 0 ? Turn::right : (cr > 0 ? Turn::left : (dot > 0 ? Turn::straight : Turn::reversal));
        return v;
    };
    const auto& out = g.vertices()[c].out;
    std::size_t best = out.front();
    Dir b = dirOf(best);
    for (std::size_t k = 1; k < out.size(); ++k) {
        const Dir w = dirOf(out[k]);
        // A negative cross product means w lies clockwise of b, so the sharpest right or the
        // gentlest left wins. Heading (1, 0) with b = (1, -1) and w = (-1, -1), both turn right
        // and the cross product is -2, so w replaces b.
        const bool replace = (b.turn == Turn::reversal && w.turn != Turn::reversal)
            || (w.turn == Turn::right && (b.turn == Turn::straight || b.turn == Turn::left))
            || (w.turn == Turn::straight && b.turn == Turn::left)
            || (((w.turn == Turn::right && b.turn == Turn::right) || (w.turn == Turn::left && b.turn == Turn::left))
                && cross(b.x, b.y, w.x, w.y) < 0);
        if (replace) {
            best = out[k];
            b = w;
        }
    }
    return best;
}

} // namespace

bool visitRings(PointGraph& g, const RingVisitor& visitor)
{
    std::vector<char> marked(g.vertices().size(), 0);
    std::vector<WalkStep> path;
    path.reserve(g.edgeCount());
    std::ptrdiff_t s = startVertex(g);
    if (s < 0) {
        return false;
    }
    std::size_t c = static_cast<std::size_t>(s);
    while (true) {
        const auto& vc = g.vertices()[c];
        if (vc.out.empty()) {
            return true;
        }
        // A fresh walk has no previous step, so an incoming edge supplies the direction of
        // arrival; startVertex guarantees that there is one.
        const std::size_t p = path.empty() ? g.edge(vc.in.front()).source : path.back().from;
        const std::size_t e = chooseEdge(g, c, p);
        marked[c] = 1;
        path.push_back({ c, g.edge(e).target, e });
        c = g.edge(e).target;
        if (!marked[c]) {
            continue;
        }
        // The marked vertices are the from ends of path, so this search ends. With steps 0-1, 1-2,
        // 2-3, 3-1, first becomes 1: the last three steps are the ring, and 0-1 stays to be
        // continued from vertex 1.
        std::size_t first = 0;
        while (path[first].from != c) {
            ++first;
        }
        const std::vector<WalkStep> ring(path.begin() + static_cast<std::ptrdiff_t>(first), path.end());
        // Runs before the removal below, so the visitor still sees the ring's edges in the graph.
        visitor(g, ring);
        for (const WalkStep& step : ring) {
            g.removeEdge(step.edge);
            marked[step.from] = 0;
            marked[step.to] = 0;
        }
        path.resize(first);
        if (path.empty()) {
            s = startVertex(g);
            if (s < 0) {
                return false;
            }
            c = static_cast<std::size_t>(s);
        }
    }
}

bool extractRings(PointGraph& g, std::vector<IntRing>& rings)
{
    return visitRings(g, [&rings](const PointGraph& graph, const std::vector<WalkStep>& steps) {
        IntRing ring;
        ring.reserve(steps.size());
        for (const WalkStep& step : steps) {
            ring.push_back(graph.vertices()[step.from].point);
        }
        rings.push_back(nkgeo::d2::removeCollinearPoints(ring));
    });
}

void pruneDeadEnds(PointGraph& g)
{
    // A worklist instead of restarting at vertex 0: the pruned set does not depend on the order.
    const auto dead = [&g](std::size_t v) { return g.vertices()[v].out.empty() && !g.vertices()[v].in.empty(); };
    std::vector<std::size_t> work;
    for (std::size_t v = g.vertices().size(); v-- > 0;) {
        if (dead(v)) {
            work.push_back(v);
        }
    }
    while (!work.empty()) {
        const std::size_t v = work.back();
        work.pop_back();
        if (!dead(v)) {
            continue;
        }
        // Copied because removeEdge erases from the very list being walked.
        const std::vector<std::size_t> in = g.vertices()[v].in;
        for (std::size_t e : in) {
            const std::size_t source = g.edge(e).source;
            g.removeEdge(e);
            if (dead(source)) {
                work.push_back(source);
            }
        }
    }
}

void RingCollector::operator()(const PointGraph& graph, const std::vector<WalkStep>& steps) const
{
    IntRing ring;
    for (const WalkStep& step : steps) {
        ring.push_back(graph.vertices()[step.from].point);
    }
    rings->push_back(nkgeo::d2::compactCoordinates(nkgeo::d2::removeCollinearPoints(ring)));
}

void extractRingsWithPruning(PointGraph& g, std::vector<IntRing>& rings)
{
    // A true result means the walk reached a vertex with an incoming edge and no outgoing one, so
    // pruning removes at least one edge and the loop ends.
    while (extractRings(g, rings)) {
        pruneDeadEnds(g);
    }
}

} // namespace nkalgorithm::graph
