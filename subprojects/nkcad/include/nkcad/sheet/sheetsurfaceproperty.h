#pragma once
// One surface of a sheet on one side of the material, and the map from face
// uses to the surfaces they lie on.

#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/unordered_map.hpp>
#include <cereal/types/vector.hpp>

#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace nkcad {

struct SheetSurfaceProperty {
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> faceUses;
    // The surface across the material. Properties come in pairs pointing at
    // each other; the weak link keeps a pair from owning itself.
    std::weak_ptr<const SheetSurfaceProperty> opposite;

    // Stored without a class version; the opposite surface is written as the
    // object it currently points to, an expired link as the empty pointer.
    template <class Archive> void save(Archive& archive) const
    {
        archive(CEREAL_NVP(faceUses), cereal::make_nvp("opposite", opposite.lock()));
    }

    template <class Archive> void load(Archive& archive)
    {
        std::shared_ptr<const SheetSurfaceProperty> other;
        archive(CEREAL_NVP(faceUses), cereal::make_nvp("opposite", other));
        opposite = other;
    }
};

// Absent: nothing decided for the face use; an empty pointer: the face use
// belongs to the sheet but to no surface.
using SurfaceRelations = std::unordered_map<nkgeo::d3::FaceUseDescriptor, std::shared_ptr<const SheetSurfaceProperty>>;

// The entry of a face use that must have one; std::out_of_range otherwise.
inline const std::shared_ptr<const SheetSurfaceProperty>& requiredRelation(
    const SurfaceRelations& relations, nkgeo::d3::FaceUseDescriptor faceUse)
{
    const auto found = relations.find(faceUse);
    if (found == relations.end()) {
        throw std::out_of_range("Unable to find key in unordered_map.");
    }
    return found->second;
}

} // namespace nkcad
