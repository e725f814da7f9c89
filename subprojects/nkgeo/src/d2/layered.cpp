/*
 * Groups paths by layer, where a descriptor is a layer's position in layers and each layer's list
 * holds positions in layeredPaths. The lookups read these lists without refreshing them, so
 * rebuildDescriptors must run after layers or layeredPaths change.
 */
#include <nkgeo/d2/layered.h>

namespace nkgeo::d2 {

void Layered::rebuildDescriptors()
{
    layerToLayeredPathDescriptors.assign(layers.size(), {});
    for (std::size_t k = 0; k < layeredPaths.size(); ++k) {
        const std::uint32_t d = layeredPaths[k].first;
        // A path of an unknown layer belongs to no list rather than breaking the lookup.
        if (isValidDescriptor(d)) {
            layerToLayeredPathDescriptors[d].push_back(static_cast<std::uint32_t>(k));
        }
    }
}

// Turns a layer's number into its descriptor; the first layer wins if a number occurs twice.
std::optional<std::uint32_t> Layered::findLayer(std::int32_t number) const
{
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].number == number) {
            return static_cast<std::uint32_t>(i);
        }
    }
    return std::nullopt;
}

std::vector<Path> Layered::paths(std::uint32_t descriptor) const
{
    std::vector<Path> result;
    if (!isValidDescriptor(descriptor) || descriptor >= layerToLayeredPathDescriptors.size()) {
        return result;
    }
    for (const std::uint32_t k : layerToLayeredPathDescriptors[descriptor]) {
        // Skips positions left over from before layeredPaths shrank.
        if (k < layeredPaths.size()) {
            result.push_back(layeredPaths[k].second);
        }
    }
    return result;
}

// Segments come grouped by layer: paths on layers 1, 0, 1 are emitted as the second, first, third.
std::vector<Segment> Layered::allSegments() const
{
    std::vector<Segment> segments;
    for (std::uint32_t d = 0; d < layers.size(); ++d) {
        for (const auto& path : paths(d)) {
            segments.insert(segments.end(), path.begin(), path.end());
        }
    }
    return segments;
}

} // namespace nkgeo::d2
