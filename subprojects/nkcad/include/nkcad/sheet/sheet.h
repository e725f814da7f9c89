#pragma once
// A detected sheet-metal part: its body, the surfaces of both sides of the
// material, the thickness and one surface graph per side.

#include <nkcad/sheet/sheetfacedistances.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkcore/classversions.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

#include <cstdint>
#include <memory>

namespace nkcad {

class LegacySheet;
struct SheetFaceUseClasses;

struct Sheet {
    std::shared_ptr<const nkgeo::d3::Brep> brep;
    // May be shared between several sheets; a copy of a sheet gets its own map
    // (holding the same surface objects).
    std::shared_ptr<SurfaceRelations> surfaceRelations;
    double thickness = 0.0;
    nkgeo::d3::graph::FaceGraph surfaceGraph;
    nkgeo::d3::graph::FaceGraph lowerSurfaceGraph;
    // Not stored; shared by copies.
    SheetFaceDistances faceDistances;

    Sheet() = default;
    explicit Sheet(std::shared_ptr<const nkgeo::d3::Brep> body);
    // Takes the members of a sheet read from the oldest stored form.
    explicit Sheet(LegacySheet&& legacy);
    Sheet(const Sheet& other);
    Sheet& operator=(const Sheet& other);
    Sheet(Sheet&&) noexcept = default;
    Sheet& operator=(Sheet&&) noexcept = default;
    ~Sheet() = default;

    // The face distance cache, tolerance = thickness; null without a body.
    std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> distances() const { return faceDistances.cache(brep, thickness); }

    // The upper surface graph holds no cycle in the part around vertex 0.
    bool hasAcyclicSurfaceGraph() const;
    // The same test under the name the part detection gives it.
    bool passesGraphWalk() const { return hasAcyclicSurfaceGraph(); }
    // The five classes of the sheet's face uses (classifySheetFaceUses).
    SheetFaceUseClasses faceSets() const;
    SheetFaceUseClasses faceClasses() const;

    template <class Archive> void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(CEREAL_NVP(brep),
            cereal::make_nvp("surfaceRelations", detail::RelationsInFaceUseOrder { surfaceRelations }),
            CEREAL_NVP(thickness), CEREAL_NVP(surfaceGraph), CEREAL_NVP(lowerSurfaceGraph));
    }

    // The graphs are given the loaded body, which their stored form leaves out.
    template <class Archive> void load(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::Sheet", version);
        archive(CEREAL_NVP(brep), CEREAL_NVP(surfaceRelations), CEREAL_NVP(thickness), CEREAL_NVP(surfaceGraph),
            CEREAL_NVP(lowerSurfaceGraph));
        surfaceGraph.setBrep(brep);
        lowerSurfaceGraph.setBrep(brep);
        faceDistances = SheetFaceDistances();
    }
};

// The part detection's name for a sheet it has found: the same type.
using DetectedSheet = Sheet;

inline bool isSurfaceGraphAcyclic(const Sheet& sheet)
{
    return sheet.hasAcyclicSurfaceGraph();
}

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::Sheet, 0)
