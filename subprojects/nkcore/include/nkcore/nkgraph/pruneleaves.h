#pragma once
// Stripping a view of an undirected graph down to the part in which every
// vertex has at least two edges.

#include <nkcore/nkgraph/detail/flatcycles.h>
#include <nkcore/nkgraph/vertex.h>

#include <memory>
#include <utility>
#include <vector>

namespace nkgraph {

// Takes away, again and again, every vertex with fewer than two shown edges
// (an edge from a vertex to itself counts twice, parallel edges each once)
// until none is left; a tree, a path or a single vertex leaves an empty view.
// The view is restricted in place with one exclude filter of all the removed
// vertices, ascending, and an exclude filter without edges; nothing is
// restricted when nothing was removed. Removing leaves pass by pass ends in
// the same filters, since repeated exclusions conjoin to their union; the
// peeling of cyclicPart, with a work list and degree counts on a flat copy of
// the shown edges, does it in time linear in the size of the view.
template <class ViewT> std::unique_ptr<ViewT> pruneLeaves(std::unique_ptr<ViewT> view)
{
    const detail::FlatRows rows(*view);
    std::vector<bool> inView = rows.shown;
    auto removed = detail::peelLeaves(rows, inView, [](Vertex, Vertex) { return true; });
    if (!removed.empty()) {
        view->applyFilters(typename ViewT::EdgeFilter(), typename ViewT::VertexFilter(false, std::move(removed)));
    }
    return view;
}

} // namespace nkgraph
