#pragma once
// The triangles of one body quantised and draco-encoded for the glTF export,
// with the counts, the dequantisation matrix and the accessor layout of each
// of the four vertex attributes.

#include <nkgeo/box.h>
#include <nkgeo/matrix.h>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace nkgeo::d3 {
class Brep;
} // namespace nkgeo::d3

namespace nkgeo::d3::gltf {

enum class AccessorKind : std::uint8_t {
    Vec3Float = 0,
    Vec3UnsignedByte = 1,
    Vec3Byte = 2,
    Vec3UnsignedShort = 3,
    ScalarUnsignedByte = 4,
    ScalarUnsignedShort = 5,
    ScalarUnsignedInt = 6,
    // glTF allows unsigned 32-bit components for indices only, so face
    // descriptors of 65536 faces or more travel as floats (exact below 2^24).
    ScalarFloat = 7,
};

// The glTF "type" and "componentType" of a kind.
const char* accessorType(AccessorKind kind);
int componentType(AccessorKind kind);

struct AccessorBound {
    std::variant<std::array<std::int8_t, 3>, std::array<std::uint8_t, 3>, std::array<std::uint16_t, 3>, std::uint32_t>
        value;
};

struct DracoAttribute {
    std::int32_t id = 0;
    AccessorKind kind = AccessorKind::Vec3Float;
    AccessorBound min;
    AccessorBound max;
    bool normalized = false;
};

enum DracoSlot : std::size_t { positionSlot = 0, normalSlot = 1, colorSlot = 2, faceDescriptorSlot = 3 };

struct DracoMesh {
    std::uint32_t numPoints = 0;
    std::uint32_t numFaces = 0;
    // Maps a quantised position (x, y, z, 1) to model coordinates.
    Matrix4d dequantization = Matrix4d::identity();
    // POSITION, NORMAL, COLOR_0, _FACEDESCRIPTOR.
    std::array<DracoAttribute, 4> attributes {};
    std::vector<std::uint8_t> bytes;
};

// The map from 16-bit quantised positions inside the box to model
// coordinates: per axis the step range / 65535 (1 for an axis without extent)
// and the lower corner.
Matrix4d dequantizationMatrix(const Box3d& box);

// The narrowest face-descriptor kind for a face count.
AccessorKind faceDescriptorKind(std::uint32_t faceCount);

// Waits for the body's mesh and rethrows its failure. A failed encoding gives
// the empty record (no bytes, counts 0, identity matrix).
DracoMesh dracoCompress(const Brep& body);

} // namespace nkgeo::d3::gltf
