#pragma once
// Edge data of a face graph: the faces on the connection itself and the edge
// uses along its two borders.

#include <nkcore/classversions.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>

namespace nkgeo::d3::graph {

struct EdgeBlock {
    nkstd::vector<FaceUseDescriptor> upwardFaces;
    nkstd::vector<EdgeUseDescriptor> boundaryEUsFrom;
    nkstd::vector<EdgeUseDescriptor> boundaryEUsTo;

    friend bool operator==(const EdgeBlock&, const EdgeBlock&) = default;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkgeo::d3::graph::EdgeBlock", version);
        archive(cereal::make_nvp("upwardFaces", nkgeo::stored::sequence(upwardFaces)),
            cereal::make_nvp("boundaryEUsFrom", nkgeo::stored::sequence(boundaryEUsFrom)),
            cereal::make_nvp("boundaryEUsTo", nkgeo::stored::sequence(boundaryEUsTo)));
    }
};

} // namespace nkgeo::d3::graph

CEREAL_CLASS_VERSION(nkgeo::d3::graph::EdgeBlock, 0)
