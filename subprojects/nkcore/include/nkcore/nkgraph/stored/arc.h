#pragma once
// Stored form of an arc handle: its source and target. The data position is
// not stored; an arc read back carries an empty one.

#include <nkcore/classversions.h>
#include <nkcore/nkgraph/arc.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace nkgraph::detail {

// The ends as a record of their own (class version 0), source first.
struct StoredArcEnds {
    std::uint64_t source = 0;
    std::uint64_t target = 0;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(source, target);
    }
};

} // namespace nkgraph::detail

namespace nkgraph {

template <class Archive> void save(Archive& archive, const Arc& arc, const std::uint32_t /*version*/)
{
    archive(detail::StoredArcEnds { arc.source(), arc.target() });
}

template <class Archive> void load(Archive& archive, Arc& arc, const std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkgraph::Arc", version);
    detail::StoredArcEnds ends;
    archive(ends);
    arc = Arc(ends.source, ends.target);
}

} // namespace nkgraph

CEREAL_CLASS_VERSION(nkgraph::Arc, 1)
