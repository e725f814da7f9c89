#pragma once
// The directed graph of cut ring edges and the rightmost-turn walk that cuts
// it into closed loops. Vertices are numbered in order of first appearance,
// out- and in-edge lists keep insertion order and removal keeps the order of
// the rest, so the loops and their order are reproducible.

#include <nkgeo/nest/inttypes.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nkgeo::d2::loops {

template <class P> struct Graph {
    struct Vertex {
        P point;
        std::vector<std::size_t> out;
        std::vector<std::size_t> in;
    };
    struct Edge {
        std::size_t source;
        std::size_t target;
        PointOrigin origin;
    };
    std::vector<Vertex> vertices;
    std::vector<Edge> edges;

    void addEdge(std::size_t s, std::size_t t, const PointOrigin& origin)
    {
        const std::size_t e = edges.size();
        edges.push_back({ s, t, origin });
        vertices[s].out.push_back(e);
        vertices[t].in.push_back(e);
    }
    void removeEdge(std::size_t e)
    {
        auto& out = vertices[edges[e].source].out;
        out.erase(std::find(out.begin(), out.end(), e));
        auto& in = vertices[edges[e].target].in;
        in.erase(std::find(in.begin(), in.end(), e));
    }
};

template <class P> struct Loop {
    std::vector<P> points;
    std::vector<PointOrigin> origins;
};

// Direction arithmetic on the two point kinds: 64-bit integers or doubles.
inline std::int64_t dx(const IntPoint& a, const IntPoint& b)
{
    return std::int64_t { b.x } - a.x;
}
inline std::int64_t dy(const IntPoint& a, const IntPoint& b)
{
    return std::int64_t { b.y } - a.y;
}
inline double dx(const Point2d& a, const Point2d& b)
{
    return b.x() - a.x();
}
inline double dy(const Point2d& a, const Point2d& b)
{
    return b.y() - a.y();
}

template <class T> struct Dir {
    T x;
    T y;
};
template <class T> T crossOf(const Dir<T>& u, const Dir<T>& v)
{
    return u.x * v.y - u.y * v.x;
}
template <class T> T dotOf(const Dir<T>& u, const Dir<T>& v)
{
    return u.x * v.x + u.y * v.y;
}

// Of the out-edges of w, the one with the smallest angle counter-clockwise
// from the way back: the sharpest right turn first, a U-turn only when there
// is nothing else, the earlier of two edges in one direction.
template <class P> std::size_t chooseOutEdge(const Graph<P>& g, std::size_t w, const P& from)
{
    const auto& out = g.vertices[w].out;
    const P& here = g.vertices[w].point;
    using T = decltype(dx(here, here));
    const Dir<T> d { dx(from, here), dy(from, here) };
    const auto dirOf = [&](std::size_t e) {
        const P& to = g.vertices[g.edges[e].target].point;
        return Dir<T> { dx(here, to), dy(here, to) };
    };
    const auto uTurn = [&](const Dir<T>& v) { return crossOf(d, v) == 0 && dotOf(d, v) < 0; };
    std::size_t best = out.front();
    for (std::size_t k = 1; k < out.size(); ++k) {
        const std::size_t c = out[k];
        const Dir<T> vb = dirOf(best), vc = dirOf(c);
        if (uTurn(vc)) {
            continue;
        }
        if (uTurn(vb)) {
            best = c;
            continue;
        }
        if (crossOf(vb, vc) == 0 && dotOf(vb, vc) > 0) {
            continue;
        }
        const T cb = crossOf(d, vb), cc = crossOf(d, vc);
        if (cc < 0 && cb > 0) {
            best = c;
            continue;
        }
        if (cc > 0 && cb < 0) {
            continue;
        }
        if (crossOf(vb, vc) < 0) {
            best = c;
        }
    }
    return best;
}

// Removes the in-edges of vertices that can no longer be left, until none remains.
template <class P> void pruneDeadEnds(Graph<P>& g)
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto& v : g.vertices) {
            if (v.out.empty() && !v.in.empty()) {
                const std::vector<std::size_t> in = v.in;
                for (std::size_t e : in) {
                    g.removeEdge(e);
                }
                changed = true;
            }
        }
    }
}

template <class P> std::vector<Loop<P>> extractLoops(Graph<P>& g)
{
    std::vector<Loop<P>> loops;
    std::vector<char> visited(g.vertices.size(), 0);
    std::vector<std::size_t> path;
    path.reserve(g.edges.size());
    const auto pickStart = [&]() -> std::ptrdiff_t {
        std::ptrdiff_t best = -1;
        std::size_t bestCount = 0;
        for (std::size_t v = 0; v < g.vertices.size(); ++v) {
            const auto& vx = g.vertices[v];
            if (vx.out.empty() || vx.in.empty()) {
                continue;
            }
            const std::size_t count = vx.out.size() + vx.in.size();
            if (best < 0 || count < bestCount) {
                best = static_cast<std::ptrdiff_t>(v);
                bestCount = count;
            }
        }
        return best;
    };
    std::ptrdiff_t start = pickStart();
    std::size_t w = start < 0 ? 0 : static_cast<std::size_t>(start);
    while (start >= 0) {
        if (visited[w]) {
            // Close the loop from the path edge that left w.
            std::size_t first = path.size();
            for (std::size_t k = path.size(); k-- > 0;) {
                if (g.edges[path[k]].source == w) {
                    first = k;
                    break;
                }
            }
            if (first == path.size()) {
                // A mark without a path edge: forget the marks and start afresh.
                std::fill(visited.begin(), visited.end(), 0);
                path.clear();
                continue;
            }
            Loop<P> loop;
            for (std::size_t k = first; k < path.size(); ++k) {
                const auto& e = g.edges[path[k]];
                loop.points.push_back(g.vertices[e.source].point);
                loop.origins.push_back(e.origin);
            }
            for (std::size_t k = first; k < path.size(); ++k) {
                const auto& e = g.edges[path[k]];
                g.removeEdge(path[k]);
                visited[e.source] = 0;
                visited[e.target] = 0;
            }
            path.resize(first);
            loops.push_back(std::move(loop));
            if (path.empty()) {
                start = pickStart();
                if (start >= 0) {
                    w = static_cast<std::size_t>(start);
                }
            }
            continue;
        }
        if (g.vertices[w].out.empty()) {
            // Only a graph that is no union of closed trails gets here.
            pruneDeadEnds(g);
            std::fill(visited.begin(), visited.end(), 0);
            path.clear();
            start = pickStart();
            if (start >= 0) {
                w = static_cast<std::size_t>(start);
            }
            continue;
        }
        if (path.empty() && g.vertices[w].in.empty()) {
            pruneDeadEnds(g);
            start = pickStart();
            if (start >= 0) {
                w = static_cast<std::size_t>(start);
            }
            continue;
        }
        const P& from = path.empty() ? g.vertices[g.edges[g.vertices[w].in.front()].source].point
                                     : g.vertices[g.edges[path.back()].source].point;
        const std::size_t e = chooseOutEdge(g, w, from);
        visited[w] = 1;
        path.push_back(e);
        w = g.edges[e].target;
    }
    return loops;
}

} // namespace nkgeo::d2::loops
