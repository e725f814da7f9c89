#pragma once
// A feature pressed out of one of a sheet's surfaces, and the features laid out
// like it.

#include <nkcore/classversions.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <cereal/cereal.hpp>

#include <cstdint>
#include <optional>

namespace nkcad {

struct Sheet;
struct Countersinking;

struct Protrusion {
    // The vertex of one of the sheet's two surface graphs that the feature sits on.
    std::uint64_t vertex = 0;
    nkgeo::d3::graph::FaceGraph protrusionGraph_;
    // Non-zero: the vertex lies in the upper surface graph, zero: in the lower one.
    std::int32_t upperSurfaceGraphFlag = 0;

    // The loop of the flange face where a feature laid out like a protrusion
    // meets its flange (its first rim loop); empty when it has none.
    static std::optional<nkgeo::d3::LoopUseDescriptor> flangeLoop(const Protrusion& feature, const Sheet& sheet);
    static std::optional<nkgeo::d3::LoopUseDescriptor> flangeLoop(const Countersinking& feature, const Sheet& sheet);

    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::Protrusion", version);
        archive(CEREAL_NVP(vertex), CEREAL_NVP(protrusionGraph_), CEREAL_NVP(upperSurfaceGraphFlag));
    }
};

// Same members as a protrusion, stored under a class version of its own.
struct Countersinking {
    std::uint64_t vertex = 0;
    nkgeo::d3::graph::FaceGraph protrusionGraph_;
    std::int32_t upperSurfaceGraphFlag = 0;

    // The face uses of the graph's vertices, ascending, repeats kept.
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> faces() const;

    template <class Archive> void serialize(Archive& archive, const std::uint32_t version)
    {
        nkcore::refuseNewerClassVersion("nkcad::Countersinking", version);
        archive(CEREAL_NVP(vertex), CEREAL_NVP(protrusionGraph_), CEREAL_NVP(upperSurfaceGraphFlag));
    }
};

} // namespace nkcad

CEREAL_CLASS_VERSION(nkcad::Protrusion, 0)
CEREAL_CLASS_VERSION(nkcad::Countersinking, 0)
