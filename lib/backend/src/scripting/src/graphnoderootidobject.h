#pragma once
// The script form of a node root id: {"graphNodeRootId": unsigned 32-bit}.

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::api {

struct GraphNodeRootIdObject {
    std::uint32_t graphNodeRootId = 0;

    template <class Archive> void load(Archive& ar)
    {
        unsigned int id = 0;
        ar(cereal::make_nvp("graphNodeRootId", id));
        graphNodeRootId = id;
    }

    template <class Archive> void save(Archive& ar) const
    {
        const unsigned int id = graphNodeRootId;
        ar(cereal::make_nvp("graphNodeRootId", id));
    }
};

} // namespace kelo::api
