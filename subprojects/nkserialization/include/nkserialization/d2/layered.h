#pragma once
// Layered drawings in the QVariant value archives: "layers" ({"name",
// "number"} each), "layeredPaths" ({"first": layer descriptor, "second":
// path} each) and "layerToLayeredPathDescriptors" (a list of path positions per layer).

#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>
#include <nkqtbase/refusedvalue.h>
#include <nkserialization/list.h>

#include <cstddef>
#include <cstdint>
#include <string>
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

namespace detail {

// Refuses a drawing whose lists of path positions a reader cannot follow: a
// layer without its list, or a position past the drawing's paths. (A path
// of an unknown layer is in no list, as the readers make it.)
inline void requireConsistentLists(const nkgeo::d2::Layered& layered)
{
    const auto& lists = layered.layerToLayeredPathDescriptors;
    if (lists.size() < layered.layers.size()) {
        throw nkqtbase::RefusedValue("a drawing of " + std::to_string(layered.layers.size()) + " layers with "
            + std::to_string(lists.size()) + " lists in layerToLayeredPathDescriptors (one a layer)");
    }
    for (std::size_t d = 0; d < lists.size(); ++d) {
        for (std::size_t j = 0; j < lists[d].size(); ++j) {
            if (lists[d][j] >= layered.layeredPaths.size()) {
                throw nkqtbase::RefusedValue("a drawing whose layerToLayeredPathDescriptors[" + std::to_string(d) + "]["
                    + std::to_string(j) + "] is " + std::to_string(lists[d][j]) + ", with "
                    + std::to_string(layered.layeredPaths.size()) + " layeredPaths");
            }
        }
    }
}

} // namespace detail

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
    nkserialization::detail::requireConsistentLists(layered);
}

} // namespace nkgeo::d2
