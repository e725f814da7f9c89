#pragma once
// One surface of a sheet on one side of the material, and the map from face
// uses to the surfaces they lie on.

#include <nkcore/nkexception.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/cereal.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/unordered_map.hpp>
#include <cereal/types/vector.hpp>

#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace nkcad {

namespace detail {

// How many surfaces are being read on this thread, one inside the other's
// opposite link. Links of a real sheet go only to the partner surface, so a
// long chain is damaged data that would otherwise exhaust the stack.
int& surfaceReadDepth();

struct SurfaceReadLevel {
    static constexpr int maxDepth = 64;
    SurfaceReadLevel()
    {
        if (surfaceReadDepth() >= maxDepth) {
            throw NKCerealException("SheetSurfaceProperty chain too deep");
        }
        ++surfaceReadDepth();
    }
    ~SurfaceReadLevel() { --surfaceReadDepth(); }
    SurfaceReadLevel(const SurfaceReadLevel&) = delete;
    SurfaceReadLevel& operator=(const SurfaceReadLevel&) = delete;
};

} // namespace detail

struct SheetSurfaceProperty {
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> faceUses;
    // The surface across the material. Properties come in pairs pointing at
    // each other; the weak link keeps a pair from owning itself.
    std::weak_ptr<const SheetSurfaceProperty> opposite;

    // Stored without a class version and without member names (text archives
    // number them); the opposite surface is written as the object it
    // currently points to, an expired link as the empty pointer.
    template <class Archive> void save(Archive& archive) const
    {
        archive(nkgeo::stored::sequence(faceUses), opposite.lock());
    }

    template <class Archive> void load(Archive& archive)
    {
        const detail::SurfaceReadLevel level;
        std::shared_ptr<const SheetSurfaceProperty> other;
        archive(nkgeo::stored::sequence(faceUses), other);
        opposite = other;
    }
};

// Absent: nothing decided for the face use; an empty pointer: the face use
// belongs to the sheet but to no surface.
using SurfaceRelations = std::unordered_map<nkgeo::d3::FaceUseDescriptor, std::shared_ptr<const SheetSurfaceProperty>>;

namespace detail {

// The map of a sheet as the archive library writes a shared pointer to it (its
// id, and the map where it first occurs), the entries in face-use order: the
// map's own order depends on how it was filled, so a map read back would
// otherwise be written in another order than the one it was read in.
struct RelationsInFaceUseOrder {
    const std::shared_ptr<SurfaceRelations>& relations;

    struct Pointer {
        const std::shared_ptr<SurfaceRelations>& relations;
        template <class Archive> void save(Archive& archive) const
        {
            const std::uint32_t id = archive.registerSharedPointer(relations);
            archive(cereal::make_nvp("id", id));
            if (id & cereal::detail::msb_32bit) {
                const std::map<nkgeo::d3::FaceUseDescriptor, std::shared_ptr<const SheetSurfaceProperty>> ordered(
                    relations->begin(), relations->end());
                archive(cereal::make_nvp("data", ordered));
            }
        }
    };

    template <class Archive> void save(Archive& archive) const
    {
        archive(cereal::make_nvp("ptr_wrapper", Pointer { relations }));
    }
};

} // namespace detail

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
