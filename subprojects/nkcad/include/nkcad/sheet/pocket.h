/*
 * Keeps a pocket as plain data and archives it through one function that serves both saving and
 * loading.
 */
#pragma once
// A pocket: a protrusion with its rim and depth.

#include <nkcad/sheet/protrusion.h>
#include <nkcore/classversions.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/stored/sequence.h>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>

namespace nkcad {

struct Pocket {
    Protrusion protrusion;
    nkstd::vector<nkgeo::d3::LoopUseDescriptor> rim;
    double depth = 0.0;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::Pocket", version);
        // Binary archives store no member names, so this order is the format: swapping members
        // would misread data already stored.
        archive(CEREAL_NVP(protrusion), cereal::make_nvp("rim", nkgeo::stored::sequence(rim)), CEREAL_NVP(depth));
    }
};

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::Pocket, 0)
