#pragma once
// Handle of a graph vertex.

#include <cstdint>

namespace nkgraph {

// The dense index of a vertex, 0 to n-1 in storage order. Removing a vertex
// lowers every higher index by one; adding one leaves all indices unchanged.
// It is the adjacency list's own vertex descriptor, so no conversion is needed
// anywhere, and it is stored as a bare 64-bit number.
using Vertex = std::uint64_t;

// The key by which filters and sorted vertex lists order vertices.
constexpr Vertex orderKey(Vertex v) noexcept
{
    return v;
}

} // namespace nkgraph
