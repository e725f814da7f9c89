#pragma once
// Materials of the glTF export: the record, its JSON form, the built-in
// default at index 0 and the table that gives each body its material.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace nkgeo::d3 {
class Brep;
} // namespace nkgeo::d3

namespace nkgeo::d3::gltf {

enum class AlphaMode : std::int32_t { Opaque = 0, Mask = 1, Blend = 2 };

struct Material {
    std::array<double, 4> baseColorFactor { 1.0, 1.0, 1.0, 1.0 };
    double metallicFactor = 1.0;
    double roughnessFactor = 1.0;
    std::array<double, 3> emissiveFactor { 0.0, 0.0, 0.0 };
    AlphaMode alphaMode = AlphaMode::Opaque;
    double alphaCutoff = 0.5;
};

// A null body stands for every body.
struct MaterialAssignment {
    std::shared_ptr<const Brep> body;
    Material material;
};

struct MaterialSlot {
    std::shared_ptr<const Brep> body;
    std::int32_t index = 0;
};

// The document's materials (the default first, then one per assignment) and
// the slots that are searched in order for a body's material.
struct MaterialTable {
    std::vector<Material> materials;
    std::vector<MaterialSlot> materialSlots;
};

// "alphaCutoff" is written for MASK materials only: the other modes ignore it
// and validators flag it there.
nlohmann::json materialToJson(const Material& material);
nlohmann::json pbrToJson(const Material& material);
bool hasMaterialFor(const std::vector<MaterialAssignment>& assignments, const Brep& body);
// A catch-all slot of the default material is added when some body is not covered.
MaterialTable materialTable(
    const std::vector<MaterialAssignment>& assignments, const std::vector<std::shared_ptr<const Brep>>& bodies);
// The index of the first slot that matches the body; 0 when none does.
std::int32_t materialIndex(const MaterialTable& table, const Brep& body);

} // namespace nkgeo::d3::gltf
