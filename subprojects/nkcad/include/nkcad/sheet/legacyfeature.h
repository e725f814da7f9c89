#pragma once
// The feature records of the oldest stored form of a part. The program reads
// them from project files and stored part data of earlier versions and
// converts them into the current elements at once; the same bindings write
// them, in each archive kind that stored part data comes in.

#include <nkcad/sheet/sheetfacedistances.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkcore/classversions.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>
#include <nkgeo/stored/flag.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/unordered_map.hpp>

#include <cstdint>
#include <memory>

namespace nkcad {

class LegacyFeature;

namespace detail {
// Tells the part reader that a legacy record was read here, so that a list
// element referring to an object of another type is refused before use.
void noteLegacyRecordRead(const LegacyFeature* record);

// Lists of face uses that the records once carried and nothing uses any more:
// written empty, read and dropped. Depth 2 is a list of such lists.
template <int Depth> struct DroppedFaceUses {
    template <class Archive> void save(Archive& archive) const { nkgeo::stored::saveCount(archive, 0); }

    template <class Archive> void load(Archive& archive)
    {
        const auto count = nkgeo::stored::loadCount(archive);
        for (cereal::size_type i = 0; i < count; ++i) {
            if constexpr (Depth == 1) {
                std::uint32_t faceUse = 0;
                archive(faceUse);
            } else {
                DroppedFaceUses<Depth - 1> inner;
                archive(inner);
            }
        }
    }
};
} // namespace detail

class LegacyFeature {
public:
    LegacyFeature() = default;
    LegacyFeature(const LegacyFeature&) = delete;
    LegacyFeature& operator=(const LegacyFeature&) = delete;
    virtual ~LegacyFeature();

    // Carried over from the stored form; nothing interprets it.
    std::uint32_t type = 0;
    std::shared_ptr<const nkgeo::d3::Brep> brep;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        detail::noteLegacyRecordRead(this);
        archive(
            CEREAL_NVP(type), cereal::make_nvp("faceUseDescriptors_", detail::DroppedFaceUses<1> {}), CEREAL_NVP(brep));
    }
};

class LegacySheet final : public LegacyFeature {
public:
    std::shared_ptr<SurfaceRelations> surfaceRelations;
    double thickness = 0.0;
    nkgeo::d3::graph::FaceGraph surfaceGraph;
    nkgeo::d3::graph::FaceGraph lowerSurfaceGraph;
    // Never stored; handed on to the current sheet by the conversion.
    SheetFaceDistances faceDistances;

    // Version 0 kept the surfaces as plain lists of face uses, which later
    // versions replaced by the relations map; those lists are dropped.
    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::LegacySheet", version);
        archive(cereal::make_nvp("feature", cereal::base_class<LegacyFeature>(this)));
        if (version != 0) {
            archive(CEREAL_NVP(surfaceRelations));
        } else {
            archive(cereal::make_nvp("surfaceRelations", detail::DroppedFaceUses<2> {}));
        }
        archive(CEREAL_NVP(thickness), CEREAL_NVP(surfaceGraph), CEREAL_NVP(lowerSurfaceGraph));
    }
};

class LegacyProtrusion : public LegacyFeature {
public:
    bool upperSurfaceGraphFlag = false;
    std::shared_ptr<const LegacySheet> sheet;
    std::uint64_t vertex = 0;
    nkgeo::d3::graph::FaceGraph protrusionGraph_;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::make_nvp("feature", cereal::base_class<LegacyFeature>(this)), CEREAL_NVP(sheet));
        // A binary archive's byte is taken as a number, so that a damaged one
        // reads as true rather than as a bool holding no bool value.
        if constexpr (Archive::is_loading::value && !cereal::traits::is_text_archive<Archive>::value) {
            upperSurfaceGraphFlag = nkgeo::stored::loadFlag(archive);
        } else {
            archive(CEREAL_NVP(upperSurfaceGraphFlag));
        }
        archive(CEREAL_NVP(vertex), CEREAL_NVP(protrusionGraph_));
    }
};

class LegacyBeading : public LegacyFeature {
public:
    LegacyProtrusion upperProtrusion;
    LegacyProtrusion lowerProtrusion;
    std::shared_ptr<const LegacySheet> sheet;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::make_nvp("feature", cereal::base_class<LegacyFeature>(this)), CEREAL_NVP(upperProtrusion),
            CEREAL_NVP(lowerProtrusion), CEREAL_NVP(sheet));
    }
};

} // namespace nkcad

NK_CLASS_VERSION(nkcad::LegacySheet)

// The unit that registers the records under their stored names for polymorphic
// pointers defines these anchors; calling them from every unit that knows the
// records keeps that unit, and so its registrations, in the program.
CEREAL_FORCE_DYNAMIC_INIT(nkcad_legacy_sheet)
CEREAL_FORCE_DYNAMIC_INIT(nkcad_legacy_beading)
CEREAL_FORCE_DYNAMIC_INIT(nkcad_legacy_protrusion)
