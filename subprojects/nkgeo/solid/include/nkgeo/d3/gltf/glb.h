#pragma once
// Binary glTF 2.0 (GLB) files of assemblies: the node tree in post-order under
// a root that scales the largest extent to 1, the meshes of the distinct
// bodies, and the container around the JSON text and the binary buffer.

#include <nkgeo/d3/gltf/material.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
} // namespace nkgeo::d3

namespace nkgeo::d3::gltf {

struct MeshRef;

// Rethrows the failure of a body's mesh; throws NKexception for a node whose
// placement is no rigid motion of model size (nkgeo::rigidPlacementFault). Names that are not valid UTF-8 are
// written with the replacement character.
std::vector<std::uint8_t> createGlb(const Assembly& root, const std::vector<MaterialAssignment>& materials);

// Writes the subtree after the nodes already in `nodes` (whose size is
// `nextIndex`) and returns the index of the node itself.
std::int32_t writeNode(const Assembly& node, const std::map<std::shared_ptr<const Brep>, MeshRef>& meshes,
    std::int32_t nextIndex, nlohmann::json& nodes);

nlohmann::json requiredExtensions();

} // namespace nkgeo::d3::gltf

namespace nkgeo::d3 {

// The glTF writer's entry under the name the exporters use.
inline std::vector<std::uint8_t> writeGltf(const Assembly& root, const std::vector<gltf::MaterialAssignment>& materials)
{
    return gltf::createGlb(root, materials);
}

} // namespace nkgeo::d3
