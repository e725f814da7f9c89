#pragma once
// The stored form of layered drawings for every cereal archive (version 0):
// the layers (each version 0: name, number), the paths each with its layer
// descriptor, and per layer the positions of its paths. Counts are bounded by
// the data actually read.

#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkgeo/stored/binaryversion.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

#include <cstdint>

CEREAL_CLASS_VERSION(nkgeo::d2::Layer, 0)
CEREAL_CLASS_VERSION(nkgeo::d2::Layered, 0)

namespace nkgeo::d2 {

namespace stored {

// A string read in pieces, so that a damaged length fails at the end of the input.
template <class Archive> void loadBoundedString(Archive& ar, std::string& s)
{
    const cereal::size_type n = nkgeo::stored::loadCount(ar);
    std::string loaded;
    constexpr cereal::size_type piece = 1 << 16;
    while (loaded.size() < n) {
        const std::size_t done = loaded.size();
        const auto take = static_cast<std::size_t>(std::min<cereal::size_type>(n - done, piece));
        loaded.resize(done + take);
        ar(cereal::binary_data(loaded.data() + done, take));
    }
    s = std::move(loaded);
}

} // namespace stored

template <class Archive> void save(Archive& ar, const Layer& layer, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("name", layer.name), cereal::make_nvp("number", layer.number));
}

template <class Archive> void load(Archive& ar, Layer& layer, std::uint32_t version)
{
    nkgeo::stored::refuseNewerInBinary<Archive>("nkgeo::d2::Layer", version);
    if constexpr (cereal::traits::is_text_archive<Archive>::value) {
        ar(cereal::make_nvp("name", layer.name));
    } else {
        stored::loadBoundedString(ar, layer.name);
    }
    ar(cereal::make_nvp("number", layer.number));
}

template <class Archive> void save(Archive& ar, const Layered& layered, std::uint32_t /*version*/)
{
    nkgeo::stored::saveCount(ar, layered.layers.size());
    for (const auto& layer : layered.layers) {
        ar(layer);
    }
    nkgeo::stored::saveCount(ar, layered.layeredPaths.size());
    for (const auto& [descriptor, path] : layered.layeredPaths) {
        ar(descriptor);
        save(ar, path);
    }
    nkgeo::stored::saveCount(ar, layered.layerToLayeredPathDescriptors.size());
    for (const auto& list : layered.layerToLayeredPathDescriptors) {
        nkgeo::stored::saveCount(ar, list.size());
        for (const auto position : list) {
            ar(position);
        }
    }
}

template <class Archive> void load(Archive& ar, Layered& layered, std::uint32_t version)
{
    nkgeo::stored::refuseNewerInBinary<Archive>("nkgeo::d2::Layered", version);
    Layered read;
    nkgeo::stored::loadEach(read.layers, nkgeo::stored::loadCount(ar), [&] {
        read.layers.emplace_back();
        ar(read.layers.back());
    });
    nkgeo::stored::loadEach(read.layeredPaths, nkgeo::stored::loadCount(ar), [&] {
        read.layeredPaths.emplace_back();
        ar(read.layeredPaths.back().first);
        load(ar, read.layeredPaths.back().second);
    });
    nkgeo::stored::loadEach(read.layerToLayeredPathDescriptors, nkgeo::stored::loadCount(ar), [&] {
        auto& list = read.layerToLayeredPathDescriptors.emplace_back();
        nkgeo::stored::loadEach(list, nkgeo::stored::loadCount(ar), [&] { ar(list.emplace_back()); });
    });
    layered = std::move(read);
}

} // namespace nkgeo::d2
