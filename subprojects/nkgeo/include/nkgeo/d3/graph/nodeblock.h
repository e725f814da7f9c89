#pragma once
// Vertex data of a face graph: the face uses of one surface region.

#include <nkcore/classversions.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>

namespace nkgeo::d3::graph {

struct NodeBlock {
    // In the order received when the vertex was added; duplicates stay.
    nkstd::vector<FaceUseDescriptor> upwardFaces;

    friend bool operator==(const NodeBlock&, const NodeBlock&) = default;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkgeo::d3::graph::NodeBlock", version);
        archive(cereal::make_nvp("upwardFaces", nkgeo::stored::sequence(upwardFaces)));
    }
};

} // namespace nkgeo::d3::graph

CEREAL_CLASS_VERSION(nkgeo::d3::graph::NodeBlock, 0)
