#pragma once
// The data type of graphs, vertices or arcs that carry no data.

namespace nkgraph::detail {

struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;

    // Stored as nothing at all.
    template <class Archive> void serialize(Archive&) { }
};

} // namespace nkgraph::detail
