#pragma once
// The script form of a node id: {"graphNodeId": unsigned 32-bit}.

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::api {

struct GraphNodeIdObject {
    std::uint32_t graphNodeId = 0;

    template <class Archive> void load(Archive& ar)
    {
        unsigned int id = 0;
        ar(cereal::make_nvp("graphNodeId", id));
        graphNodeId = id;
    }

    template <class Archive> void save(Archive& ar) const
    {
        const unsigned int id = graphNodeId;
        ar(cereal::make_nvp("graphNodeId", id));
    }
};

} // namespace kelo::api
