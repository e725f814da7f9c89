#pragma once
// A bead: a protrusion on each side of the material.

#include <nkcad/sheet/protrusion.h>
#include <nkcore/classversions.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace nkcad {

struct Beading {
    Protrusion upper;
    Protrusion lower;

    // The face uses of both protrusions, ascending, once each.
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> faces() const;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::Beading", version);
        archive(CEREAL_NVP(upper), CEREAL_NVP(lower));
    }
};

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::Beading, 0)
