#pragma once
// The loops of the anchor faces that run all along a feature's rim, and the
// measures of a countersinking.

#include <nkcad/sheet/part.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <optional>

namespace nkcad {

struct CountersinkingMeasures {
    nkgeo::d3::LoopUseDescriptor loopUse;
    // The radius of the countersink's inner circle.
    double radius = 0.0;
    // The distance of that circle's centre from the anchor surface.
    double distance = 0.0;
};

// Grouped by anchor face use (ascending), outer loop before inner loops.
// `anchorFaceUses` is ascending.
nkstd::vector<nkgeo::d3::LoopUseDescriptor> boundaryLoopUses(const nkgeo::d3::graph::FaceGraph& feature,
    const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& anchorFaceUses, const nkgeo::d3::Brep& brep);

nkstd::vector<nkgeo::d3::LoopUseDescriptor> featureBoundaryLoopUses(const Protrusion& feature, const Sheet& sheet);
nkstd::vector<nkgeo::d3::LoopUseDescriptor> featureBoundaryLoopUses(const Pocket& feature, const Sheet& sheet);
nkstd::vector<nkgeo::d3::LoopUseDescriptor> featureBoundaryLoopUses(const Countersinking& feature, const Sheet& sheet);

// Empty when the feature has no rim loop.
std::optional<nkgeo::d3::LoopUseDescriptor> firstFeatureBoundaryLoopUse(const Protrusion& feature, const Sheet& sheet);
std::optional<nkgeo::d3::LoopUseDescriptor> firstFeatureBoundaryLoopUse(const Pocket& feature, const Sheet& sheet);
std::optional<nkgeo::d3::LoopUseDescriptor> firstFeatureBoundaryLoopUse(
    const Countersinking& feature, const Sheet& sheet);

// Empty when the countersinking has no rim loop, no face on the anchor side or
// no circular edge beside it.
std::optional<CountersinkingMeasures> countersinkingMeasures(const Countersinking& feature, const Sheet& sheet);

} // namespace nkcad
