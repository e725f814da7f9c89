/*
 * Builds the JSON of glTF materials and decides which material a body gets. materialTable turns
 * the assignments into a list of materials and a list of slots, and materialIndex reads the slots
 * in order, so the first slot that fits wins.
 */
#include <nkgeo/d3/gltf/material.h>

#include <nlohmann/json.hpp>

namespace nkgeo::d3::gltf {

namespace {

const char* alphaModeName(AlphaMode mode)
{
    switch (mode) {
    case AlphaMode::Mask:
        return "MASK";
    case AlphaMode::Blend:
        return "BLEND";
    default:
        return "OPAQUE";
    }
}

} // namespace

nlohmann::json pbrToJson(const Material& material)
{
    nlohmann::json pbr = nlohmann::json::object();
    pbr["baseColorFactor"] = material.baseColorFactor;
    pbr["metallicFactor"] = material.metallicFactor;
    pbr["roughnessFactor"] = material.roughnessFactor;
    return pbr;
}

nlohmann::json materialToJson(const Material& material)
{
    nlohmann::json json = nlohmann::json::object();
    json["pbrMetallicRoughness"] = pbrToJson(material);
    json["emissiveFactor"] = material.emissiveFactor;
    json["alphaMode"] = alphaModeName(material.alphaMode);
    if (material.alphaMode == AlphaMode::Mask) {
        json["alphaCutoff"] = material.alphaCutoff;
    }
    return json;
}

bool hasMaterialFor(const std::vector<MaterialAssignment>& assignments, const Brep& body)
{
    for (const MaterialAssignment& a : assignments) {
        // An assignment without a body counts for all bodies.
        if (!a.body || a.body.get() == &body) {
            return true;
        }
    }
    return false;
}

MaterialTable materialTable(
    const std::vector<MaterialAssignment>& assignments, const std::vector<std::shared_ptr<const Brep>>& bodies)
{
    MaterialTable table;
    // Index 0 is the default material, so assignment i has its material at i + 1.
    table.materials.push_back(Material {});
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        table.materials.push_back(assignments[i].material);
        table.materialSlots.push_back({ assignments[i].body, static_cast<std::int32_t>(i + 1) });
    }
    for (const auto& body : bodies) {
        if (body && !hasMaterialFor(assignments, *body)) {
            // A slot without a body fits whatever reaches it, so it must come last, and one is
            // enough for all bodies left over.
            table.materialSlots.push_back({ nullptr, 0 });
            break;
        }
    }
    return table;
}

std::int32_t materialIndex(const MaterialTable& table, const Brep& body)
{
    for (const MaterialSlot& slot : table.materialSlots) {
        // An earlier slot without a body hides later ones, even those naming this body.
        if (!slot.body || slot.body.get() == &body) {
            return slot.index;
        }
    }
    return 0;
}

} // namespace nkgeo::d3::gltf
