#pragma once
// The checks between script geometry and native geometry: script segments in
// and out, layer descriptor lists, and the style and object data a script
// style stands for. Each check answers "no value" instead of throwing; the
// calling method decides what a rejection means.

#include "geometryarguments.h"

#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/segment.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::backend {

std::optional<nkgeo::d2::Segment> segmentFromContent(const SegmentContent& content);
inline std::optional<nkgeo::d2::Segment> toGeometrySegment(const SegmentContent& content)
{
    return segmentFromContent(content);
}
SegmentContent toSegmentContent(const nkgeo::d2::Segment& segment);
inline SegmentContent segmentContent(const nkgeo::d2::Segment& segment)
{
    return toSegmentContent(segment);
}
std::optional<std::vector<std::uint32_t>> toLayerIndices(
    const std::vector<std::int32_t>& descriptors, const nkgeo::d2::Layered& layered);
inline std::optional<std::vector<std::uint32_t>> validLayerDescriptors(
    const std::vector<std::int32_t>& descriptors, const nkgeo::d2::Layered& layered)
{
    return toLayerIndices(descriptors, layered);
}
nkgeo::d2::scene::Style sceneStyleToStyle(const SceneStyle& style);
inline nkgeo::d2::scene::Style styleFromSceneStyle(const SceneStyle& style)
{
    return sceneStyleToStyle(style);
}
nkgeo::d2::scene::ObjectData sceneStyleToObjectData(const SceneStyle& style);
inline nkgeo::d2::scene::ObjectData objectDataFromSceneStyle(const SceneStyle& style)
{
    return sceneStyleToObjectData(style);
}

// What a scene entry drawn in a script's style carries: its object style and
// its object data.
struct GeometrySceneStyle {
    nkgeo::d2::scene::Style style;
    nkgeo::d2::scene::ObjectData data;
};
GeometrySceneStyle toGeometrySceneStyle(const SceneStyle& style);

// The normal form of a chain: a closed chain starts with its smallest segment
// (start point, then end point, x before y), an open chain runs from its
// smaller end to its greater one.
nkgeo::d2::Path canonicalized(const nkgeo::d2::Path& path);

} // namespace kelo::backend
