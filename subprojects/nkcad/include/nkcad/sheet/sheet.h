#pragma once
// A detected sheet-metal part: its body, the surfaces of both sides of the
// material, the thickness and one surface graph per side.

#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

#include <cstdint>
#include <memory>

namespace nkcad {

struct Sheet {
    std::shared_ptr<const nkgeo::d3::Brep> brep;
    // May be shared between several sheets.
    std::shared_ptr<SurfaceRelations> surfaceRelations;
    double thickness = 0.0;
    nkgeo::d3::graph::FaceGraph surfaceGraph;
    nkgeo::d3::graph::FaceGraph lowerSurfaceGraph;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(CEREAL_NVP(brep), CEREAL_NVP(surfaceRelations), CEREAL_NVP(thickness), CEREAL_NVP(surfaceGraph),
            CEREAL_NVP(lowerSurfaceGraph));
    }
};

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::Sheet, 0)
