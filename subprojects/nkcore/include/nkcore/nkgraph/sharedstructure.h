#pragma once
// The vertex data of a directed graph whose copies share their structure: the
// arcs, the arc data and the graph data stay shared between a graph and its
// copies until one of them changes them, and only then is that one's copied.
// Such a graph keeps the data of its vertices beside the structure (see
// kelo::DocumentGraph), so that changing a vertex's data never copies it.
//
// Arc handles of a shared structure stay valid for reading as long as the
// graph they came from lives; a write through one finds the same arc (by its
// source and target) in the graph's own structure.

#include <nkcore/nkgraph/detail/adjacency.h>

#include <type_traits>

namespace nkgraph {

struct SharedStructure { };

namespace detail {

template <class BG> struct SharesStructure : std::false_type {
};

template <class E, class G> struct SharesStructure<BidirectionalAdjacency<SharedStructure, E, G>> : std::true_type {
};

} // namespace detail

} // namespace nkgraph
