#pragma once
// The drawings of a sheet's bends: per sub-graph with a camera, the part's
// edges in rings of line widths and the angle, flange and reference dimensions.

#include <nkcad/bendmeasurement/measurementsubgraphs.h>
#include <nkgeo/d2/scene.h>
#include <nkgeo/d3/camera.h>

#include <memory>
#include <vector>

namespace nkcad {

struct MeasurementView {
    nkgeo::d3::Camera3 camera;
    nkgeo::d2::Scene scene;
};

// In sub-graph order. A view that fails ends the call with its exception:
// there is no partial result.
std::vector<MeasurementView> measurementViews(
    const std::shared_ptr<const nkgeo::d3::Brep>& brep, const MeasurementSubGraphs& subGraphs, double fontSize);
// The drawing of one sub-graph; none without a camera. Failures propagate.
std::optional<MeasurementView> measurementView(
    const std::shared_ptr<const nkgeo::d3::Brep>& brep, const MeasurementSubGraph& subGraph, double fontSize);
// max(w / 1600, h / 1200) of the scene's extent; 1 for a scene without extent.
double drawingScale(const nkgeo::d2::Scene& scene);

} // namespace nkcad
