#pragma once
// The feature records of the oldest stored form of a part. They are only read,
// from project files of earlier versions, and converted into the current
// elements at once; nothing builds or writes them.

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
        archive(CEREAL_NVP(type));
        // The face uses the feature once listed are no longer used.
        const auto count = nkgeo::stored::loadCount(archive);
        for (cereal::size_type i = 0; i < count; ++i) {
            std::uint32_t faceUse = 0;
            archive(faceUse);
        }
        archive(CEREAL_NVP(brep));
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
            const auto lists = nkgeo::stored::loadCount(archive);
            for (cereal::size_type i = 0; i < lists; ++i) {
                const auto count = nkgeo::stored::loadCount(archive);
                for (cereal::size_type j = 0; j < count; ++j) {
                    std::uint32_t faceUse = 0;
                    archive(faceUse);
                }
            }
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
        upperSurfaceGraphFlag = nkgeo::stored::loadFlag(archive);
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
