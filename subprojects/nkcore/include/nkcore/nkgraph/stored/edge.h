#pragma once
// Stored form of an edge handle: its two end vertices. The data position is
// not stored; an edge read back carries an empty one.

#include <nkcore/classversions.h>
#include <nkcore/nkgraph/edge.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace nkgraph::detail {

// The ends as the adjacency list's edge descriptor is stored: a record of its
// own (class version 0), source first.
struct StoredEdgeEnds {
    std::uint64_t source = 0;
    std::uint64_t target = 0;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(source, target);
    }
};

} // namespace nkgraph::detail

namespace nkgraph {

template <class Archive> void save(Archive& archive, const Edge& edge, const std::uint32_t /*version*/)
{
    archive(detail::StoredEdgeEnds { edge.source(), edge.target() });
}

template <class Archive> void load(Archive& archive, Edge& edge, const std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkgraph::Edge", version);
    detail::StoredEdgeEnds ends;
    archive(ends);
    edge = Edge(ends.source, ends.target);
}

} // namespace nkgraph

CEREAL_CLASS_VERSION(nkgraph::Edge, 1)
