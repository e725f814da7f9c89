#pragma once
// The script's handle of a document-graph vertex: an index into the vertex list
// of one graph snapshot, and the identity text of that snapshot.

#include <cereal/cereal.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace kelo::backend {

struct VertexObject {
    // The all-ones value names no vertex.
    std::uint64_t vertex = std::numeric_limits<std::uint64_t>::max();
    // UTF-8.
    std::string documentGraph;

    // Neither part is checked here: the method that takes the vertex resolves
    // it against the snapshot it holds.
    template <class Archive> void load(Archive& ar)
    {
        // Scripts carry the index as a 32-bit number.
        unsigned int index = 0;
        ar(cereal::make_nvp("vertex", index), cereal::make_nvp("documentGraph", documentGraph));
        vertex = index;
    }

    template <class Archive> void save(Archive& ar) const
    {
        const auto index = static_cast<unsigned int>(vertex);
        ar(cereal::make_nvp("vertex", index), cereal::make_nvp("documentGraph", documentGraph));
    }
};

} // namespace kelo::backend
