#pragma once
// A drawing organised in layers, as the drawing readers produce it.

#include <nkgeo/d2/path.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d2 {

struct Layer {
    std::string name;
    std::int32_t number = 0;

    friend bool operator==(const Layer&, const Layer&) = default;
};

struct Layered {
    std::vector<Layer> layers;
    // Each path with the descriptor (position in `layers`) of its layer.
    std::vector<std::pair<std::uint32_t, Path>> layeredPaths;
    // For each layer, the positions of its paths in `layeredPaths`, ascending.
    std::vector<std::vector<std::uint32_t>> layerToLayeredPathDescriptors;

    // Rebuilds the descriptor lists from `layeredPaths`: one list per layer, positions in order.
    void rebuildDescriptors();
    bool isValidDescriptor(std::uint32_t descriptor) const { return descriptor < layers.size(); }
    // The descriptor of the first layer with that number.
    std::optional<std::uint32_t> findLayer(std::int32_t number) const;
    // The paths of a layer in descriptor-list order; an invalid descriptor has none.
    std::vector<Path> paths(std::uint32_t descriptor) const;
    // Every segment, layer by layer in layer order, each layer's paths in list order.
    std::vector<Segment> allSegments() const;

    friend bool operator==(const Layered&, const Layered&) = default;
};

} // namespace nkgeo::d2
