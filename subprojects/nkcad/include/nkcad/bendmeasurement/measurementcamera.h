#pragma once
// The camera of one drawing: looking along a bend edge of the chain, up along
// the normal of the flange whose rim edges weigh most.

#include <nkcad/bendmeasurement/measurementsubgraphs.h>
#include <nkgeo/d3/camera.h>

#include <optional>

namespace nkcad {

// None for a sub-graph without edges or without a flange rim face.
std::optional<nkgeo::d3::Camera3> measurementCamera(const nkgeo::d3::Brep& brep, const MeasurementSubGraph& subGraph);

} // namespace nkcad
