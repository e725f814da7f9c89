#pragma once
// The mesh part of a glTF document: per distinct body one mesh with its
// draco-compressed triangles and its edges as a line list, their accessors and
// buffer views, and the one binary buffer.

#include <nkgeo/d3/gltf/dracomesh.h>
#include <nkgeo/d3/gltf/material.h>
#include <nkgeo/matrix.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace nkgeo::d3::gltf {

struct MeshRef {
    std::int32_t meshIndex = 0;
    Matrix4d dequantization = Matrix4d::identity();
};

struct MeshSection {
    // Buffer 0; its length is a multiple of 4.
    std::vector<std::uint8_t> bin;
    // Bodies that have neither triangles nor edges get no mesh and are absent here.
    std::map<std::shared_ptr<const Brep>, MeshRef> meshes;
    // "accessors", "bufferViews", "meshes" and "buffers", each only when not empty.
    nlohmann::json document = nlohmann::json::object();
};

nlohmann::json accessor(
    AccessorKind kind, std::uint32_t count, const AccessorBound& min, const AccessorBound& max, bool normalized);

// Each body at most once. Rethrows the failure of a body's mesh.
MeshSection writeMeshes(const std::vector<std::shared_ptr<const Brep>>& bodies, const MaterialTable& materials);

// The general inverse (adjugate over determinant); non-finite entries for a singular matrix.
Matrix4d inverted(const Matrix4d& m);

} // namespace nkgeo::d3::gltf
