#pragma once
// Layered drawings in the QVariant value archives: "layers" ({"name",
// "number"} each), "layeredPaths" ({"first": layer descriptor, "second":
// path} each) and "layerToLayeredPathDescriptors" (a list of path positions per layer).

#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>
#include <nkserialization/list.h>

#include <cstdint>
#include <utility>

namespace nkserialization {

// One entry of "layeredPaths".
struct LayeredPath {
    std::uint32_t first = 0;
    nkgeo::d2::Path second;

    template <class Archive> void serialize(Archive& ar)
    {
        ar(cereal::make_nvp("first", first), cereal::make_nvp("second", second));
    }
};

// One entry of "layerToLayeredPathDescriptors": the record is the list itself.
struct Descriptors {
    std::vector<std::uint32_t> items;

    template <class Archive> void save(Archive& ar) const
    {
        ar(cereal::make_size_tag(static_cast<cereal::size_type>(items.size())));
        for (const auto item : items) {
            ar(item);
        }
    }
    template <class Archive> void load(Archive& ar)
    {
        cereal::size_type n = 0;
        ar(cereal::make_size_tag(n));
        items.resize(static_cast<std::size_t>(n));
        for (auto& item : items) {
            ar(item);
        }
    }
};

} // namespace nkserialization

namespace nkgeo::d2 {

// A save/load pair for the value archives only, so that it is chosen over the
// stored form of every archive where both are visible, and the binary
// archives keep the stored form.
template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void save(nkqtbase::QVariantOutputArchive<R, U, F, N, V, X>& ar, const Layer& layer, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("name", layer.name), cereal::make_nvp("number", layer.number));
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void load(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, Layer& layer, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("name", layer.name), cereal::make_nvp("number", layer.number));
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void save(nkqtbase::QVariantOutputArchive<R, U, F, N, V, X>& ar, const Layered& layered, std::uint32_t /*version*/)
{
    auto layers = layered.layers;
    std::vector<nkserialization::LayeredPath> paths;
    paths.reserve(layered.layeredPaths.size());
    for (const auto& [descriptor, path] : layered.layeredPaths) {
        paths.push_back({ descriptor, path });
    }
    std::vector<nkserialization::Descriptors> lists;
    lists.reserve(layered.layerToLayeredPathDescriptors.size());
    for (const auto& list : layered.layerToLayeredPathDescriptors) {
        lists.push_back({ list });
    }
    ar(cereal::make_nvp("layers", nkserialization::listOf(layers)),
        cereal::make_nvp("layeredPaths", nkserialization::listOf(paths)),
        cereal::make_nvp("layerToLayeredPathDescriptors", nkserialization::listOf(lists)));
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void load(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, Layered& layered, std::uint32_t /*version*/)
{
    std::vector<nkserialization::LayeredPath> paths;
    std::vector<nkserialization::Descriptors> lists;
    ar(cereal::make_nvp("layers", nkserialization::listOf(layered.layers)),
        cereal::make_nvp("layeredPaths", nkserialization::listOf(paths)),
        cereal::make_nvp("layerToLayeredPathDescriptors", nkserialization::listOf(lists)));
    layered.layeredPaths.clear();
    for (auto& p : paths) {
        layered.layeredPaths.emplace_back(p.first, std::move(p.second));
    }
    layered.layerToLayeredPathDescriptors.clear();
    for (auto& l : lists) {
        layered.layerToLayeredPathDescriptors.push_back(std::move(l.items));
    }
}

} // namespace nkgeo::d2
