#pragma once
// The mesh that the glTF export hands to draco: the body's triangles over
// their shared corners, quantised, with the attribute ids and the bounds of
// the quantised values.

#include <nkgeo/d3/gltf/dracomesh.h>

#include <draco/mesh/mesh.h>

#include <array>
#include <cstdint>
#include <memory>

namespace nkgeo::d3::gltf::detail {

struct DracoInput {
    std::unique_ptr<draco::Mesh> mesh;
    // The points before draco merged the ones of equal values: one per
    // distinct vertex, normal and face of a corner.
    std::uint32_t cornerPoints = 0;
    int positionId = -1;
    int normalId = -1;
    int colorId = -1;
    int faceDescriptorId = -1;
    AccessorKind faceDescriptorKind = AccessorKind::ScalarUnsignedByte;
    std::array<std::uint16_t, 3> minPosition { 65535, 65535, 65535 };
    std::array<std::uint16_t, 3> maxPosition { 0, 0, 0 };
    std::uint32_t maxFace = 0;
};

// Positions quantised to 16 bits in the box of the body's mesh
// (dequantizationMatrix), normals to 8. The points are numbered in the order
// the triangles first use them and then merged where all their quantised
// values agree, so the mesh is the one, to its mappings, that draco's triangle
// soup builder makes of the same corners, from far fewer points and without
// draco's merging of values. Waits for the body's mesh.
DracoInput dracoInput(const Brep& body);

} // namespace nkgeo::d3::gltf::detail
